// kelvaro: the desktop application. Creates the main window and then the about box, opens a
// picture named on the command line as if chosen with Open, and runs until the window closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <exception>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/main_window.h"
#include "app/window_texts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kelvaro"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kelvaro::kProductName));
  QApplication::setApplicationVersion(kelvaro::ProductVersion());
  QApplication::setWindowIcon(kelvaro::ApplicationIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Reads PDF417 barcodes from pictures."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("picture"),
                               QStringLiteral("A picture to open at start (JPEG, bitmap, GIF)."),
                               QStringLiteral("[picture]"));
  parser.process(application);
  const QStringList pictures = parser.positionalArguments();
  if (pictures.size() > 1) {
    parser.showHelp(64);
  }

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
