// The main window: the picture, the Recognize button, the result memo, the help text with its
// language toggle, the link label, the status line and the File menu with Open, About and Exit.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/open_dialog.h"
#include "app/picture_loading.h"
#include "app/save_dialog.h"
#include "kelvaro/read_result.h"
#include "kelvaro/work_pool.h"

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;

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
  // Asks a running recognition to stop; it ends as "Recognition stopped".
  void CancelRecognition();
  // Waits at most `limit` for the worker's job to end; true when none is left running.
  bool WorkerEnds(std::chrono::milliseconds limit) const;

  // What the last recognition read, until the picture changes or the next Recognize.
  const std::vector<kelvaro::ReadResult>& Results() const { return results_; }
  // The decoded content as text on the clipboard, without the result box's legend and markers.
  void CopyContentAsText();
  // The content's bytes, exactly as encoded, into a file the save dialog names.
  void SaveContent();
  // The result box's context menu at `position` (in its viewport): its own commands, then Copy
  // as text and Save content. The caller owns it.
  QMenu* MakeResultMenu(const QPoint& position);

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
  QAction* CopyText1;
  QAction* SaveContent1;
  kelvaro::OpenDialog OpenDialog1;
  kelvaro::SaveDialog SaveDialog1;
  kelvaro::FocusRing* FocusRing1;

 signals:
  // A load or a recognition has ended and its outcome is shown.
  void workFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  enum class Work { kNone, kLoading, kRecognizing };

  // A picture as read for the window, with its file's size in bytes (-1 when there is no file).
  struct Loaded {
    kelvaro::LoadedPicture picture;
    qint64 bytes = -1;
  };

  void SetStatusText(const QString& text);
  // A word about a drop or paste not taken: while work goes on, its own status returns after it.
  void ShowNotice(const QString& text);
  void ShowHelpText(const QString& text);
  // True when `offered` can open a picture now; otherwise `refusal` says why, or stays empty
  // when the offer holds neither a picture nor a file.
  bool CanOpen(const QMimeData& offered, QString& refusal) const;
  // Takes a drop offered by `event` when it can open a picture, as a copy; says why otherwise.
  bool TakeDrop(QDropEvent* event, bool tellWhy);
  void LoadFromMime(const QMimeData& offered);
  // `name` is what the status line and the picture's tooltip call the picture.
  void StartLoading(const QString& name, std::function<Loaded()> load);
  void FinishLoading(const QString& name, const Loaded& loaded);
  void ClearResults();
  void MarkProgress();
  void FinishRecognition(const std::vector<kelvaro::ReadResult>& results);
  void FailRecognition(const QString& message);
  // Runs `job` on the worker thread; the previous job has already reported its end.
  void StartWork(Work work, std::function<void()> job);
  void EndWork();

  Work work_ = Work::kNone;
  // The status of the work under way ("Run recognize" and its dots), kept apart from the line so
  // that a notice shown meanwhile does not end up in it.
  QString workStatus_;
  QTimer* noticeTimer_;
  std::vector<kelvaro::ReadResult> results_;
  QString pictureFile_;  // the shown picture's file; empty for one pasted or dropped as data
  bool buttonHadFocus_ = false;
  QPointer<QWidget> focusWhileBusy_;
  std::atomic<bool> cancelRequested_{false};
  // The threads a recognition's extended search runs its attempts ahead on; what it reports,
  // and in what order, stays as on the worker alone.
  kelvaro::WorkPool searchPool_;
  std::atomic<bool> workerRunning_{false};
  std::thread worker_;
};
