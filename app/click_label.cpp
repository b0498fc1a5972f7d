// Clicks count on release inside the label, as they do for buttons.
#include "app/click_label.h"

#include <QMouseEvent>

namespace kelvaro {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace kelvaro
