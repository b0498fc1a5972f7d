// Building the about box at its fixed layout.
#include "app/about_box.h"

#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/app_icon.h"
#include "app/click_label.h"
#include "app/focus_ring.h"
#include "app/window_style.h"
#include "app/window_texts.h"

using namespace kelvaro;

namespace {

QLabel* MakeLabel(const QString& text, QWidget* parent, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("About"));
  setWindowIcon(ApplicationIcon());
  setFont(SansFont(11));
  setFixedSize(298, 213);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);
  Panel1->setGeometry(8, 8, 281, 161);

  ProgramIcon = MakeLabel(QString(), Panel1, {8, 8, 32, 32});
  ProgramIcon->setPixmap(ApplicationIconPixmap());
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setAlignment(Qt::AlignCenter);

  ProductName = MakeLabel(QString::fromUtf8(kProductName), Panel1, {48, 8, 182, 16});
  ProductName->setFont(SansFont(13, true));
  Version = MakeLabel(QStringLiteral("Version ") + ProductVersion(), Panel1, {51, 32, 62, 13});
  FitToText(Version);
  Copyright = MakeLabel(QStringLiteral("Free to use and to share."), Panel1, {8, 56, 155, 13});
  FitToText(Copyright);

  Comments = MakeLabel(QStringLiteral("Program for recognize PDF 417 Bar codes"), Panel1,
                       {8, 80, 257, 120});
  Comments->setFont(SansFont(16, true));
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label2 = new ClickLabel(MakerWebAddress(), Panel1);
  Label2->setGeometry(160, 128, 88, 13);
  Label2->setToolTip(MakerWebAddress());
  Label2->setFont(SansFont(11, false, true));
  Label2->setCursor(Qt::PointingHandCursor);
  PaintText(Label2, QColor(0, 0, 128));
  FitToText(Label2);

  Label3 = MakeLabel(QStringLiteral("Updates on the web:"), Panel1, {8, 129, 140, 13});
  FitToText(Label3);
  Label1 = MakeLabel(QStringLiteral("No warranty."), Panel1, {8, 144, 81, 13});
  FitToText(Label1);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setGeometry(111, 180, 75, 25);
  OKButton->setDefault(true);
  OKButton->setFocus();
  setTabOrder(OKButton, Label2);
  (new FocusRing(this))->Watch(Label2);

  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(Label2, &ClickLabel::clicked, this, &TAboutBox::Label2Click);
}

void TAboutBox::Label2Click() {
  QDesktopServices::openUrl(MakerWebUrl());
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // The box closes by OK or the title bar only.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::setVisible(bool visible) {
  // Placing the client area rather than the frame gives the same place at every showing: the
  // frame's size is known only once the box has been shown.
  if (visible) {
    const QScreen* shown = screen();
    if (shown != nullptr) {
      setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                      shown->availableGeometry()));
    }
  }
  QDialog::setVisible(visible);
}
