// The main window: the picture, the Recognize button, the result memo, the help text with its
// language toggle, the link label, the status line and the File menu with Open, About and Exit.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "app/open_dialog.h"
#include "app/picture_loading.h"
#include "kelvaro/work_pool.h"

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace kelvaro {
class ClickLabel;
class FocusRing;
class StretchedImage;
}  // namespace kelvaro

class TAboutBox;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  // Cancels a run and waits for the worker, at most the rest of one attempt or one load.
  ~TForm1() override;

  // The Open command's work after the dialog: also used for a picture named on the command line
  // or dropped on the window. The picture is read off the GUI thread; `workFinished` follows.
  void OpenPicture(const QString& fileName);
  // A picture from the clipboard (or a file named there), as if opened.
  void PastePicture();
  QString StatusText() const;
  // A load or a recognition is under way; Open and Recognize wait for it to end.
  bool Busy() const { return work_ != Work::kNone; }
  bool Recognizing() const { return work_ == Work::kRecognizing; }
  // Asks a running recognition to stop after its current attempt.
  void CancelRecognition();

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
  kelvaro::FocusRing* FocusRing1;

 signals:
  // A load or a recognition has ended and its outcome is shown.
  void workFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  enum class Work { kNone, kLoading, kRecognizing };

  void SetStatusText(const QString& text);
  void ShowHelpText(const QString& text);
  void LoadFromMime(const QMimeData& offered);
  void StartLoading(std::function<kelvaro::LoadedPicture()> load);
  void FinishLoading(const kelvaro::LoadedPicture& loaded);
  void MarkProgress();
  void FinishRecognition(std::int32_t result);
  void FailRecognition(const QString& message);
  // Runs `job` on the worker thread; the previous job has already reported its end.
  void StartWork(Work work, std::function<void()> job);
  void EndWork();

  Work work_ = Work::kNone;
  bool buttonHadFocus_ = false;
  QPointer<QWidget> focusWhileBusy_;
  std::atomic<bool> cancelRequested_{false};
  // The threads a recognition's extended search runs its attempts ahead on; what it reports,
  // and in what order, stays as on the worker alone.
  kelvaro::WorkPool searchPool_;
  std::thread worker_;
};
