// Clicks count on release inside the label, as they do for buttons. The label claims its keys
// before the window's shortcuts see them, so Return on it is not the Recognize button's.
#include "app/click_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelvaro {

namespace {

bool IsPressKey(const QKeyEvent& key) {
  if (key.modifiers() & ~Qt::KeypadModifier) return false;
  return key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // A click works the label without taking the keyboard focus from where the user left it.
  setFocusPolicy(Qt::TabFocus);
}

bool ClickLabel::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && IsPressKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QLabel::event(event);
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
  if (IsPressKey(*event) && !event->isAutoRepeat()) {
    event->accept();
    emit clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace kelvaro
