// Drives the real main window and about box on the offscreen platform: start-up state, Open and
// Recognize with their status messages, the language toggle, the link labels and the about box.
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <optional>
#include <vector>

#include "app/about_box.h"
#include "app/click_label.h"
#include "app/main_window.h"
#include "app/picture_loading.h"
#include "app/stretched_image.h"
#include "app/window_platform.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"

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

void ClickOn(QWidget* label) {
  QTest::mouseClick(label, Qt::LeftButton);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;
  TAboutBox* about_ = nullptr;
  QTemporaryDir scratch_;

  // The Open dialog answers with `fileName`.
  void Open(const QString& fileName) {
    form_->OpenDialog1.chooser = [fileName](QWidget*, const QString&) {
      return std::optional<QString>(fileName);
    };
    form_->File11->trigger();
  }
  void Recognize() { QTest::mouseClick(form_->Button1, Qt::LeftButton); }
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
    QVERIFY(!form_->windowIcon().isNull());
    QCOMPARE(form_->Label1->text(), QStringLiteral("RU"));
    QCOMPARE(form_->Label1->toolTip(), QStringLiteral("Переключиться на русский"));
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

    const QList<QAction*> items = form_->File1->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0]->text(), QStringLiteral("Open"));
    QCOMPARE(items[1]->text(), QStringLiteral("About"));
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3]->text(), QStringLiteral("Exit"));
  }

  void recognizeWithoutPictureLeavesMemo() {
    form_->Memo2->setPlainText("earlier result");
    Recognize();
    QCOMPARE(form_->StatusText(), QStringLiteral("No picture!"));
    QCOMPARE(form_->Memo2->toPlainText(), QStringLiteral("earlier result"));
  }

  void failedOpenDropsPicture_data() {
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
  }
  void failedOpenDropsPicture() {
    QFETCH(QString, fileName);
    Open(kSymbolPicture);
    QVERIFY(form_->Image1->HasPicture());
    form_->StatusBar1->showMessage("something else");

    Open(fileName);
    QCOMPARE(form_->StatusText(), QStringLiteral("Load picture!"));
    QVERIFY(!form_->Image1->HasPicture());
    Recognize();
    QCOMPARE(form_->StatusText(), QStringLiteral("No picture!"));
  }

  void cancelledOpenChangesNothing() {
    Open(kSymbolPicture);
    form_->StatusBar1->showMessage("kept");
    QString offeredFilter;
    form_->OpenDialog1.chooser = [&offeredFilter](QWidget*, const QString& filter) {
      offeredFilter = filter;
      return std::optional<QString>();
    };
    form_->File11->trigger();
    QCOMPARE(offeredFilter,
             QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.gif)|*.jpg;*.jpeg;*.bmp;*.gif|"
                            "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                            "Bitmaps (*.bmp)|*.bmp|Gif (*.gif)|*.gif"));
    QVERIFY(form_->Image1->HasPicture());
    QCOMPARE(form_->StatusText(), QStringLiteral("kept"));
  }

  void qtFilterKeepsTheFiveChoices() {
    // Qt reads an entry's patterns from its last parenthesis, separated by blanks.
    QCOMPARE(kelvaro::QtNameFilters(QString::fromUtf8(kelvaro::kPictureFilter)).split(";;"),
             QStringList({"All (*.jpg;*.jpeg;*.bmp;*.gif) (*.jpg *.jpeg *.bmp *.gif)",
                          "JPEG Image File (*.jpg) (*.jpg)", "JPEG Image File (*.jpeg) (*.jpeg)",
                          "Bitmaps (*.bmp) (*.bmp)", "Gif (*.gif) (*.gif)"}));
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
    Open(Save(picture, "plain.bmp"));
    form_->Memo2->setPlainText("earlier result");
    PaintedStatus painted(form_->StatusBar1);
    Recognize();
    QCOMPARE(form_->StatusText(), QStringLiteral("Sorry! Recognized problem!"));
    QCOMPARE(painted.Dotted(), GrowingStatus(20));
    QVERIFY(form_->Memo2->toPlainText().isEmpty());
  }

  void symbolRecognizedTwice() {
    const kelvaro::LoadedPicture loaded = kelvaro::LoadPictureFile(kSymbolPicture);
    QVERIFY2(loaded, loaded.failure.c_str());
    const kelvaro::Raster raster = kelvaro::ExportRaster(loaded.image);
    kelvaro::MemoryPlatform direct(raster);
    QCOMPARE(kelvaro::RunRecognition(direct), static_cast<std::int32_t>(kelvaro::kRecognized));
    QCOMPARE(direct.resultLines.back(), std::string("Text $$$Kelvaro$$$\r\n"));
    QString decoded = QString::fromLatin1(direct.resultLines.back());
    decoded.replace("\r\n", "\n");

    Open(kSymbolPicture);
    for (int run = 0; run < 2; ++run) {
      PaintedStatus painted(form_->StatusBar1);
      Recognize();
      QCOMPARE(form_->StatusText(), QStringLiteral("Picture recognized"));
      const QStringList dotted = painted.Dotted();
      QVERIFY2(dotted.size() >= 2 && dotted.size() <= 21, qPrintable(dotted.join('|')));
      QCOMPARE(dotted, GrowingStatus(static_cast<int>(dotted.size()) - 1));
      QCOMPARE(form_->Memo2->toPlainText(), kLegend + "\n" + decoded);
    }
  }

  // The driver must get the picture as opened, not as the window shows it stretched.
  void exportIsThePictureAtItsOwnSize() {
    QImage picture(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) picture.setPixelColor(x, y, QColor(10 * x, 100 + y, 200));
    }
    Open(kSymbolPicture);
    Open(Save(picture, "five-by-three.bmp"));  // replaces the first picture
    QCOMPARE(form_->Image1->Picture().size(), QSize(5, 3));

    kelvaro::WindowPlatform platform(form_->Image1->Picture(), *form_->StatusBar1, *form_->Memo2);
    const kelvaro::PictureSize size = platform.QueryPictureSize();
    QCOMPARE(size.width, 5);
    QCOMPARE(size.height, 3);
    constexpr int kStride = 16;
    std::vector<std::uint8_t> raster(kStride * 3, 0xEE);
    platform.FetchPictureRows(raster, kStride);
    for (int row = 0; row < 3; ++row) {
      const int y = 2 - row;  // bottom row first
      for (int x = 0; x < 5; ++x) {
        const std::uint8_t* pixel = &raster[static_cast<std::size_t>(row * kStride + 3 * x)];
        QCOMPARE(pixel[0], std::uint8_t{200});
        QCOMPARE(pixel[1], static_cast<std::uint8_t>(100 + y));
        QCOMPARE(pixel[2], static_cast<std::uint8_t>(10 * x));
      }
    }

    form_->StatusBar1->showMessage("Run recognize");
    platform.AppendProgressMark();
    QCOMPARE(form_->StatusText(), QStringLiteral("Run recognize."));
    form_->Memo2->clear();
    platform.AppendResultLine("Text $$$ab$$$\r\nByte $$$0A$$$\r\n");  // the legend goes above
    QCOMPARE(form_->Memo2->toPlainText(), kLegend + "\nText $$$ab$$$\nByte $$$0A$$$\n");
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

  void linkLabelsOpenTheWebAddress() {
    const QUrl expected = QUrl::fromUserInput(kWebAddress);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(expected.scheme(), &catcher, "Open");
    ClickOn(form_->Label2);
    about_->show();
    QVERIFY(QTest::qWaitForWindowExposed(about_));
    ClickOn(about_->Label2);
    QDesktopServices::unsetUrlHandler(expected.scheme());

    QCOMPARE(catcher.urls, QList<QUrl>({expected, expected}));
    QVERIFY(about_->isVisible());
    QVERIFY(kWebAddress.contains(form_->Label2->text()));
    QVERIFY(kWebAddress.contains(about_->Label2->text()));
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

  void aboutMenuShowsTheBoxModally() {
    bool shownModal = false;
    bool centred = false;
    QTimer::singleShot(0, about_, [&] {
      shownModal = about_->isVisible() && QApplication::activeModalWidget() == about_;
      const QPoint offset =
          about_->frameGeometry().center() - about_->screen()->availableGeometry().center();
      centred = offset.manhattanLength() <= 2;
      QTest::keyClick(about_, Qt::Key_Escape);
      QTest::keyClick(about_, Qt::Key_Enter);
    });
    // Should Enter fail to close the box, this keeps the test from waiting for ever.
    QTimer::singleShot(5000, about_, [this] { about_->done(-1); });
    form_->About1->trigger();
    QVERIFY(shownModal);
    QVERIFY(centred);
    QCOMPARE(about_->result(), int{QDialog::Accepted});
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
