// A label that reports a click of the left mouse button, for the language toggle and the link
// labels of both windows.
#pragma once

#include <QLabel>

namespace kelvaro {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kelvaro
