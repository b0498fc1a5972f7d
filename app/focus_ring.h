// A frame drawn round whichever of its watched widgets has the keyboard focus, for widgets whose
// style shows no focus of their own (read-only text boxes, the toggle and link labels).
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace kelvaro {

class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* window);

  void Watch(QWidget* target);
  // The widget the ring is drawn round, or null while none of the watched ones has the focus.
  QWidget* Around() const { return isVisible() ? around_.data() : nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Follow(QWidget* focused);

  QList<QPointer<QWidget>> targets_;
  QPointer<QWidget> around_;
};

}  // namespace kelvaro
