// The desktop application's command line: its own options and at most one picture, with Qt's own
// options (-platform, -style, ...) let through to the application object.
#pragma once

#include <QString>
#include <QStringList>

namespace kelvaro {

struct CommandLine {
  enum class Action { kRun, kHelp, kHelpAll, kVersion, kUsageError };
  Action action = Action::kRun;
  QString picture;   // empty when none was named
  QString platform;  // the value of Qt's -platform option, empty when not given
  QString error;     // what was wrong, for kUsageError
};

// `arguments` as the program received them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);
QString UsageText();
// The list of Qt's options that the command line lets through, for --help-all.
QString QtOptionsText();

// Whether the window system that Qt would pick needs a display that the environment does not
// name. `platform` is the -platform option, else QT_QPA_PLATFORM (a ';'-separated list).
bool DisplayMissing(const QString& platform, const QString& display, const QString& waylandDisplay);

inline constexpr char kNoDisplayMessage[] =
    "kelvaro: no display; use kelvaro-cli to read pictures from a terminal";

}  // namespace kelvaro
