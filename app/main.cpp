// kelvaro: the desktop application. Creates the main window and then the about box, opens a
// picture named on the command line as if chosen with Open, and runs until the window closes.
#include <QApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/window_texts.h"

namespace {

constexpr int kUsageStatus = 64;
constexpr int kNoDisplayStatus = 2;
// How long a closed window's worker may take to stop before the process ends without it.
constexpr std::chrono::milliseconds kWorkerStopWait{50};

// While the application object starts, Qt's complaints are held back: a window system that
// cannot start ends in a fatal message, which becomes the one-line answer instead.
struct HeldMessage {
  QtMsgType type;
  QString text;
};
std::vector<HeldMessage>* heldMessages = nullptr;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kelvaro::kNoDisplayMessage);
    std::_Exit(kNoDisplayStatus);
  }
  if (heldMessages != nullptr) heldMessages->push_back({type, text});
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is read before the window system is touched, so --help works without one.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const kelvaro::CommandLine line = kelvaro::ParseCommandLine(arguments);
  switch (line.action) {
    case kelvaro::CommandLine::Action::kHelp:
      std::fputs(qPrintable(kelvaro::UsageText()), stdout);
      return 0;
    case kelvaro::CommandLine::Action::kHelpAll:
      std::fputs(qPrintable(kelvaro::UsageText() + kelvaro::QtOptionsText()), stdout);
      return 0;
    case kelvaro::CommandLine::Action::kVersion:
      std::printf("kelvaro %s\n", qPrintable(kelvaro::ProductVersion()));
      return 0;
    case kelvaro::CommandLine::Action::kUsageError:
      std::fprintf(stderr, "kelvaro: %s\n", qPrintable(line.error));
      std::fputs(qPrintable(kelvaro::UsageText()), stderr);
      return kUsageStatus;
    case kelvaro::CommandLine::Action::kRun:
      break;
  }

  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString platform = line.platform.isEmpty()
                               ? environment.value(QStringLiteral("QT_QPA_PLATFORM"))
                               : line.platform;
  if (kelvaro::DisplayMissing(platform, environment.value(QStringLiteral("DISPLAY")),
                              environment.value(QStringLiteral("WAYLAND_DISPLAY")))) {
    std::fprintf(stderr, "%s\n", kelvaro::kNoDisplayMessage);
    return kNoDisplayStatus;
  }

  std::vector<HeldMessage> held;
  heldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(previous);
  heldMessages = nullptr;
  for (const HeldMessage& message : held) {
    if (message.type != QtDebugMsg && message.type != QtInfoMsg) {
      std::fprintf(stderr, "%s\n", qPrintable(message.text));
    }
  }

  // No display name: Qt would add it to every caption ("About — Kelvaro").
  QApplication::setApplicationName(QStringLiteral("kelvaro"));
  QApplication::setApplicationVersion(kelvaro::ProductVersion());
  QApplication::setWindowIcon(kelvaro::ApplicationIcon());

  try {
    TForm1 Form1;
    TAboutBox AboutBox(&Form1);
    Form1.AboutBox = &AboutBox;
    Form1.show();
    if (!line.picture.isEmpty()) Form1.OpenPicture(line.picture);
    QApplication::exec();
    // Closing has asked a running job to stop. Nothing it holds is kept or written, so the
    // process does not wait out the rest of a long attempt or load: it ends without the job.
    if (!Form1.WorkerEnds(kWorkerStopWait)) std::_Exit(0);
  } catch (const std::exception& failure) {
    QMessageBox::critical(nullptr, kelvaro::ProductTitle(), QString::fromLocal8Bit(failure.what()));
  }
  return 0;
}
