// The about box: product name, version, purpose, a notice and a link to the maker's web page.
// Enter presses OK and closes it; Escape does nothing.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace kelvaro {
class ClickLabel;
}  // namespace kelvaro

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  void Label2Click();
  // Centred on the screen at every showing.
  void setVisible(bool visible) override;

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  kelvaro::ClickLabel* Label2;
  QLabel* Label3;
  QLabel* Label1;
  QPushButton* OKButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
