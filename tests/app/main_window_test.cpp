// Drives the real main window and about box on the offscreen platform: start-up state, Open and
// Recognize with their status messages, the keyboard, runs off the GUI thread and their cancel,
// drops and pastes, the outline of each read symbol, pictures of several symbols, the content
// copied as text and saved, the language toggle, the links, the about box.
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/about_box.h"
#include "app/click_label.h"
#include "app/focus_ring.h"
#include "app/main_window.h"
#include "app/picture_loading.h"
#include "app/stretched_image.h"
#include "app/window_read.h"
#include "kelvaro/kelvaro.h"
#include "tests/support/raster_read.h"
#include "tests/support/symbol_sheet.h"
#include "tests/support/zint_symbol.h"

namespace {

const QString kFixtures = QStringLiteral(KELVARO_FIXTURES_DIR);
const QString kSymbolPicture = kFixtures + QStringLiteral("/window-symbol.gif");
const QString kWebAddress = QStringLiteral(KELVARO_WEB_ADDRESS);
const QString kRunRecognize = QStringLiteral("Run recognize");
const QString kLegend = QStringLiteral(
    "Attention! The blocks are divided among themselves <a type of the block> $$$ xxx $$$ ");

// The status texts at each paint of the status line, in order, repeats left out: what the user
// saw while the window was blocked.
class PaintedStatus : public QObject {
 public:
  explicit PaintedStatus(QStatusBar* bar) : bar_(bar) { bar_->installEventFilter(this); }
  QStringList texts;
  QStringList Dotted() const { return texts.filter(QRegularExpression("^Run recognize\\.*$")); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QString text = bar_->currentMessage();
      if (texts.isEmpty() || texts.back() != text) texts << text;
    }
    return false;
  }

 private:
  QStatusBar* bar_;
};

// "Run recognize" followed by 0, 1, ... `lastDots` dots.
QStringList GrowingStatus(int lastDots) {
  QStringList expected;
  for (int dots = 0; dots <= lastDots; ++dots) expected << kRunRecognize + QString(dots, '.');
  return expected;
}

class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls << url; }
};

// The label shows its whole text and stays inside its panel.
void WholeTextInsideItsPanel(QLabel* label) {
  QVERIFY(label->parentWidget()->contentsRect().contains(label->geometry()));
  QVERIFY2(label->sizeHint().width() <= label->width(),
           qPrintable(QString("%1 needs %2, has %3")
                          .arg(label->text())
                          .arg(label->sizeHint().width())
                          .arg(label->width())));
}

void ClickOn(QWidget* label) {
  QTest::mouseClick(label, Qt::LeftButton);
}

// Where the middle of the outline's edge `edge` shows on the widget's grab, kept inside it.
QPoint ShownEdgeMiddle(const kelvaro::SymbolOutline& outline, std::size_t edge,
                       const QSize& pictureSize, const QImage& shown) {
  const QPointF middle = (outline[edge] + outline[(edge + 1) % 4]) / 2;
  const double scaleX = double(shown.width()) / pictureSize.width();
  const double scaleY = double(shown.height()) / pictureSize.height();
  return {qBound(0, int(middle.x() * scaleX), shown.width() - 1),
          qBound(0, int(middle.y() * scaleY), shown.height() - 1)};
}

int OffOutlineColour(const QColor& seen) {
  return std::abs(seen.red() - kelvaro::kOutlineColour.red()) +
         std::abs(seen.green() - kelvaro::kOutlineColour.green()) +
         std::abs(seen.blue() - kelvaro::kOutlineColour.blue());
}

// The bounding boxes of the dark areas that white gaps of `gap` pixels or more part, cut across
// and down in turn, in reading order: by rows of areas, left to right within a row.
void CutDarkAreas(const QImage& picture, QRect area, int gap, QList<QRect>& areas) {
  QRect dark;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(picture.pixel(x, y)) < 128) dark |= QRect(x, y, 1, 1);
    }
  }
  if (dark.isEmpty()) return;
  for (const bool across : {true, false}) {
    const int from = across ? dark.left() : dark.top();
    const int to = across ? dark.right() : dark.bottom();
    int white = 0;
    for (int i = from; i <= to; ++i) {
      bool anyDark = false;
      for (int j = across ? dark.top() : dark.left(); j <= (across ? dark.bottom() : dark.right());
           ++j) {
        anyDark |= qGray(across ? picture.pixel(i, j) : picture.pixel(j, i)) < 128;
      }
      white = anyDark ? 0 : white + 1;
      if (white < gap) continue;
      QRect first = dark, second = dark;
      if (across) {
        first.setRight(i);
        second.setLeft(i);
      } else {
        first.setBottom(i);
        second.setTop(i);
      }
      CutDarkAreas(picture, first, gap, areas);
      CutDarkAreas(picture, second, gap, areas);
      return;
    }
  }
  areas << dark;
}

QList<QRect> DarkAreas(const QImage& picture, int gap) {
  QList<QRect> areas;
  CutDarkAreas(picture, picture.rect(), gap, areas);
  std::sort(areas.begin(), areas.end(), [](const QRect& a, const QRect& b) {
    if (a.bottom() < b.top() || b.bottom() < a.top()) return a.top() < b.top();
    return a.left() < b.left();
  });
  return areas;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;
  TAboutBox* about_ = nullptr;
  QTemporaryDir scratch_;

  // Loads and runs happen on the worker; their outcome arrives through the event loop.
  [[nodiscard]] bool Settle() {
    return QTest::qWaitFor([this] { return !form_->Busy(); }, 120000);
  }
  // The Open dialog answers with `fileName`; returns once the picture is loaded or refused.
  [[nodiscard]] bool Open(const QString& fileName) {
    form_->OpenDialog1.chooser = [fileName](QWidget*, const QString&) {
      return std::optional<QString>(fileName);
    };
    form_->File11->trigger();
    return Settle();
  }
  [[nodiscard]] bool Recognize() {
    StartRecognize();
    return Settle();
  }
  void StartRecognize() { QTest::mouseClick(form_->Button1, Qt::LeftButton); }
  // A big noisy picture without a symbol: all twenty attempts run, each over many pixels.
  QString SlowPicture() {
    const QString path = Scratch("slow-noise.bmp");
    if (QFile::exists(path)) return path;
    QImage noise(3000, 3000, QImage::Format_Grayscale8);
    QRandomGenerator random(14);
    for (int y = 0; y < noise.height(); ++y) {
      uchar* row = noise.scanLine(y);
      for (int x = 0; x < noise.width(); ++x) row[x] = static_cast<uchar>(random.bounded(256));
    }
    return Save(noise, "slow-noise.bmp");
  }
  // A picture of the encoder's symbol for `segments`, saved as PNG.
  QString SymbolPicture(const std::vector<kelvaro::testing::EciSegment>& segments,
                        const QString& name) const {
    const kelvaro::testing::ModuleRows rows = kelvaro::testing::EncodePdf417Segments(segments);
    return Save(kelvaro::ImageFromRaster(kelvaro::testing::DrawSymbol(rows, {})), name);
  }
  // The symbol picture opened and read; the result box holds its blocks.
  [[nodiscard]] bool OpenAndRead(const QString& fileName) {
    if (!Open(fileName) || !Recognize()) return false;
    return form_->StatusText() == QStringLiteral("Picture recognized");
  }
  // Drags `data` over the picture and lets go; true when the window took it. Qt delivers the
  // drop only when the entry was accepted.
  bool Drop(const QMimeData& data) {
    const QPoint where = form_->Image1->mapTo(form_.get(), form_->Image1->rect().center());
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &drop);
    return enter.isAccepted() && drop.isAccepted();
  }
  // Opens the result box's context menu as a right click does and picks `caption` in it.
  [[nodiscard]] bool TriggerInResultMenu(const QString& caption) {
    bool found = false;
    QTimer::singleShot(0, form_.get(), [&found, caption] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (action->text() != caption || !action->isEnabled()) continue;
        found = true;
        menu->close();
        action->trigger();
        return;
      }
      menu->close();
    });
    // Should no menu open, this keeps the test from waiting for ever.
    QTimer::singleShot(5000, form_.get(), [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    emit form_->Memo2->customContextMenuRequested(QPoint(10, 10));
    return found;
  }
  QString Scratch(const QString& name) const { return scratch_.filePath(name); }
  QString Save(const QImage& image, const QString& name) const {
    const QString path = Scratch(name);
    if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
    return path;
  }

 private slots:
  void init() {
    form_ = std::make_unique<TForm1>();
    about_ = new TAboutBox(form_.get());
    form_->AboutBox = about_;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void startUpState() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Kelvaro 1.0.0"));
    QCOMPARE(form_->ClientArea->size(), QSize(792, 546));
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QCOMPARE(form_->Image1->size(), QSize(585, 353));
    QVERIFY(!form_->Image1->HasPicture());
    // The window icon offers every installed size, each drawn at its own size, not scaled.
    const QIcon icon = form_->windowIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      QCOMPARE(icon.actualSize(QSize(size, size)), QSize(size, size));
      QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    }
    QCOMPARE(form_->Label1->text(), QStringLiteral("RU"));
    QCOMPARE(form_->Label1->toolTip(), QStringLiteral("Переключиться на русский"));
    QCOMPARE(form_->Label2->text(), kWebAddress);
    WholeTextInsideItsPanel(form_->Label2);
    const QString help = form_->Memo1->toPlainText();
    QVERIFY2(help.startsWith("The program Kelvaro 1.0.0 absolutely free-of-charge. We apologize"),
             qPrintable(help));
    QVERIFY2(help.endsWith("conditions of statement of a task " + kWebAddress + "."),
             qPrintable(help));
    QVERIFY(form_->Memo2->toPlainText().isEmpty());
    QVERIFY(form_->StatusText().isEmpty());
    QCOMPARE(form_->focusWidget(), form_->Button1);
    QVERIFY(form_->Memo1->isReadOnly());
    QVERIFY(form_->Memo2->isReadOnly());
    QCOMPARE(form_->Memo2->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(form_->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    QCOMPARE(form_->File1->title(), QStringLiteral("&File"));
    const QList<QAction*> items = form_->File1->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0]->text(), QStringLiteral("&Open…"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(items[1]->text(), QStringLiteral("&About…"));
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3]->text(), QStringLiteral("E&xit"));
    QCOMPARE(items[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  }

  // Tab walks button, toggle, link and both text boxes, and a frame marks each of them, the
  // button too: as the default button its style draws it alike with and without the focus.
  void tabWalksTheComponentsWithAFocusFrame() {
    const QList<QWidget*> order{form_->Label1, form_->Label2, form_->Memo1, form_->Memo2,
                                form_->Button1};
    QCOMPARE(form_->focusWidget(), form_->Button1);
    QCOMPARE(form_->FocusRing1->Around(), form_->Button1);
    for (QWidget* expected : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected);
      QCOMPARE(form_->FocusRing1->Around(), expected);
      const QRect ring = form_->FocusRing1->geometry();
      QCOMPARE(form_->FocusRing1->parentWidget(), expected->parentWidget());
      QVERIFY(ring.contains(expected->geometry()));
      QVERIFY(ring != expected->geometry());
    }
  }

  void keyboardCommands_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");
    const int none = Qt::NoModifier;
    QTest::newRow("Return on the button") << "button" << int{Qt::Key_Return} << none << "recognize";
    QTest::newRow("keypad Enter on the button")
        << "button" << int{Qt::Key_Enter} << int{Qt::KeypadModifier} << "recognize";
    QTest::newRow("Space on the button") << "button" << int{Qt::Key_Space} << none << "recognize";
    QTest::newRow("Return in the help text")
        << "help" << int{Qt::Key_Return} << none << "recognize";
    QTest::newRow("Return in the result box")
        << "results" << int{Qt::Key_Return} << none << "recognize";
    QTest::newRow("Space on the toggle") << "toggle" << int{Qt::Key_Space} << none << "toggle";
    QTest::newRow("Return on the toggle") << "toggle" << int{Qt::Key_Return} << none << "toggle";
    QTest::newRow("Return on the link") << "link" << int{Qt::Key_Return} << none << "link";
    QTest::newRow("Space on the link") << "link" << int{Qt::Key_Space} << none << "link";
    QTest::newRow("Ctrl+O") << "button" << int{Qt::Key_O} << int{Qt::ControlModifier} << "open";
    QTest::newRow("Ctrl+O from the help text")
        << "help" << int{Qt::Key_O} << int{Qt::ControlModifier} << "open";
    QTest::newRow("Ctrl+Q") << "button" << int{Qt::Key_Q} << int{Qt::ControlModifier} << "exit";
    QTest::newRow("Alt+F") << "button" << int{Qt::Key_F} << int{Qt::AltModifier} << "menu";
    QTest::newRow("F10") << "results" << int{Qt::Key_F10} << none << "menu";
  }
  void keyboardCommands() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    const std::map<QString, QWidget*> targets{{"button", form_->Button1},
                                              {"toggle", form_->Label1},
                                              {"link", form_->Label2},
                                              {"help", form_->Memo1},
                                              {"results", form_->Memo2}};
    QWidget* target = targets.at(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    int dialogs = 0;
    form_->OpenDialog1.chooser = [&dialogs](QWidget*, const QString&) {
      ++dialogs;
      return std::optional<QString>();
    };
    const QUrl expected = QUrl::fromUserInput(kWebAddress);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(expected.scheme(), &catcher, "Open");
    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QDesktopServices::unsetUrlHandler(expected.scheme());
    QVERIFY(Settle());
    const bool menuShown = QTest::qWaitFor([this] { return form_->File1->isVisible(); }, 300);
    form_->File1->hide();

    // Exactly the expected command happened, and none of the others.
    QCOMPARE(form_->StatusText(),
             effect == "recognize" ? QStringLiteral("No picture!") : QString());
    QCOMPARE(form_->Label1->text(), effect == "toggle" ? QStringLiteral("EN") : "RU");
    QCOMPARE(catcher.urls.size(), effect == "link" ? 1 : 0);
    QCOMPARE(dialogs, effect == "open" ? 1 : 0);
    QCOMPARE(form_->isVisible(), effect != "exit");
    QCOMPARE(menuShown, effect == "menu");
  }

  // A picture named at start loads before the window is active; the button keeps the focus that
  // Qt moves away from it while it is disabled.
  void focusStaysOnTheButtonAfterALoadAtStart() {
    form_.reset();
    form_ = std::make_unique<TForm1>();
    form_->OpenPicture(kSymbolPicture);
    QVERIFY(form_->Busy());
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(form_->focusWidget() != form_->Button1);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QVERIFY(Settle());
    QVERIFY(form_->Image1->HasPicture());
    QCOMPARE(form_->focusWidget(), form_->Button1);
    QTest::keyClick(form_.get(), Qt::Key_Return);
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), QStringLiteral("Picture recognized"));
  }

  void recognizeWithoutPictureLeavesMemo() {
    form_->Memo2->setPlainText("earlier result");
    QVERIFY(Recognize());
    QCOMPARE(form_->StatusText(), QStringLiteral("No picture!"));
    QCOMPARE(form_->Memo2->toPlainText(), QStringLiteral("earlier result"));
  }

  // "Load picture!" stays first; the loader's own reason follows it on the status line.
  void failedOpenDropsPictureAndSaysWhy_data() {
    QTest::addColumn<QString>("fileName");
    QFile empty(Scratch("empty.gif"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(Scratch("notes.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all\n");
    text.close();
    QFile whole(kSymbolPicture);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray gif = whole.readAll();
    QFile truncated(Scratch("truncated.gif"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write(gif.left(20));  // the header and no image data
    truncated.close();

    QTest::newRow("missing file") << Scratch("no-such-picture.bmp");
    QTest::newRow("empty file") << Scratch("empty.gif");
    QTest::newRow("text file") << Scratch("notes.jpg");
    QTest::newRow("GIF cut after its header") << Scratch("truncated.gif");
    QTest::newRow("empty name") << QString();
    QTest::newRow("a folder") << scratch_.path();
    QTest::newRow("corrupt JPEG") << kFixtures + "/corrupted.jpg";
    QTest::newRow("bitmap of 100000 x 100000") << kFixtures + "/huge-header-100000x100000.bmp";
  }
  void failedOpenDropsPictureAndSaysWhy() {
    QFETCH(QString, fileName);
    QVERIFY(Open(kSymbolPicture));
    QVERIFY(form_->Image1->HasPicture());
    form_->StatusBar1->showMessage("something else");

    QVERIFY(Open(fileName));
    const std::string reason = kelvaro::LoadPictureFile(fileName).failure;
    QVERIFY(!reason.empty());
    QCOMPARE(form_->StatusText(), "Load picture! — " + QString::fromStdString(reason));
    QVERIFY(!form_->Image1->HasPicture());
    QVERIFY(Recognize());
    QCOMPARE(form_->StatusText(), QStringLiteral("No picture!"));
  }

  void cancelledOpenChangesNothing() {
    QVERIFY(Open(kSymbolPicture));
    QCOMPARE(form_->StatusText(), QStringLiteral("Load picture!"));
    form_->StatusBar1->showMessage("kept");
    QString offeredFilter;
    form_->OpenDialog1.chooser = [&offeredFilter](QWidget*, const QString& filter) {
      offeredFilter = filter;
      return std::optional<QString>();
    };
    form_->File11->trigger();
    QCOMPARE(offeredFilter,
             QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.gif;*.png)|*.jpg;*.jpeg;*.bmp;*.gif;*.png|"
                            "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                            "Bitmaps (*.bmp)|*.bmp|Gif (*.gif)|*.gif|"
                            "PNG Image File (*.png)|*.png"));
    QVERIFY(!form_->Busy());
    QVERIFY(form_->Image1->HasPicture());
    QCOMPARE(form_->StatusText(), QStringLiteral("kept"));
  }

  void qtFilterKeepsTheChoicesInOrder() {
    // Qt reads an entry's patterns from its last parenthesis, separated by blanks.
    QCOMPARE(kelvaro::QtNameFilters(QString::fromUtf8(kelvaro::kPictureFilter)).split(";;"),
             QStringList({"All (*.jpg;*.jpeg;*.bmp;*.gif;*.png) (*.jpg *.jpeg *.bmp *.gif *.png)",
                          "JPEG Image File (*.jpg) (*.jpg)", "JPEG Image File (*.jpeg) (*.jpeg)",
                          "Bitmaps (*.bmp) (*.bmp)", "Gif (*.gif) (*.gif)",
                          "PNG Image File (*.png) (*.png)"}));
  }

  void pictureWithoutSymbol_data() {
    QTest::addColumn<QImage>("picture");
    QImage white(240, 120, QImage::Format_RGB888);
    white.fill(Qt::white);
    QImage tiny(12, 12, QImage::Format_RGB888);
    tiny.fill(Qt::gray);
    QImage stripes(300, 160, QImage::Format_RGB888);
    for (int y = 0; y < stripes.height(); ++y) {
      for (int x = 0; x < stripes.width(); ++x) {
        const int grey = (x / 7) % 2 == 0 ? 30 : 220;
        stripes.setPixelColor(x, y, QColor(grey, grey, grey));
      }
    }
    QTest::newRow("white page") << white;
    QTest::newRow("smaller than the scan step") << tiny;
    QTest::newRow("plain stripes") << stripes;
  }
  void pictureWithoutSymbol() {
    QFETCH(QImage, picture);
    QVERIFY(Open(Save(picture, "plain.bmp")));
    form_->Memo2->setPlainText("earlier result");
    PaintedStatus painted(form_->StatusBar1);
    QVERIFY(Recognize());
    QCOMPARE(form_->StatusText(), QStringLiteral("Sorry! Recognized problem!"));
    QCOMPARE(painted.Dotted(), GrowingStatus(20));
    QVERIFY(form_->Memo2->toPlainText().isEmpty());
    QVERIFY(form_->Image1->Outlines().empty());
  }

  void symbolRecognizedTwice() {
    const kelvaro::LoadedPicture loaded = kelvaro::LoadPictureFile(kSymbolPicture);
    QVERIFY2(loaded, loaded.failure.c_str());
    const kelvaro::testing::RecordedRead direct =
        kelvaro::testing::ReadRecorded(kelvaro::ExportRaster(loaded.image));
    QVERIFY(direct.Read());
    QCOMPARE(direct.First().resultText, std::string("Text $$$Kelvaro$$$\r\n"));
    QString decoded = QString::fromStdString(direct.First().resultText);
    decoded.replace("\r\n", "\n");

    QVERIFY(Open(kSymbolPicture));
    for (int run = 0; run < 2; ++run) {
      PaintedStatus painted(form_->StatusBar1);
      QVERIFY(Recognize());
      QCOMPARE(form_->StatusText(), QStringLiteral("Picture recognized"));
      const QStringList dotted = painted.Dotted();
      QVERIFY2(dotted.size() >= 2 && dotted.size() <= 21, qPrintable(dotted.join('|')));
      QCOMPARE(dotted, GrowingStatus(static_cast<int>(dotted.size()) - 1));
      QCOMPARE(form_->Memo2->toPlainText(), kLegend + "\n" + decoded);
    }
  }

  // While a run goes on, the window handles events: each dot is painted as it comes, the toggle
  // switches at once, and Recognize and Open are off, so a second click starts nothing.
  void slowRunKeepsTheWindowResponsive() {
    QVERIFY(Open(SlowPicture()));
    int dialogs = 0;
    form_->OpenDialog1.chooser = [&dialogs](QWidget*, const QString&) {
      ++dialogs;
      return std::optional<QString>();
    };
    PaintedStatus painted(form_->StatusBar1);
    int dottedPaintsWhileRunning = 0;
    bool toggledDuringRun = false;
    QObject probe;
    connect(form_->StatusBar1, &QStatusBar::messageChanged, &probe, [&](const QString& text) {
      if (!text.endsWith('.') || !form_->Recognizing()) return;
      ++dottedPaintsWhileRunning;
      if (dottedPaintsWhileRunning == 3) {
        ClickOn(form_->Label1);
        toggledDuringRun = form_->Label1->text() == "EN" && form_->Recognizing();
      }
    });

    StartRecognize();
    QVERIFY(form_->Recognizing());
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QVERIFY(!form_->Button1->isEnabled());
    QVERIFY(!form_->File11->isEnabled());
    StartRecognize();
    QTest::keyClick(form_.get(), Qt::Key_Return);
    form_->File11->trigger();
    QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(Settle());

    QCOMPARE(form_->StatusText(), QStringLiteral("Sorry! Recognized problem!"));
    // Twenty attempts, then those of the extended search that the noise invites.
    const QStringList dotted = painted.Dotted();
    QVERIFY2(dotted.size() >= 21, qPrintable(dotted.join('|')));
    QCOMPARE(dotted, GrowingStatus(static_cast<int>(dotted.size()) - 1));
    QCOMPARE(painted.texts.count(kRunRecognize), 1);  // one run, not a second one after it
    QCOMPARE(dottedPaintsWhileRunning, static_cast<int>(dotted.size()) - 1);
    QVERIFY(toggledDuringRun);
    QCOMPARE(dialogs, 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(form_->File11->isEnabled());
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
  }

  void runIsCancelled_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Exit in the menu") << "exit";
    QTest::newRow("closing and destroying the window at once") << "destroy";
  }
  void runIsCancelled() {
    QFETCH(QString, how);
    QVERIFY(Open(SlowPicture()));
    QSignalSpy statuses(form_->StatusBar1, &QStatusBar::messageChanged);
    StartRecognize();
    QVERIFY(form_->Recognizing());
    QVERIFY(!form_->WorkerEnds(std::chrono::milliseconds(0)));
    if (how == "escape") {
      QTest::keyClick(form_.get(), Qt::Key_Escape);
    } else if (how == "exit") {
      form_->Exit1->trigger();
    } else {
      form_->close();
    }
    QCOMPARE(form_->isVisible(), how == "escape");
    if (how == "destroy") {
      form_.reset();  // waits for the worker's current attempt, and drops its pending news
      return;
    }
    QVERIFY(Settle());
    QVERIFY(form_->WorkerEnds(std::chrono::seconds(10)));
    int marks = 0;
    for (const QList<QVariant>& status : statuses) {
      if (status.front().toString().endsWith('.')) ++marks;
    }
    QVERIFY2(marks < 20, qPrintable(QString::number(marks)));
    QCOMPARE(form_->StatusText(), QStringLiteral("Recognition stopped"));
    QVERIFY(form_->Button1->isEnabled());
  }

  // The worker reads the picture as opened, not as the window shows it stretched, tells each
  // attempt as it ends, stops on the cancel flag, and outlines a symbol at its pixels' centres.
  void workerReadsThePictureAtItsOwnSize() {
    QImage picture(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) picture.setPixelColor(x, y, QColor(10 * x, 100 + y, 200));
    }
    QVERIFY(Open(kSymbolPicture));
    QVERIFY(Open(Save(picture, "five-by-three.bmp")));  // replaces the first picture
    QCOMPARE(form_->Image1->Picture().size(), QSize(5, 3));

    // Too small for the scan rows: every one of the twenty attempts runs and fails.
    int marks = 0;
    std::atomic<bool> cancel{false};
    const auto read = [&] {
      marks = 0;
      return kelvaro::ReadShownPicture(form_->Image1->Picture(), cancel, nullptr,
                                       [&marks] { ++marks; });
    };
    std::vector<kelvaro::ReadResult> results = read();
    QCOMPARE(results.size(), std::size_t{1});
    QCOMPARE(results[0].status, kelvaro::ReadStatus::kNotFound);
    QCOMPARE(marks, 20);
    cancel = true;
    results = read();
    QCOMPARE(results.size(), std::size_t{1});
    QCOMPARE(results[0].status, kelvaro::ReadStatus::kCancelled);
    QCOMPARE(marks, 0);

    // A symbol over the 5 x 3 picture's own corner pixels, as a read gives its corners.
    kelvaro::ReadResult corners;
    corners.status = kelvaro::ReadStatus::kRead;
    corners.corners = {kelvaro::Point{0, 0}, kelvaro::Point{4, 0}, kelvaro::Point{4, 2},
                       kelvaro::Point{0, 2}};
    QCOMPARE(kelvaro::OutlineOf(corners),
             (kelvaro::SymbolOutline{QPointF(0.5, 2.5), QPointF(0.5, 0.5), QPointF(4.5, 0.5),
                                     QPointF(4.5, 2.5)}));

    // The shown picture read in the window's own format gives what the loader's export gives.
    QVERIFY(Open(kSymbolPicture));
    cancel = false;
    results = read();
    kelvaro::ReadOptions options;
    options.maxSymbols = kelvaro::kWindowMaxSymbols;
    const kelvaro::testing::RecordedRead exported = kelvaro::testing::ReadRecorded(
        kelvaro::ExportRaster(kelvaro::LoadPictureFile(kSymbolPicture).image), options);
    QVERIFY(exported.Read());
    QCOMPARE(results.size(), std::size_t{1});
    QCOMPARE(results[0].status, kelvaro::ReadStatus::kRead);
    QCOMPARE(results[0].payload, exported.First().payload);
    QCOMPARE(results[0].corners, exported.First().corners);
    QCOMPARE(results[0].threshold, exported.First().threshold);
    QCOMPARE(marks, static_cast<int>(exported.attempts.size() + exported.extendedAttempts.size()));
  }

  // After a read the symbol is outlined over the picture, in the outline colour, until the next
  // Open; the picture itself stays as loaded.
  void outlineDrawnAfterRead() {
    const QImage loaded = kelvaro::LoadPictureFile(kSymbolPicture).image;
    QVERIFY(Open(kSymbolPicture));
    const QImage before = form_->Image1->grab().toImage();
    QVERIFY(Recognize());
    QCOMPARE(form_->StatusText(), QStringLiteral("Picture recognized"));
    QCOMPARE(form_->Image1->Outlines().size(), std::size_t{1});
    const kelvaro::SymbolOutline outline = form_->Image1->Outlines().front();

    // The corners sit on the corners of the symbol's dark pixels, going round it from the
    // start side's bottom.
    QRect dark;
    for (int y = 0; y < loaded.height(); ++y) {
      for (int x = 0; x < loaded.width(); ++x) {
        if (qGray(loaded.pixel(x, y)) < 128) dark |= QRect(x, y, 1, 1);
      }
    }
    const std::array<QPointF, 4> symbolCorners{QPointF(dark.left() + 0.5, dark.bottom() + 0.5),
                                               QPointF(dark.left() + 0.5, dark.top() + 0.5),
                                               QPointF(dark.right() + 0.5, dark.top() + 0.5),
                                               QPointF(dark.right() + 0.5, dark.bottom() + 0.5)};
    for (std::size_t i = 0; i < 4; ++i) {
      const QPointF off = outline[i] - symbolCorners[i];
      QVERIFY2(off.manhattanLength() <= 4,
               qPrintable(QString("corner %1 off by %2, %3").arg(i).arg(off.x()).arg(off.y())));
    }

    const QImage after = form_->Image1->grab().toImage();
    const double scaleX = double(form_->Image1->width()) / loaded.width();
    const double scaleY = double(form_->Image1->height()) / loaded.height();
    for (std::size_t i = 0; i < 4; ++i) {
      const QPoint inside = ShownEdgeMiddle(outline, i, loaded.size(), after);
      const QColor seen = after.pixelColor(inside);
      QVERIFY2(OffOutlineColour(seen) < 60, qPrintable(QString("edge %1 at %2,%3 is %4")
                                                           .arg(i)
                                                           .arg(inside.x())
                                                           .arg(inside.y())
                                                           .arg(seen.name())));
      QVERIFY(before.pixelColor(inside) != seen);
    }
    // Away from the outline, amid the symbol, the picture shows as before.
    const QPointF centre = (outline[0] + outline[1] + outline[2] + outline[3]) / 4;
    const QPoint amid(int(centre.x() * scaleX), int(centre.y() * scaleY));
    QCOMPARE(after.pixelColor(amid), before.pixelColor(amid));
    QCOMPARE(form_->Image1->Picture(), loaded);

    QVERIFY(Open(kSymbolPicture));
    QVERIFY(form_->Image1->Outlines().empty());
    QCOMPARE(form_->Image1->grab().toImage(), before);
  }

  // The box's lines for the symbols read: the legend once; a symbol's text that ends without a
  // line break (or is empty) gets the empty line before the next symbol from the box.
  void resultBoxLinesOfSeveralSymbols_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("box");
    QTest::newRow("one symbol") << QStringList{"Text $$$ab$$$\r\nByte $$$0A$$$\r\n"}
                                << kLegend + "\nText $$$ab$$$\nByte $$$0A$$$\n";
    QTest::newRow("two symbols") << QStringList{"Text $$$ab$$$\r\n", "Number $$$ 12$$$\r\n"}
                                 << kLegend + "\nText $$$ab$$$\n\nNumber $$$ 12$$$\n";
    QTest::newRow("a text without a final line break")
        << QStringList{"Text $$$ab$$$", "Text $$$cd$$$\r\n"}
        << kLegend + "\nText $$$ab$$$\n\nText $$$cd$$$\n";
    QTest::newRow("an empty symbol between two")
        << QStringList{"Text $$$ab$$$\r\n", "", "Text $$$cd$$$\r\n"}
        << kLegend + "\nText $$$ab$$$\n\n\n\nText $$$cd$$$\n";
  }
  void resultBoxLinesOfSeveralSymbols() {
    QFETCH(QStringList, texts);
    QFETCH(QString, box);
    std::vector<kelvaro::ReadResult> results(static_cast<std::size_t>(texts.size()));
    for (std::size_t i = 0; i < results.size(); ++i) {
      results[i].status = kelvaro::ReadStatus::kRead;
      results[i].resultText = texts[static_cast<qsizetype>(i)].toStdString();
    }
    QPlainTextEdit shown;
    for (const QString& line : kelvaro::ResultBoxLines(results)) shown.appendPlainText(line);
    QCOMPARE(shown.toPlainText(), box);
  }

  // A picture of several symbols shows every symbol's blocks in reading order under one legend,
  // an empty line before each symbol after the first, and outlines each where it lies; Copy as
  // text and Save content take them all in that order. A picture of one shows the box as ever.
  void everySymbolOfASheetShown_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("quarterTurns");  // clockwise
    QTest::addColumn<QList<int>>("order");  // the sheet's symbols, top left first, as read
    QTest::newRow("one symbol") << 1 << 1 << 0 << QList<int>{0};
    QTest::newRow("row of 3") << 3 << 3 << 0 << QList<int>{0, 1, 2};
    QTest::newRow("column of 2 turned 180") << 2 << 1 << 2 << QList<int>{1, 0};
    QTest::newRow("column of 3 turned 90") << 3 << 1 << 1 << QList<int>{2, 1, 0};
  }
  void everySymbolOfASheetShown() {
    QFETCH(int, count);
    QFETCH(int, across);
    QFETCH(int, quarterTurns);
    QFETCH(QList<int>, order);
    const QStringList labels{"KELVARO SHEET LABEL ONE", "SECOND LABEL", "THIRD LABEL OF THREE"};
    std::vector<kelvaro::testing::SheetSymbol> symbols;
    for (int i = 0; i < count; ++i) {
      kelvaro::testing::SheetSymbol symbol;
      symbol.request.data = kelvaro::testing::Bytes(labels[i].toStdString());
      symbol.request.columns = 2 + i;
      symbols.push_back(symbol);
    }
    kelvaro::testing::SheetLayout layout;
    layout.across = across;
    const QImage sheet = kelvaro::ImageFromRaster(kelvaro::testing::DrawSheet(symbols, layout));
    const QImage picture = sheet.transformed(QTransform().rotate(90.0 * quarterTurns));
    QVERIFY(OpenAndRead(Save(picture, "sheet.png")));

    QStringList blocks, paragraphs;
    QByteArray bytes;
    for (const int i : order) {
      blocks << "Text $$$" + labels[i] + "$$$\n";
      paragraphs << labels[i];
      bytes += labels[i].toLatin1();
    }
    QCOMPARE(form_->Memo2->toPlainText(), kLegend + "\n" + blocks.join("\n"));

    // The symbols lie 20 pixels apart; no white gap inside one is as wide as 14.
    const QList<QRect> areas = DarkAreas(form_->Image1->Picture(), 14);
    QCOMPARE(areas.size(), count);
    const std::vector<kelvaro::SymbolOutline>& outlines = form_->Image1->Outlines();
    QCOMPARE(outlines.size(), static_cast<std::size_t>(count));
    const QImage shown = form_->Image1->grab().toImage();
    for (std::size_t n = 0; n < outlines.size(); ++n) {
      const QRectF near = QRectF(areas[static_cast<qsizetype>(n)]).adjusted(-4, -4, 5, 5);
      for (std::size_t i = 0; i < 4; ++i) {
        QVERIFY2(near.contains(outlines[n][i]), qPrintable(QString("symbol %1 corner %2 at %3,%4")
                                                               .arg(n)
                                                               .arg(i)
                                                               .arg(outlines[n][i].x())
                                                               .arg(outlines[n][i].y())));
        const QColor seen =
            shown.pixelColor(ShownEdgeMiddle(outlines[n], i, picture.size(), shown));
        QVERIFY2(OffOutlineColour(seen) < 60,
                 qPrintable(QString("symbol %1 edge %2 is %3").arg(n).arg(i).arg(seen.name())));
      }
    }

    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    form_->CopyContentAsText();
    QCOMPARE(QGuiApplication::clipboard()->text(), paragraphs.join("\n\n"));
    const QString target = Scratch("sheet.out");
    form_->SaveDialog1.chooser = [&target](QWidget*, const QString&) {
      return std::optional<QString>(target);
    };
    form_->SaveContent();
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
  }

  // A dropped file opens like File > Open; a drop of what is not a picture is refused.
  void dropOpensPicture_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("status");
    QTest::newRow("picture file") << "file" << true << "Load picture!";
    QTest::newRow("picture bytes") << "bytes" << true << "Load picture!";
    QTest::newRow("file that is not a picture")
        << "text file" << true
        << "Load picture! — " +
               QString::fromStdString(kelvaro::LoadPictureFile(kFixtures + "/text.gif").failure);
    QTest::newRow("plain text") << "text" << false << "";
    QTest::newRow("web address") << "url" << false << "";
  }
  void dropOpensPicture() {
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    QFETCH(QString, status);
    QMimeData data;
    if (kind == "file") data.setUrls({QUrl::fromLocalFile(kSymbolPicture)});
    if (kind == "text file") data.setUrls({QUrl::fromLocalFile(kFixtures + "/text.gif")});
    if (kind == "url") data.setUrls({QUrl(QStringLiteral("https://example.org/a.gif"))});
    if (kind == "text") data.setText(QStringLiteral("a few words"));
    if (kind == "bytes") {
      QFile file(kSymbolPicture);
      QVERIFY(file.open(QIODevice::ReadOnly));
      data.setData(QStringLiteral("image/gif"), file.readAll());
    }

    const QPoint where = form_->Image1->mapTo(form_.get(), form_->Image1->rect().center());
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.get(), &drop);
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), status);
    QCOMPARE(form_->Image1->HasPicture(), kind == "file" || kind == "bytes");
    if (form_->Image1->HasPicture()) {
      QCOMPARE(form_->Image1->Picture(), kelvaro::LoadPictureFile(kSymbolPicture).image);
    }
  }

  // Ctrl+V takes a picture from the clipboard, as it is, and leaves the window alone otherwise.
  void pasteTakesTheClipboardPicture() {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    QGuiApplication::clipboard()->setImage(picture);
    QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), QStringLiteral("Load picture!"));
    QVERIFY(form_->Image1->HasPicture());
    QCOMPARE(form_->Image1->Picture().size(), QSize(40, 20));
    QCOMPARE(form_->Image1->Picture().pixelColor(5, 5), QColor(10, 20, 30));

    QGuiApplication::clipboard()->setText(QStringLiteral("no picture here"));
    form_->StatusBar1->showMessage("kept");
    QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), QStringLiteral("kept"));
    QVERIFY(form_->Image1->HasPicture());
  }

  // Whatever replaces the picture, or fails to, takes the previous label's result and outline
  // with it: no decoded text stays beside another picture.
  void resultGoesWithThePicture_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("another Open") << "open";
    QTest::newRow("an Open that fails") << "failed open";
    QTest::newRow("a paste") << "paste";
    QTest::newRow("a dropped file") << "drop";
  }
  void resultGoesWithThePicture() {
    QFETCH(QString, how);
    QVERIFY(OpenAndRead(kSymbolPicture));
    QVERIFY(!form_->Memo2->toPlainText().isEmpty());
    QVERIFY(!form_->Image1->Outlines().empty());
    QVERIFY(form_->CopyText1->isEnabled());

    QImage other(60, 40, QImage::Format_RGB888);
    other.fill(Qt::gray);
    const QString otherFile = Save(other, "other.png");
    if (how == "open") QVERIFY(Open(otherFile));
    if (how == "failed open") QVERIFY(Open(Scratch("no-such-picture.png")));
    if (how == "paste") {
      QGuiApplication::clipboard()->setImage(other);
      QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier);
    }
    if (how == "drop") {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(otherFile)});
      QVERIFY(Drop(data));
    }
    // Gone as soon as the old picture goes, before the new one has loaded.
    QVERIFY(form_->Memo2->toPlainText().isEmpty());
    QVERIFY(form_->Image1->Outlines().empty());
    QVERIFY(Settle());
    QCOMPARE(form_->Image1->HasPicture(), how != "failed open");
    QVERIFY(form_->Memo2->toPlainText().isEmpty());
    QVERIFY(form_->Image1->Outlines().empty());
    QVERIFY(form_->Results().empty());
    QVERIFY(!form_->CopyText1->isEnabled());
    QVERIFY(!form_->SaveContent1->isEnabled());
  }

  // A drop is taken as a copy, or as a link when that is all the source allows, never as a
  // move, which a file manager may carry out by deleting the user's file.
  void dropsAreTakenAsCopies_data() {
    QTest::addColumn<int>("possible");
    QTest::addColumn<int>("taken");  // Qt::IgnoreAction: refused
    QTest::newRow("copy") << int{Qt::CopyAction} << int{Qt::CopyAction};
    QTest::newRow("copy or move") << int{Qt::CopyAction | Qt::MoveAction} << int{Qt::CopyAction};
    QTest::newRow("link or move") << int{Qt::LinkAction | Qt::MoveAction} << int{Qt::LinkAction};
    QTest::newRow("any") << int{Qt::CopyAction | Qt::MoveAction | Qt::LinkAction}
                         << int{Qt::CopyAction};
    QTest::newRow("move only") << int{Qt::MoveAction} << int{Qt::IgnoreAction};
  }
  void dropsAreTakenAsCopies() {
    QFETCH(int, possible);
    QFETCH(int, taken);
    const Qt::DropActions actions(possible);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(kSymbolPicture)});
    const QPoint where = form_->Image1->mapTo(form_.get(), form_->Image1->rect().center());
    // Sources propose a move when they may: a plain drag in a file manager.
    const auto proposed = (actions & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;

    QDragEnterEvent enter(where, actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QApplication::sendEvent(form_.get(), &enter);
    QCOMPARE(enter.isAccepted(), taken != Qt::IgnoreAction);
    if (enter.isAccepted()) QCOMPARE(int{enter.dropAction()}, taken);
    QDragMoveEvent move(where, actions, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(proposed);
    QApplication::sendEvent(form_.get(), &move);
    QCOMPARE(move.isAccepted(), taken != Qt::IgnoreAction);
    if (move.isAccepted()) QCOMPARE(int{move.dropAction()}, taken);
    QDropEvent drop(QPointF(where), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(proposed);
    QApplication::sendEvent(form_.get(), &drop);
    QCOMPARE(drop.isAccepted(), taken != Qt::IgnoreAction);
    if (drop.isAccepted()) QCOMPARE(int{drop.dropAction()}, taken);
    QVERIFY(Settle());
    QCOMPARE(form_->Image1->HasPicture(), taken != Qt::IgnoreAction);
  }

  // What is not a picture file is refused before anything is read, the picture shown and its
  // result kept, and the status line says why.
  void dropOfWhatIsNotAPictureFile_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("refusal");  // empty: the picture among them opens
    QFile notes(Scratch("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture at all\n");
    notes.close();
    QVERIFY(QDir(scratch_.path()).mkpath("pictures.png"));
    QTest::newRow("a text file") << QStringList{Scratch("notes.txt")}
                                 << "Not opened — notes.txt is not a picture file";
    QTest::newRow("a folder named like a picture")
        << QStringList{Scratch("pictures.png")}
        << "Not opened — pictures.png is not a picture file";
    QTest::newRow("a text file and a picture")
        << QStringList{Scratch("notes.txt"), kSymbolPicture} << QString();
  }
  void dropOfWhatIsNotAPictureFile() {
    QFETCH(QStringList, files);
    QFETCH(QString, refusal);
    QImage shown(60, 40, QImage::Format_RGB888);
    shown.fill(Qt::gray);
    QVERIFY(Open(Save(shown, "shown.png")));
    form_->Memo2->setPlainText("earlier result");
    form_->StatusBar1->showMessage("before");
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);

    // The reason shows as soon as the file is dragged over the window.
    QCOMPARE(Drop(data), refusal.isEmpty());
    if (refusal.isEmpty()) {
      QCOMPARE(form_->StatusText(), QStringLiteral("Loading window-symbol.gif…"));
      QVERIFY(Settle());
      QCOMPARE(form_->Image1->Picture(), kelvaro::LoadPictureFile(kSymbolPicture).image);
      return;
    }
    QCOMPARE(form_->StatusText(), refusal);
    QVERIFY(!form_->Busy());
    QCOMPARE(form_->Image1->Picture().size(), QSize(60, 40));
    QCOMPARE(form_->Memo2->toPlainText(), QStringLiteral("earlier result"));
  }

  // Copy as text gives what the symbol says, in its own character set, without the legend and
  // the block markers, which the result box keeps; content that is no known text comes as the
  // hexadecimal of its bytes. Save content writes the bytes exactly as encoded.
  void contentCopiedAsTextAndSaved_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("eci");           // 0: the encoder's own choice
    QTest::addColumn<QString>("copied");    // what the clipboard should hold
    QTest::addColumn<QByteArray>("saved");  // the file's bytes
    QTest::addColumn<QString>("via");
    const QString utf8 = QStringLiteral("Привет, мир! Grüße €");
    for (const QString via : {"menu", "keys"}) {
      const auto row = [&via](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(QString("%1 by the %2").arg(name, via)));
      };
      row("ASCII text") << "Kelvaro label 42" << 0 << "Kelvaro label 42"
                        << QByteArray("Kelvaro label 42") << via;
      row("Latin-1 text in the default set")
          << "Grüße, Zoë" << 0 << "Grüße, Zoë" << QString("Grüße, Zoë").toLatin1() << via;
      row("UTF-8 text the encoder marks ECI 26") << utf8 << 0 << utf8 << utf8.toUtf8() << via;
      row("two lines") << "first line\nsecond line" << 0 << "first line\nsecond line"
                       << QByteArray("first line\nsecond line") << via;
      row("binary content") << "\x01\x7f key é" << 899 << "017F206B657920C3A9"
                            << QByteArray("\x01\x7f key \xc3\xa9") << via;
      const char* pass = "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100";
      row("a boarding pass, as its fields")
          << pass << 0
          << "Document: boarding pass (IATA BCBP)\nFormat code: M\nNumber of legs: 1\n"
             "Passenger name: KELVARO/TEST\nElectronic ticket indicator: E\n"
             "Booking reference: 1A2B3C\nFrom: LHR\nTo: AMS\nOperating carrier: KL\n"
             "Flight number: 0123\nDate of flight: day 350\nCompartment: Y\nSeat: 012A\n"
             "Check-in sequence number: 0001\nPassenger status: 1\n"
             "Size of conditional items: 00"
          << QByteArray(pass) << via;
    }
  }
  void contentCopiedAsTextAndSaved() {
    QFETCH(QString, data);
    QFETCH(int, eci);
    QFETCH(QString, copied);
    QFETCH(QByteArray, saved);
    QFETCH(QString, via);
    const QString picture =
        SymbolPicture({{data.toUtf8().toStdString(), eci}}, QStringLiteral("label.png"));
    QVERIFY(OpenAndRead(picture));
    // The box still shows the blocks under the legend, as always.
    const QString box = form_->Memo2->toPlainText();
    QVERIFY2(box.startsWith(kLegend + "\n") && box.contains("$$$"), qPrintable(box));

    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    if (via == "keys") {
      form_->Memo2->setFocus();
      QTest::keyClick(form_->Memo2, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
      QVERIFY(TriggerInResultMenu("Copy as &text"));
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(form_->Memo2->toPlainText(), box);

    QString suggested;
    const QString target = Scratch("content.out");
    form_->SaveDialog1.chooser = [&](QWidget*, const QString& offered) {
      suggested = offered;
      return std::optional<QString>(target);
    };
    QVERIFY(TriggerInResultMenu("&Save content…"));
    QCOMPARE(suggested, Scratch("label.bin"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
    QCOMPARE(form_->StatusText(), QStringLiteral("Content saved to content.out"));
    QFile::remove(target);
  }

  // A cancelled save writes nothing and says nothing; a file that cannot be written says why.
  void contentNotSaved() {
    QVERIFY(OpenAndRead(kSymbolPicture));
    form_->StatusBar1->showMessage("kept");
    int asked = 0;
    form_->SaveDialog1.chooser = [&asked](QWidget*, const QString&) {
      ++asked;
      return std::optional<QString>();
    };
    form_->SaveContent1->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(form_->StatusText(), QStringLiteral("kept"));

    const QString nowhere = Scratch("no-such-folder/content.bin");
    form_->SaveDialog1.chooser = [&nowhere](QWidget*, const QString&) {
      return std::optional<QString>(nowhere);
    };
    form_->SaveContent1->trigger();
    QVERIFY2(form_->StatusText().startsWith("Content not saved — "),
             qPrintable(form_->StatusText()));
    QVERIFY(form_->StatusText().size() > QString("Content not saved — ").size());
    QVERIFY(!QFile::exists(nowhere));
  }

  // Return and Space during a run reach neither the toggle nor anything else: the disabled
  // button's focus is not handed on to the toggle, and comes back to the button afterwards.
  void keysDuringARunDoNotReachTheToggle() {
    QVERIFY(Open(SlowPicture()));
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(form_->Button1, Qt::Key_Return);
    QVERIFY(form_->Recognizing());
    QVERIFY(QApplication::focusWidget() != form_->Label1);
    QCOMPARE(form_->FocusRing1->Around(), nullptr);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
      QWidget* focused = QApplication::focusWidget() != nullptr
                             ? QApplication::focusWidget()
                             : static_cast<QWidget*>(form_.get());
      QTest::keyClick(focused, key);
    }
    QCOMPARE(form_->Label1->text(), QStringLiteral("RU"));
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), QStringLiteral("Recognition stopped"));
    QCOMPARE(form_->Label1->text(), QStringLiteral("RU"));
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QCOMPARE(form_->FocusRing1->Around(), form_->Button1);
  }

  // While a picture loads, the status line names it; the picture's tooltip then gives its name
  // and size, and a failed load leaves none.
  void loadingNamesThePicture() {
    const QString slow = SlowPicture();
    form_->OpenPicture(slow);
    QVERIFY(form_->Busy());
    QCOMPARE(form_->StatusText(), QStringLiteral("Loading slow-noise.bmp…"));
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), QStringLiteral("Load picture!"));
    QCOMPARE(form_->Image1->toolTip(),
             QString("slow-noise.bmp\n3000 × 3000 pixels, %1 bytes").arg(QFileInfo(slow).size()));

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(picture);
    QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form_->StatusText(), QStringLiteral("Loading pasted picture…"));
    QVERIFY(Settle());
    QCOMPARE(form_->Image1->toolTip(), QStringLiteral("pasted picture\n40 × 20 pixels"));

    QVERIFY(Open(kFixtures + "/corrupted.jpg"));
    QVERIFY(!form_->Image1->HasPicture());
    QVERIFY(form_->Image1->toolTip().isEmpty());
  }

  // A drop or a paste while the window is busy is refused with the reason, and not taken later.
  void dropOrPasteWhileBusyIsRefused_data() {
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("refusal");
    const QString running = "Not opened — a recognition is running (Escape stops it)";
    const QString loading = "Not opened — a picture is still loading";
    QTest::newRow("drop during a run") << "run"
                                       << "drop" << running;
    QTest::newRow("paste during a run") << "run"
                                        << "paste" << running;
    QTest::newRow("drop during a load") << "load"
                                        << "drop" << loading;
    QTest::newRow("paste during a load") << "load"
                                         << "paste" << loading;
  }
  void dropOrPasteWhileBusyIsRefused() {
    QFETCH(QString, during);
    QFETCH(QString, how);
    QFETCH(QString, refusal);
    const QString slow = SlowPicture();
    if (during == "run") {
      QVERIFY(Open(slow));
      StartRecognize();
      QVERIFY(form_->Recognizing());
    } else {
      form_->OpenPicture(slow);
      QVERIFY(form_->Busy());
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(kSymbolPicture)});
    if (how == "drop") {
      QVERIFY(!Drop(data));
    } else {
      QGuiApplication::clipboard()->setImage(kelvaro::LoadPictureFile(kSymbolPicture).image);
      QTest::keyClick(form_.get(), Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(form_->StatusText(), refusal);
    // The run's dots go on behind the notice, not onto it.
    QTest::qWait(300);
    if (form_->Busy()) QCOMPARE(form_->StatusText(), refusal);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    QVERIFY(Settle());
    QCOMPARE(form_->StatusText(), during == "run" ? QStringLiteral("Recognition stopped")
                                                  : QStringLiteral("Load picture!"));
    // Nothing was kept for later: the slow picture stays.
    QTest::qWait(50);
    QVERIFY(!form_->Busy());
    QCOMPARE(form_->Image1->Picture().size(), QSize(3000, 3000));
  }

  void toggleSwitchesLanguage() {
    ClickOn(form_->Label1);
    QCOMPARE(form_->Label1->text(), QStringLiteral("EN"));
    QCOMPARE(form_->Label1->toolTip(), QStringLiteral("Go to English"));
    const QString russian = form_->Memo1->toPlainText();
    QVERIFY2(russian.startsWith("Kelvaro 1.0.0 абсолютно бесплатная. Приносим извинения"),
             qPrintable(russian));
    QVERIFY2(russian.endsWith("обращайтесь на сайт " + kWebAddress + "."), qPrintable(russian));

    ClickOn(form_->Label1);
    QCOMPARE(form_->Label1->text(), QStringLiteral("RU"));
    QCOMPARE(form_->Label1->toolTip(), QStringLiteral("Переключиться на русский"));
    QVERIFY(form_->Memo1->toPlainText().startsWith(
        "The program Kelvaro 1.0.0 absolutely free-of-charge."));

    // Only the two known captions switch anything.
    form_->Label1->setText("DE");
    ClickOn(form_->Label1);
    QCOMPARE(form_->Label1->text(), QStringLiteral("DE"));
    QVERIFY(form_->Memo1->toPlainText().startsWith(
        "The program Kelvaro 1.0.0 absolutely free-of-charge."));
  }

  // Each toggle shows the help text from its first line, with a scroll bar only when the text is
  // longer than the box.
  void helpTextAtItsTopAfterEachToggle() {
    QScrollBar* bar = form_->Memo1->verticalScrollBar();
    const bool englishScrolls = bar->maximum() > 0;
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->isVisible(), englishScrolls);
    bool russianScrolls = false;
    for (int toggle = 1; toggle <= 4; ++toggle) {
      ClickOn(form_->Label1);
      QApplication::processEvents();
      const bool russian = toggle % 2 == 1;
      QVERIFY2(bar->value() == 0,
               qPrintable(QString("toggle %1 at %2").arg(toggle).arg(bar->value())));
      // The character at the box's top-left corner is on the text's first line.
      QVERIFY(form_->Memo1->cursorForPosition(QPoint(2, 2)).position() < 30);
      QCOMPARE(bar->isVisible(), bar->maximum() > 0);
      if (russian) russianScrolls = bar->maximum() > 0;
      if (!russian) QCOMPARE(bar->maximum() > 0, englishScrolls);
    }
    // The Russian text is the longer one: the case where a scrolled box used to hide its start.
    QVERIFY(russianScrolls);
  }

  void linkLabelsOpenTheWebAddress() {
    const QUrl expected = QUrl::fromUserInput(kWebAddress);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(expected.scheme(), &catcher, "Open");
    ClickOn(form_->Label2);
    about_->show();
    QVERIFY(QTest::qWaitForWindowExposed(about_));
    ClickOn(about_->Label2);
    about_->Label2->setFocus();
    QTest::keyClick(about_->Label2, Qt::Key_Return);
    QDesktopServices::unsetUrlHandler(expected.scheme());

    QCOMPARE(catcher.urls, QList<QUrl>({expected, expected, expected}));
    QVERIFY(about_->isVisible());
    QCOMPARE(form_->Label2->text(), kWebAddress);
    QCOMPARE(about_->Label2->text(), kWebAddress);
    WholeTextInsideItsPanel(about_->Label2);
  }

  void aboutBoxClosesOnEnterOnly() {
    about_->show();
    QVERIFY(QTest::qWaitForWindowExposed(about_));
    QCOMPARE(about_->windowTitle(), QStringLiteral("About"));
    QCOMPARE(about_->size(), QSize(298, 213));
    QCOMPARE(about_->ProgramIcon->pixmap().size(), QSize(32, 32));
    QWidget* keys = about_->focusWidget() != nullptr ? about_->focusWidget() : about_;

    QTest::keyClick(keys, Qt::Key_Escape);
    QVERIFY(about_->isVisible());
    QTest::keyClick(keys, Qt::Key_Return);
    QVERIFY(!about_->isVisible());
    QCOMPARE(about_->result(), int{QDialog::Accepted});
  }

  void aboutMenuShowsTheBoxModallyAndCentred() {
    for (int showing = 1; showing <= 2; ++showing) {
      bool shownModal = false;
      QPoint offset(1000, 1000);
      QRect geometry;
      QTimer::singleShot(0, about_, [&] {
        shownModal = about_->isVisible() && QApplication::activeModalWidget() == about_;
        offset = about_->geometry().center() - about_->screen()->availableGeometry().center();
        QTest::keyClick(about_, Qt::Key_Escape);
        QTest::keyClick(about_, Qt::Key_Enter);
      });
      // Should Enter fail to close the box, this keeps the test from waiting for ever.
      QTimer::singleShot(5000, about_, [this] { about_->done(-1); });
      form_->About1->trigger();
      QVERIFY(shownModal);
      QVERIFY2(
          offset.manhattanLength() <= 2,
          qPrintable(
              QString("showing %1 off by %2, %3").arg(showing).arg(offset.x()).arg(offset.y())));
      QCOMPARE(about_->result(), int{QDialog::Accepted});
    }
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
