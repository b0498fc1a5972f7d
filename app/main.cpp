// kelvaro: the desktop application. Creates the main window and then the about box, opens a
// picture named on the command line as if chosen with Open, and runs until the window closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/window_texts.h"

int main(int argc, char** argv) {
  // The options are read before the window system is touched, so --help works without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Reads PDF417 barcodes from pictures."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("picture"),
                               QStringLiteral("A picture to open at start (JPEG, bitmap, GIF)."),
                               QStringLiteral("[picture]"));
  const bool parsed = parser.parse(arguments);
  const QString usage = parser.helpText().replace("<executable_name>", "kelvaro");
  if (parsed && parser.isSet(help)) {
    std::fputs(qPrintable(usage), stdout);
    return 0;
  }
  if (parsed && parser.isSet(version)) {
    std::printf("kelvaro %s\n", qPrintable(kelvaro::ProductVersion()));
    return 0;
  }
  const QStringList pictures = parser.positionalArguments();
  if (!parsed || pictures.size() > 1) {
    if (!parsed) std::fprintf(stderr, "kelvaro: %s\n", qPrintable(parser.errorText()));
    std::fputs(qPrintable(usage), stderr);
    return 64;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kelvaro"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kelvaro::kProductName));
  QApplication::setApplicationVersion(kelvaro::ProductVersion());
  QApplication::setWindowIcon(kelvaro::ApplicationIcon());

  try {
    TForm1 Form1;
    TAboutBox AboutBox(&Form1);
    Form1.AboutBox = &AboutBox;
    Form1.show();
    if (!pictures.isEmpty()) Form1.OpenPicture(pictures.front());
    QApplication::exec();
  } catch (const std::exception& failure) {
    QMessageBox::critical(nullptr, kelvaro::ProductTitle(), QString::fromLocal8Bit(failure.what()));
  }
  return 0;
}
