// Building the main window at its fixed layout and its command handlers.
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <cfenv>
#include <exception>

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/click_label.h"
#include "app/picture_loading.h"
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

QFrame* MakePanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setGeometry(geometry);
  return panel;
}

// While a run blocks the window, the pointer says so.
struct WaitCursor {
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(ProductTitle());
  setWindowIcon(ApplicationIcon());
  setFont(SansFont(11));

  MainMenu1 = menuBar();
  File1 = MainMenu1->addMenu(QStringLiteral("File"));
  File11 = File1->addAction(QStringLiteral("Open"));
  About1 = File1->addAction(QStringLiteral("About"));
  N1 = File1->addSeparator();
  Exit1 = File1->addAction(QStringLiteral("Exit"));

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

  Label1 = new ClickLabel(QString::fromUtf8(kToggleToRussian), Panel3);
  Label1->setGeometry(8, 40, 23, 16);
  Label1->setToolTip(QString::fromUtf8(kHintToRussian));
  Label1->setFont(SansFont(13, true, true));
  Label1->setCursor(Qt::PointingHandCursor);
  PaintText(Label1, Qt::red);

  Label2 = new ClickLabel(ShownWebAddress(), Panel3);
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

  // The button comes first; Tab leaves the read-only memos instead of being typed into them.
  Memo1->setTabChangesFocus(true);
  Memo2->setTabChangesFocus(true);
  setTabOrder(Button1, Memo1);
  setTabOrder(Memo1, Memo2);
  Button1->setFocus();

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

QString TForm1::StatusText() const {
  return StatusBar1->currentMessage();
}

void TForm1::SetStatusText(const QString& text) {
  StatusBar1->showMessage(text);
}

void TForm1::FormCreate() {
  // Recognition relies on IEEE default results (infinities, NaNs) rather than traps.
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
  Memo1->appendPlainText(EnglishHelpText());
}

void TForm1::Button1Click() {
  if (!Image1->HasPicture()) {
    SetStatusText(QString::fromUtf8(kStatusNoPicture));
    return;
  }
  SetStatusText(QString::fromUtf8(kStatusRunRecognize));
  StatusBar1->repaint();
  Memo2->clear();
  std::int32_t result = 0;
  try {
    WaitCursor waiting;
    WindowPlatform platform(Image1->Picture(), *StatusBar1, *Memo2);
    result = RunRecognition(platform);
  } catch (const std::exception& failure) {
    // Qt events must not carry exceptions; report it and keep the window running.
    QMessageBox::critical(this, ProductTitle(), QString::fromLocal8Bit(failure.what()));
    return;
  }
  if (result < 0) {
    SetStatusText(QString::fromUtf8(kStatusPictureError));
  } else if (result == 0) {
    SetStatusText(QString::fromUtf8(kStatusNotRecognized));
  } else {
    SetStatusText(QString::fromUtf8(kStatusRecognized));
  }
}

void TForm1::Label1Click() {
  const QString caption = Label1->text();
  if (caption == QLatin1String(kToggleToRussian)) {
    Label1->setText(QString::fromUtf8(kToggleToEnglish));
    Label1->setToolTip(QString::fromUtf8(kHintToEnglish));
    Memo1->clear();
    Memo1->appendPlainText(RussianHelpText());
  } else if (caption == QLatin1String(kToggleToEnglish)) {
    Label1->setText(QString::fromUtf8(kToggleToRussian));
    Label1->setToolTip(QString::fromUtf8(kHintToRussian));
    Memo1->clear();
    Memo1->appendPlainText(EnglishHelpText());
  }
}

void TForm1::Label2Click() {
  QDesktopServices::openUrl(MakerWebUrl());
}

void TForm1::File11Click() {
  const std::optional<QString> fileName = OpenDialog1.Execute(this);
  if (!fileName) return;
  OpenPicture(*fileName);
}

void TForm1::OpenPicture(const QString& fileName) {
  // The old picture goes before the new file is read, so a failed Open leaves no picture.
  Image1->ClearPicture();
  const LoadedPicture loaded = LoadPictureFile(fileName);
  if (loaded) Image1->SetPicture(loaded.image);
  SetStatusText(QString::fromUtf8(kStatusLoadPicture));
}

void TForm1::About1Click() {
  if (AboutBox != nullptr) AboutBox->exec();
}

void TForm1::Exit1Click() {
  close();
}
