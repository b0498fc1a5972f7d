// The ring is a transparent sibling laid over the focused widget's edge, so that the widget
// itself needs no frame and keeps its layout.
#include "app/focus_ring.h"

#include <QApplication>
#include <QPainter>

namespace kelvaro {

namespace {
constexpr int kOutside = 2;  // pixels the ring reaches beyond the widget on each side
}

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* focused) { Follow(focused); });
}

void FocusRing::Watch(QWidget* target) {
  targets_ << target;
  if (target->hasFocus()) Follow(target);
}

void FocusRing::Follow(QWidget* focused) {
  if (focused == nullptr || !targets_.contains(focused) || focused->parentWidget() == nullptr) {
    around_ = nullptr;
    hide();
    return;
  }
  around_ = focused;
  if (parentWidget() != focused->parentWidget()) setParent(focused->parentWidget());
  setGeometry(focused->geometry().adjusted(-kOutside, -kOutside, kOutside, kOutside));
  raise();
  show();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Highlight), kOutside));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace kelvaro
