// A label that acts as a small button, for the language toggle and the link labels of both
// windows: a left click, or Space or Return while it has the keyboard focus, reports a click.
#pragma once

#include <QLabel>

namespace kelvaro {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kelvaro
