// The main window: the picture, the Recognize button, the result memo, the help text with its
// language toggle, the link label, the status line and the File menu with Open, About and Exit.
#pragma once

#include <QMainWindow>
#include <QString>

#include "app/open_dialog.h"

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace kelvaro {
class ClickLabel;
class StretchedImage;
}  // namespace kelvaro

class TAboutBox;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  // The Open command's work after the dialog: also used for a picture named on the command line.
  void OpenPicture(const QString& fileName);
  QString StatusText() const;

  void FormCreate();
  void Button1Click();
  void Label1Click();
  void Label2Click();
  void File11Click();
  void About1Click();
  void Exit1Click();

  // Shown by About; created by the application after this window.
  TAboutBox* AboutBox = nullptr;

  QWidget* ClientArea;
  QStatusBar* StatusBar1;
  QFrame* Panel1;
  QPlainTextEdit* Memo2;
  QFrame* Panel2;
  kelvaro::StretchedImage* Image1;
  QFrame* Panel3;
  QPushButton* Button1;
  kelvaro::ClickLabel* Label1;
  kelvaro::ClickLabel* Label2;
  QPlainTextEdit* Memo1;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* File11;
  QAction* About1;
  QAction* N1;
  QAction* Exit1;
  kelvaro::OpenDialog OpenDialog1;

 private:
  void SetStatusText(const QString& text);
};
