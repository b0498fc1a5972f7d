// The desktop application's command line without a window: what it runs, what it refuses and
// why, Qt's own options let through, and when there is no display to start on.
#include <QtTest>

#include "app/command_line.h"

using kelvaro::CommandLine;
using Action = kelvaro::CommandLine::Action;

Q_DECLARE_METATYPE(Action)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << Action::kRun << ""
                             << ""
                             << "";
    QTest::newRow("one picture") << QStringList{"a.jpg"} << Action::kRun << "a.jpg"
                                 << ""
                                 << "";
    QTest::newRow("Qt's platform option")
        << QStringList{"-platform", "offscreen", "a.png"} << Action::kRun << "a.png"
        << "offscreen"
        << "";
    QTest::newRow("Qt's option with two dashes")
        << QStringList{"--platform", "xcb"} << Action::kRun << ""
        << "xcb"
        << "";
    QTest::newRow("Qt's style and flags")
        << QStringList{"-style", "fusion", "-reverse", "b.gif", "-nograb"} << Action::kRun
        << "b.gif"
        << ""
        << "";
    QTest::newRow("a picture named like an option after --")
        << QStringList{"--", "-platform"} << Action::kRun << "-platform"
        << ""
        << "";
    QTest::newRow("help") << QStringList{"--help"} << Action::kHelp << ""
                          << ""
                          << "";
    QTest::newRow("short help with a picture") << QStringList{"a.jpg", "-h"} << Action::kHelp << ""
                                               << ""
                                               << "";
    QTest::newRow("help with Qt's options") << QStringList{"--help-all"} << Action::kHelpAll << ""
                                            << ""
                                            << "";
    QTest::newRow("version") << QStringList{"-v"} << Action::kVersion << ""
                             << ""
                             << "";
    QTest::newRow("two pictures") << QStringList{"a.jpg", "b.jpg"} << Action::kUsageError << ""
                                  << ""
                                  << "one picture at most, but 2 were given: a.jpg, b.jpg";
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << Action::kUsageError << ""
                                         << ""
                                         << "Unknown option 'bogus'.";
    QTest::newRow("unknown word after one dash")
        << QStringList{"-plat", "offscreen"} << Action::kUsageError << ""
        << ""
        << "Unknown option 'plat'.";
    QTest::newRow("Qt's option without its value")
        << QStringList{"a.jpg", "-platform"} << Action::kUsageError << ""
        << ""
        << "option '-platform' needs a value";
  }
  void parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, picture);
    QFETCH(QString, platform);
    QFETCH(QString, error);
    const CommandLine line = kelvaro::ParseCommandLine(QStringList{"kelvaro"} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.picture, picture);
    if (action == Action::kRun) QCOMPARE(line.platform, platform);
    QCOMPARE(line.error, error);
  }

  void usageNamesTheProgramAndPng() {
    const QString usage = kelvaro::UsageText();
    QVERIFY2(usage.startsWith("Usage: kelvaro [options] [picture]"), qPrintable(usage));
    QVERIFY(usage.contains("JPEG, bitmap, GIF, PNG"));
    QVERIFY(kelvaro::QtOptionsText().contains("-platform <value>"));
  }

  void displayMissing_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("missing");
    QTest::newRow("nothing at all") << ""
                                    << ""
                                    << "" << true;
    QTest::newRow("an X display") << ""
                                  << ":0"
                                  << "" << false;
    QTest::newRow("a Wayland display") << ""
                                       << ""
                                       << "wayland-0" << false;
    QTest::newRow("offscreen needs none") << "offscreen"
                                          << ""
                                          << "" << false;
    QTest::newRow("minimal needs none") << "minimal"
                                        << ""
                                        << "" << false;
    QTest::newRow("xcb without X") << "xcb"
                                   << ""
                                   << "wayland-0" << true;
    QTest::newRow("xcb with X") << "xcb"
                                << ":1"
                                << "" << false;
    QTest::newRow("wayland without Wayland") << "wayland"
                                             << ":0"
                                             << "" << true;
    QTest::newRow("wayland-egl with Wayland") << "wayland-egl"
                                              << ""
                                              << "w" << false;
    QTest::newRow("first of a list that can start") << "wayland;xcb"
                                                    << ":0"
                                                    << "" << false;
    QTest::newRow("no entry of a list can start") << "wayland;xcb"
                                                  << ""
                                                  << "" << true;
    QTest::newRow("platform with arguments") << "xcb:nograb"
                                             << ""
                                             << "" << true;
  }
  void displayMissing() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, missing);
    QCOMPARE(kelvaro::DisplayMissing(platform, display, wayland), missing);
  }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
