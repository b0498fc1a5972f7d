// Qt's options are taken out before the application's own parser sees the rest, which it could
// otherwise mistake for bundles of one-letter options.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <algorithm>
#include <array>
#include <string_view>

namespace kelvaro {

namespace {

// The options that QGuiApplication and QApplication take from the command line.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue{
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "geometry",
    "qwindowicon",     "icon",
    "qwindowtitle",    "title",
    "display",         "name",
    "style",           "stylesheet",
    "session"};
constexpr std::array<std::string_view, 6> kQtFlags{"reverse", "widgetcount", "nograb",
                                                   "dograb",  "sync",        "testability"};

// "platform" for "-platform" or "--platform"; empty for anything that is not an option.
QString OptionName(const QString& argument) {
  if (!argument.startsWith('-') || argument == QLatin1String("-")) return {};
  return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

bool IsOneOf(const QString& name, auto const& names) {
  const QByteArray utf8 = name.toUtf8();
  const std::string_view wanted(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  return std::find(names.begin(), names.end(), wanted) != names.end();
}

void Configure(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Reads PDF417 barcodes from pictures."));
  // "-x" is then one unknown option 'x', not a bundle of letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("picture"),
      QStringLiteral("A picture to open at start (JPEG, bitmap, GIF, PNG)."),
      QStringLiteral("[picture]"));
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  QStringList own;
  if (!arguments.isEmpty()) own << arguments.front();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) {
      own << arguments.mid(i);
      break;
    }
    const QString name = OptionName(argument);
    if (IsOneOf(name, kQtOptionsWithValue)) {
      if (i + 1 >= arguments.size()) {
        line.action = CommandLine::Action::kUsageError;
        line.error = QStringLiteral("option '%1' needs a value").arg(argument);
        return line;
      }
      if (name == QLatin1String("platform")) line.platform = arguments[i + 1];
      ++i;
    } else if (!IsOneOf(name, kQtFlags)) {
      own << argument;
    }
  }

  QCommandLineParser parser;
  Configure(parser);
  if (!parser.parse(own)) {
    line.action = CommandLine::Action::kUsageError;
    line.error = parser.errorText();
    return line;
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    line.action = parser.isSet(QStringLiteral("help-all")) ? CommandLine::Action::kHelpAll
                                                           : CommandLine::Action::kHelp;
    return line;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    line.action = CommandLine::Action::kVersion;
    return line;
  }
  const QStringList pictures = parser.positionalArguments();
  if (pictures.size() > 1) {
    line.action = CommandLine::Action::kUsageError;
    line.error = QStringLiteral("one picture at most, but %1 were given: %2")
                     .arg(pictures.size())
                     .arg(pictures.join(QStringLiteral(", ")));
    return line;
  }
  if (!pictures.isEmpty()) line.picture = pictures.front();
  return line;
}

QString UsageText() {
  QCommandLineParser parser;
  Configure(parser);
  // Qt names the program by its path once an application object exists, and by a placeholder
  // before; the usage names it as the user types it.
  QString text = parser.helpText();
  const qsizetype name = text.indexOf(' ');
  const qsizetype end = text.indexOf(QLatin1String(" [options]"));
  if (name >= 0 && end > name) text.replace(name + 1, end - name - 1, QStringLiteral("kelvaro"));
  return text;
}

QString QtOptionsText() {
  QString text = QStringLiteral("\nQt's own options, passed on to the window system:\n");
  for (const std::string_view name : kQtOptionsWithValue) {
    text +=
        QStringLiteral("  -%1 <value>\n").arg(QLatin1String(name.data(), qsizetype(name.size())));
  }
  for (const std::string_view name : kQtFlags) {
    text += QStringLiteral("  -%1\n").arg(QLatin1String(name.data(), qsizetype(name.size())));
  }
  return text;
}

bool DisplayMissing(const QString& platform, const QString& display,
                    const QString& waylandDisplay) {
  if (platform.isEmpty()) return display.isEmpty() && waylandDisplay.isEmpty();
  // Qt tries the listed platforms in turn; one that can start is enough.
  for (const QString& entry : platform.split(';', Qt::SkipEmptyParts)) {
    const QString name = entry.section(':', 0, 0).trimmed();
    if (name == QLatin1String("xcb")) {
      if (!display.isEmpty()) return false;
    } else if (name.startsWith(QLatin1String("wayland"))) {
      if (!waylandDisplay.isEmpty()) return false;
    } else {
      return false;  // offscreen, minimal, vnc, eglfs, linuxfb: no display server needed
    }
  }
  return true;
}

}  // namespace kelvaro
