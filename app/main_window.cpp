// Building the main window at its fixed layout and its command handlers. Loading and recognition
// run on one worker thread at a time; their news comes back as queued calls on the GUI thread.
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cfenv>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/click_label.h"
#include "app/content_text.h"
#include "app/focus_ring.h"
#include "app/stretched_image.h"
#include "app/window_read.h"
#include "app/window_style.h"
#include "app/window_texts.h"

using namespace kelvaro;

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 546;
constexpr int kScreenLeft = 192;
constexpr int kScreenTop = 114;
// How long a notice stands on the status line before the work's own status comes back.
constexpr int kNoticeMilliseconds = 3000;

// Clipboard and drop formats the loader reads from their own bytes, best first.
constexpr const char* kPictureMimeTypes[] = {"image/png", "image/bmp", "image/jpeg", "image/gif"};

QFrame* MakePanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setGeometry(geometry);
  return panel;
}

QStringList LocalFiles(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

// A picture file by its name, as the Open dialog's filter chooses them: the decision is made
// before the file is read, so that a dropped document never replaces the picture shown.
bool IsPictureFileName(const QString& fileName) {
  const QFileInfo file(fileName);
  if (file.isDir()) return false;
  static const QStringList kSuffixes{"jpg", "jpeg", "bmp", "gif", "png"};
  return kSuffixes.contains(file.suffix(), Qt::CaseInsensitive);
}

QString FirstPictureFile(const QMimeData& data) {
  for (const QString& file : LocalFiles(data)) {
    if (IsPictureFileName(file)) return file;
  }
  return {};
}

bool HoldsPictureData(const QMimeData& data) {
  if (data.hasImage()) return true;
  for (const char* type : kPictureMimeTypes) {
    if (data.hasFormat(QLatin1String(type))) return true;
  }
  return false;
}

// A drop is taken as a copy, or as a link, never as a move: a source told that its file moved
// may delete it.
bool ChooseCopyAction(QDropEvent& event) {
  if (event.possibleActions() & Qt::CopyAction) {
    event.setDropAction(Qt::CopyAction);
  } else if (event.possibleActions() & Qt::LinkAction) {
    event.setDropAction(Qt::LinkAction);
  } else {
    return false;
  }
  return true;
}

QString PictureTip(const QString& name, const QSize& size, qint64 bytes) {
  QString tip = QString::fromUtf8(kPictureTip).arg(name).arg(size.width()).arg(size.height());
  if (bytes >= 0) tip += QString::fromUtf8(kPictureTipBytes).arg(bytes);
  return tip;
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

// The pool has a thread for each processor the process may run on, not for each one the machine
// has: where the process is held to fewer, more threads would crowd out the window's own.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      searchPool_(static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()))) {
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
  Memo2->setContextMenuPolicy(Qt::CustomContextMenu);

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
  // The button is ringed too: as the default button its style draws it alike with and without
  // the focus.
  for (QWidget* plain : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Label1),
                         static_cast<QWidget*>(Label2), static_cast<QWidget*>(Memo1),
                         static_cast<QWidget*>(Memo2)}) {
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

  CopyText1 = new QAction(QString::fromUtf8(kCopyAsTextCaption), this);
  CopyText1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  CopyText1->setShortcutContext(Qt::WindowShortcut);
  addAction(CopyText1);
  SaveContent1 = new QAction(QString::fromUtf8(kSaveContentCaption), this);
  CopyText1->setEnabled(false);
  SaveContent1->setEnabled(false);
  connect(CopyText1, &QAction::triggered, this, &TForm1::CopyContentAsText);
  connect(SaveContent1, &QAction::triggered, this, &TForm1::SaveContent);
  connect(Memo2, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    const std::unique_ptr<QMenu> menu(MakeResultMenu(position));
    menu->exec(Memo2->viewport()->mapToGlobal(position));
  });

  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  noticeTimer_->setInterval(kNoticeMilliseconds);
  connect(noticeTimer_, &QTimer::timeout, this, [this] {
    if (Busy()) SetStatusText(workStatus_);
  });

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

void TForm1::ShowNotice(const QString& text) {
  SetStatusText(text);
  if (Busy()) noticeTimer_->start();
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
  // Disabled, the button would hand its focus on to the language toggle, which Return or Space
  // would then work; the focus waits on the client area instead, where those keys do nothing.
  if (buttonHadFocus_) ClientArea->setFocus(Qt::OtherFocusReason);
  Button1->setEnabled(false);
  File11->setEnabled(false);
  focusWhileBusy_ = focusWidget();  // where the disabled button's focus went
  QGuiApplication::setOverrideCursor(work == Work::kLoading ? Qt::WaitCursor : Qt::BusyCursor);
  workerRunning_ = true;
  worker_ = std::thread([this, job = std::move(job)] {
  // The worker computes under the same IEEE defaults as the GUI thread.
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    job();
    workerRunning_ = false;
  });
}

bool TForm1::WorkerEnds(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (workerRunning_) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void TForm1::EndWork() {
  work_ = Work::kNone;
  noticeTimer_->stop();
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
  workStatus_ = QString::fromUtf8(kStatusRunRecognize);
  SetStatusText(workStatus_);
  StatusBar1->repaint();
  ClearResults();
  StartWork(Work::kRecognizing, [this, picture = Image1->Picture()] {
    const auto attemptEnded = [this] {
      QMetaObject::invokeMethod(
          this, [this] { MarkProgress(); }, Qt::QueuedConnection);
    };
    try {
      std::vector<ReadResult> results =
          ReadShownPicture(picture, cancelRequested_, &searchPool_, attemptEnded);
      QMetaObject::invokeMethod(
          this, [this, results = std::move(results)] { FinishRecognition(results); },
          Qt::QueuedConnection);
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
  workStatus_ += '.';
  if (noticeTimer_->isActive()) return;
  SetStatusText(workStatus_);
  // Each dot is painted as it comes, even when several arrive between two paints.
  StatusBar1->repaint();
}

void TForm1::FinishRecognition(const std::vector<ReadResult>& results) {
  EndWork();
  const ReadStatus status = results.empty() ? ReadStatus::kNotFound : results.front().status;
  if (status == ReadStatus::kRead) {
    results_ = results;
    for (const QString& line : ResultBoxLines(results_)) Memo2->appendPlainText(line);
    std::vector<SymbolOutline> outlines;
    for (const ReadResult& result : results_) outlines.push_back(OutlineOf(result));
    Image1->SetOutlines(std::move(outlines));
    CopyText1->setEnabled(true);
    SaveContent1->setEnabled(true);
    SetStatusText(QString::fromUtf8(kStatusRecognized));
  } else if (status == ReadStatus::kPictureError) {
    SetStatusText(QString::fromUtf8(kStatusPictureError));
  } else if (status == ReadStatus::kNotFound) {
    SetStatusText(QString::fromUtf8(kStatusNotRecognized));
  } else {
    // Cancelled, or any other end before the search was through: nothing says there is no symbol.
    SetStatusText(QString::fromUtf8(kStatusStopped));
  }
  emit workFinished();
}

void TForm1::ClearResults() {
  Memo2->clear();
  Image1->ClearOutlines();
  results_.clear();
  CopyText1->setEnabled(false);
  SaveContent1->setEnabled(false);
}

void TForm1::CopyContentAsText() {
  if (results_.empty()) return;
  QGuiApplication::clipboard()->setText(ContentText(results_));
}

void TForm1::SaveContent() {
  if (results_.empty()) return;
  const QFileInfo picture(pictureFile_);
  const QString suggested = pictureFile_.isEmpty()
                                ? QStringLiteral("content.bin")
                                : picture.dir().filePath(picture.completeBaseName() + ".bin");
  const std::optional<QString> fileName = SaveDialog1.Execute(this, suggested);
  if (!fileName) return;
  const QByteArray bytes = ContentBytes(results_);
  QSaveFile file(*fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    SetStatusText(QString::fromUtf8(kStatusContentNotSaved).arg(file.errorString()));
    return;
  }
  SetStatusText(QString::fromUtf8(kStatusContentSaved).arg(QFileInfo(*fileName).fileName()));
}

QMenu* TForm1::MakeResultMenu(const QPoint& position) {
  QMenu* menu = Memo2->createStandardContextMenu(position);
  menu->addSeparator();
  menu->addAction(CopyText1);
  menu->addAction(SaveContent1);
  return menu;
}

void TForm1::FailRecognition(const QString& message) {
  // The status keeps "Run recognize" and its dots, as after any run that failed on the way.
  EndWork();
  SetStatusText(workStatus_);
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
  if (Busy()) return;
  pictureFile_ = fileName;
  StartLoading(QFileInfo(fileName).fileName(), [fileName] {
    Loaded loaded{LoadPictureFile(fileName), -1};
    if (loaded.picture) loaded.bytes = QFileInfo(fileName).size();
    return loaded;
  });
}

void TForm1::PastePicture() {
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
  if (offered == nullptr) return;
  QString refusal;
  if (CanOpen(*offered, refusal)) {
    LoadFromMime(*offered);
  } else if (!refusal.isEmpty()) {
    ShowNotice(refusal);
  }
}

bool TForm1::CanOpen(const QMimeData& offered, QString& refusal) const {
  if (FirstPictureFile(offered).isEmpty() && !HoldsPictureData(offered)) {
    if (const QStringList files = LocalFiles(offered); !files.isEmpty()) {
      refusal = QString::fromUtf8(kStatusNotAPictureFile).arg(QFileInfo(files.front()).fileName());
    }
    return false;
  }
  // Taken later, a picture would replace whatever the user has looked at meanwhile.
  if (Busy()) {
    refusal = QString::fromUtf8(Recognizing() ? kStatusBusyRecognizing : kStatusBusyLoading);
    return false;
  }
  return true;
}

void TForm1::LoadFromMime(const QMimeData& offered) {
  if (const QString file = FirstPictureFile(offered); !file.isEmpty()) {
    OpenPicture(file);
    return;
  }
  pictureFile_.clear();
  StartLoading(QString::fromUtf8(kPastedPictureName), [bytes = PictureBytes(offered)] {
    return Loaded{DecodePicture(bytes), -1};
  });
}

void TForm1::StartLoading(const QString& name, std::function<Loaded()> load) {
  if (Busy()) return;
  // The old picture goes before the new one is read, so a failed Open leaves no picture, and
  // nothing read from it stays beside another.
  Image1->ClearPicture();
  Image1->setToolTip(QString());
  ClearResults();
  workStatus_ = QString::fromUtf8(kStatusLoading).arg(name);
  SetStatusText(workStatus_);
  StartWork(Work::kLoading, [this, name, load = std::move(load)] {
    Loaded loaded;
    try {
      loaded = load();
    } catch (const std::bad_alloc&) {
      loaded = {{QImage(), "not enough memory for the picture"}, -1};
    } catch (...) {
      // Nothing may leave the worker: an escaping exception would end the application.
      loaded = {{QImage(), "cannot decode the picture"}, -1};
    }
    QMetaObject::invokeMethod(
        this, [this, name, loaded] { FinishLoading(name, loaded); }, Qt::QueuedConnection);
  });
}

void TForm1::FinishLoading(const QString& name, const Loaded& loaded) {
  EndWork();
  if (loaded.picture) {
    Image1->SetPicture(loaded.picture.image);
    Image1->setToolTip(PictureTip(name, loaded.picture.image.size(), loaded.bytes));
  }
  // The reason follows the message on the same line, where the user is already looking.
  QString status = QString::fromUtf8(kStatusLoadPicture);
  if (!loaded.picture)
    status += QStringLiteral(" — ") + QString::fromStdString(loaded.picture.failure);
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

bool TForm1::TakeDrop(QDropEvent* event, bool tellWhy) {
  QString refusal;
  if (event->mimeData() == nullptr || !CanOpen(*event->mimeData(), refusal) ||
      !ChooseCopyAction(*event)) {
    if (tellWhy && !refusal.isEmpty()) ShowNotice(refusal);
    event->ignore();
    return false;
  }
  event->accept();
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  TakeDrop(event, true);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  TakeDrop(event, false);
}

void TForm1::dropEvent(QDropEvent* event) {
  if (TakeDrop(event, true)) LoadFromMime(*event->mimeData());
}
