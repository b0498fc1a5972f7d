// Building the main window at its fixed layout and its command handlers. Loading and recognition
// run on one worker thread at a time; their news comes back as queued calls on the GUI thread.
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <cfenv>
#include <exception>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/click_label.h"
#include "app/focus_ring.h"
#include "app/stretched_image.h"
#include "app/window_platform.h"
#include "app/window_style.h"
#include "app/window_texts.h"
#include "recognizer/driver/run_recognition.h"

using namespace kelvaro;

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 546;
constexpr int kScreenLeft = 192;
constexpr int kScreenTop = 114;

// Clipboard and drop formats the loader reads from their own bytes, best first.
constexpr const char* kPictureMimeTypes[] = {"image/png", "image/bmp", "image/jpeg", "image/gif"};

QFrame* MakePanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setGeometry(geometry);
  return panel;
}

QString FirstLocalFile(const QMimeData& data) {
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

bool HoldsPicture(const QMimeData& data) {
  if (data.hasImage() || !FirstLocalFile(data).isEmpty()) return true;
  for (const char* type : kPictureMimeTypes) {
    if (data.hasFormat(QLatin1String(type))) return true;
  }
  return false;
}

// The picture's bytes in a format the loader reads, so that a pasted picture meets the same
// limits and treatment of transparency as an opened file.
QByteArray PictureBytes(const QMimeData& data) {
  for (const char* type : kPictureMimeTypes) {
    if (data.hasFormat(QLatin1String(type))) return data.data(QLatin1String(type));
  }
  QByteArray bytes;
  if (data.hasImage()) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qvariant_cast<QImage>(data.imageData()).save(&buffer, "PNG");
  }
  return bytes;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(ProductTitle());
  setWindowIcon(ApplicationIcon());
  setFont(SansFont(11));
  setAcceptDrops(true);

  MainMenu1 = menuBar();
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File11 = File1->addAction(QStringLiteral("&Open…"));
  File11->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  About1 = File1->addAction(QStringLiteral("&About…"));
  N1 = File1->addSeparator();
  Exit1 = File1->addAction(QStringLiteral("E&xit"));
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  ClientArea = new QWidget(this);
  ClientArea->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(ClientArea);

  StatusBar1 = new QStatusBar(ClientArea);
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setGeometry(0, 527, 792, 19);

  Panel1 = MakePanel(ClientArea, {8, 368, 777, 153});
  Memo2 = new QPlainTextEdit(Panel1);
  Memo2->setGeometry(8, 8, 753, 129);
  Memo2->setReadOnly(true);
  Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Panel2 = MakePanel(ClientArea, {192, 0, 593, 361});
  Image1 = new StretchedImage(Panel2);
  Image1->setGeometry(1, 2, 585, 353);

  Panel3 = MakePanel(ClientArea, {8, 0, 177, 361});
  Button1 = new QPushButton(QStringLiteral("Recognize"), Panel3);
  Button1->setGeometry(8, 8, 153, 25);
  Button1->setDefault(true);

  Label1 = new ClickLabel(QString::fromUtf8(kToggleToRussian), Panel3);
  Label1->setGeometry(8, 40, 23, 16);
  Label1->setToolTip(QString::fromUtf8(kHintToRussian));
  Label1->setFont(SansFont(13, true, true));
  Label1->setCursor(Qt::PointingHandCursor);
  PaintText(Label1, Qt::red);

  Label2 = new ClickLabel(MakerWebAddress(), Panel3);
  Label2->setGeometry(40, 40, 123, 16);
  Label2->setToolTip(MakerWebAddress());
  Label2->setFont(SansFont(13, true, true));
  Label2->setCursor(Qt::PointingHandCursor);
  PaintText(Label2, Qt::blue);
  FitToText(Label2);

  Memo1 = new QPlainTextEdit(Panel3);
  Memo1->setGeometry(3, 59, 166, 291);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QPalette face = Memo1->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Window));
  Memo1->setPalette(face);

  // The button comes first, then the toggle and the link, then the text boxes; Tab leaves the
  // read-only memos instead of being typed into them.
  Memo1->setTabChangesFocus(true);
  Memo2->setTabChangesFocus(true);
  setTabOrder(Button1, Label1);
  setTabOrder(Label1, Label2);
  setTabOrder(Label2, Memo1);
  setTabOrder(Memo1, Memo2);
  FocusRing1 = new FocusRing(ClientArea);
  for (QWidget* plain : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                         static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Memo2)}) {
    FocusRing1->Watch(plain);
  }
  Button1->setFocus();

  // Outside a dialog a default button needs its keys bound by hand; the labels claim Return
  // for themselves while they have the focus.
  for (const int key : {int{Qt::Key_Return}, int{Qt::Key_Enter}}) {
    auto* press = new QShortcut(QKeySequence(key), this);
    connect(press, &QShortcut::activated, Button1, &QPushButton::click);
  }
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cancel, &QShortcut::activated, this, &TForm1::CancelRecognition);
  auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(menuKey, &QShortcut::activated, this, [this] {
    MainMenu1->setFocus(Qt::ShortcutFocusReason);
    MainMenu1->setActiveAction(File1->menuAction());
  });
  auto* paste = new QShortcut(QKeySequence::Paste, this);
  connect(paste, &QShortcut::activated, this, &TForm1::PastePicture);

  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(kScreenLeft, kScreenTop);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Label1, &ClickLabel::clicked, this, &TForm1::Label1Click);
  connect(Label2, &ClickLabel::clicked, this, &TForm1::Label2Click);
  connect(File11, &QAction::triggered, this, &TForm1::File11Click);
  connect(About1, &QAction::triggered, this, &TForm1::About1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);

  FormCreate();
}

TForm1::~TForm1() {
  cancelRequested_ = true;
  if (worker_.joinable()) worker_.join();
}

QString TForm1::StatusText() const {
  return StatusBar1->currentMessage();
}

void TForm1::SetStatusText(const QString& text) {
  StatusBar1->showMessage(text);
}

void TForm1::ShowHelpText(const QString& text) {
  // Replacing the whole text (rather than appending to an emptied box) keeps the box at its
  // first line. The text is laid out at the box's full width first: laid out beside the previous
  // text's scroll bar, it would wrap into more lines and keep a scroll bar it does not need.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setPlainText(text);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->moveCursor(QTextCursor::Start);
  Memo1->verticalScrollBar()->setValue(0);
}

void TForm1::FormCreate() {
  // Recognition relies on IEEE default results (infinities, NaNs) rather than traps.
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
  ShowHelpText(EnglishHelpText());
}

void TForm1::StartWork(Work work, std::function<void()> job) {
  if (worker_.joinable()) worker_.join();
  work_ = work;
  cancelRequested_ = false;
  buttonHadFocus_ = focusWidget() == Button1;
  Button1->setEnabled(false);
  File11->setEnabled(false);
  focusWhileBusy_ = focusWidget();  // where the disabled button's focus went
  QGuiApplication::setOverrideCursor(work == Work::kLoading ? Qt::WaitCursor : Qt::BusyCursor);
  worker_ = std::thread([job = std::move(job)] {
  // The worker computes under the same IEEE defaults as the GUI thread.
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    job();
  });
}

void TForm1::EndWork() {
  work_ = Work::kNone;
  QGuiApplication::restoreOverrideCursor();
  Button1->setEnabled(true);
  File11->setEnabled(true);
  // The focus goes back to the button unless the user has moved it meanwhile.
  if (buttonHadFocus_ && focusWidget() == focusWhileBusy_) Button1->setFocus();
}

void TForm1::Button1Click() {
  if (Busy()) return;
  if (!Image1->HasPicture()) {
    SetStatusText(QString::fromUtf8(kStatusNoPicture));
    return;
  }
  SetStatusText(QString::fromUtf8(kStatusRunRecognize));
  StatusBar1->repaint();
  Memo2->clear();
  StartWork(Work::kRecognizing, [this, picture = Image1->Picture()]() mutable {
    WindowPlatform::Reports reports{
        [this] {
          QMetaObject::invokeMethod(
              this, [this] { MarkProgress(); }, Qt::QueuedConnection);
        },
        [this](const QString& line) {
          QMetaObject::invokeMethod(
              this, [this, line] { Memo2->appendPlainText(line); }, Qt::QueuedConnection);
        },
        [this](const SymbolOutline& outline) {
          QMetaObject::invokeMethod(
              this, [this, outline] { Image1->SetOutline(outline); }, Qt::QueuedConnection);
        }};
    try {
      Raster raster = ExportRaster(picture);
      picture = QImage();
      WindowPlatform platform(std::move(raster), cancelRequested_, std::move(reports));
      platform.pool = &searchPool_;
      const std::int32_t result = RunRecognition(platform);
      QMetaObject::invokeMethod(
          this, [this, result] { FinishRecognition(result); }, Qt::QueuedConnection);
    } catch (const std::exception& failure) {
      const QString message = QString::fromLocal8Bit(failure.what());
      QMetaObject::invokeMethod(
          this, [this, message] { FailRecognition(message); }, Qt::QueuedConnection);
    } catch (...) {
      // Nothing may leave the worker: an escaping exception would end the application.
      QMetaObject::invokeMethod(
          this, [this] { FailRecognition(QStringLiteral("unknown failure")); },
          Qt::QueuedConnection);
    }
  });
}

void TForm1::MarkProgress() {
  SetStatusText(StatusText() + '.');
  // Each dot is painted as it comes, even when several arrive between two paints.
  StatusBar1->repaint();
}

void TForm1::FinishRecognition(std::int32_t result) {
  EndWork();
  if (result < 0) {
    SetStatusText(QString::fromUtf8(kStatusPictureError));
  } else if (result == 0) {
    SetStatusText(QString::fromUtf8(kStatusNotRecognized));
  } else {
    SetStatusText(QString::fromUtf8(kStatusRecognized));
  }
  emit workFinished();
}

void TForm1::FailRecognition(const QString& message) {
  // The status keeps "Run recognize" and its dots, as after any run that failed on the way.
  EndWork();
  emit workFinished();
  QMessageBox::critical(this, ProductTitle(), message);
}

void TForm1::CancelRecognition() {
  if (Recognizing()) cancelRequested_ = true;
}

void TForm1::Label1Click() {
  const QString caption = Label1->text();
  if (caption == QLatin1String(kToggleToRussian)) {
    Label1->setText(QString::fromUtf8(kToggleToEnglish));
    Label1->setToolTip(QString::fromUtf8(kHintToEnglish));
    ShowHelpText(RussianHelpText());
  } else if (caption == QLatin1String(kToggleToEnglish)) {
    Label1->setText(QString::fromUtf8(kToggleToRussian));
    Label1->setToolTip(QString::fromUtf8(kHintToRussian));
    ShowHelpText(EnglishHelpText());
  }
}

void TForm1::Label2Click() {
  QDesktopServices::openUrl(MakerWebUrl());
}

void TForm1::File11Click() {
  if (Busy()) return;
  const std::optional<QString> fileName = OpenDialog1.Execute(this);
  if (!fileName) return;
  OpenPicture(*fileName);
}

void TForm1::OpenPicture(const QString& fileName) {
  StartLoading([fileName] { return LoadPictureFile(fileName); });
}

void TForm1::PastePicture() {
  if (const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
      offered != nullptr && HoldsPicture(*offered)) {
    LoadFromMime(*offered);
  }
}

void TForm1::LoadFromMime(const QMimeData& offered) {
  if (const QString file = FirstLocalFile(offered); !file.isEmpty()) {
    OpenPicture(file);
    return;
  }
  StartLoading([bytes = PictureBytes(offered)] { return DecodePicture(bytes); });
}

void TForm1::StartLoading(std::function<LoadedPicture()> load) {
  if (Busy()) return;
  // The old picture goes before the new one is read, so a failed Open leaves no picture.
  Image1->ClearPicture();
  StartWork(Work::kLoading, [this, load = std::move(load)] {
    LoadedPicture loaded;
    try {
      loaded = load();
    } catch (const std::bad_alloc&) {
      loaded = {QImage(), "not enough memory for the picture"};
    } catch (...) {
      // Nothing may leave the worker: an escaping exception would end the application.
      loaded = {QImage(), "cannot decode the picture"};
    }
    QMetaObject::invokeMethod(
        this, [this, loaded] { FinishLoading(loaded); }, Qt::QueuedConnection);
  });
}

void TForm1::FinishLoading(const LoadedPicture& loaded) {
  EndWork();
  if (loaded) Image1->SetPicture(loaded.image);
  // The reason follows the message on the same line, where the user is already looking.
  QString status = QString::fromUtf8(kStatusLoadPicture);
  if (!loaded) status += QStringLiteral(" — ") + QString::fromStdString(loaded.failure);
  SetStatusText(status);
  emit workFinished();
}

void TForm1::About1Click() {
  if (AboutBox != nullptr) AboutBox->exec();
}

void TForm1::Exit1Click() {
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The window goes at once; the worker stops after its current attempt.
  cancelRequested_ = true;
  QMainWindow::closeEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!Busy() && event->mimeData() != nullptr && HoldsPicture(*event->mimeData())) {
    event->acceptProposedAction();
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  if (Busy() || event->mimeData() == nullptr || !HoldsPicture(*event->mimeData())) return;
  event->acceptProposedAction();
  LoadFromMime(*event->mimeData());
}
