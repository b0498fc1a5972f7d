// How soon the window answers a stop during a run on a 49-megapixel picture of fake rows, which
// keeps the attempts, the census and the search busy without reading: from Escape to "Recognition
// stopped" on the status line, and from closing the window to the end of its worker. On the
// offscreen platform; run on one processor (taskset -c 0) to see what a loaded machine gives.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <chrono>
#include <memory>

#include "app/main_window.h"
#include "app/picture_loading.h"
#include "app/stretched_image.h"
#include "tests/support/fake_rows.h"

namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "kelvaro-bench";
  static char* argv[] = {name, nullptr};
  static const std::unique_ptr<QApplication> application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *application;
}

const QImage& FortyNineMegapixels() {
  static const QImage picture = [] {
    kelvaro::testing::FakeRowsLayout layout;
    layout.width = 7000;
    layout.height = 7000;
    return kelvaro::ImageFromPicture(kelvaro::testing::FakeRowsPicture(layout));
  }();
  return picture;
}

// Handles the window's events for `milliseconds`, or until `done` holds; false on time out.
template <typename Done>
bool Spin(qint64 milliseconds, Done done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// A window showing the picture, its run begun `delay` milliseconds ago; null when the run ended
// before that.
std::unique_ptr<TForm1> RunningFor(std::int64_t delay) {
  auto form = std::make_unique<TForm1>();
  form->show();
  form->Image1->SetPicture(FortyNineMegapixels());
  form->Button1Click();
  Spin(delay, [] { return false; });
  if (!form->Recognizing()) return nullptr;
  return form;
}

// Times `stop` (what the user does) until `ended` holds, on a run begun state.range(0)
// milliseconds before, which lands in the threshold attempts, the census or the extended search.
template <typename Stop, typename Ended>
void MeasureStop(benchmark::State& state, Stop stop, Ended ended) {
  Application();
  double worst = 0.0;
  for (auto _ : state) {
    const std::unique_ptr<TForm1> form = RunningFor(state.range(0));
    if (!form) {
      state.SkipWithError("the run ended before it could be stopped");
      break;
    }
    QElapsedTimer timer;
    timer.start();
    stop(*form);
    const bool done = ended(*form);
    const double latency = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!done) {
      state.SkipWithError("the run did not end as stopped");
      break;
    }
    worst = std::max(worst, latency);
    state.SetIterationTime(latency);
  }
  state.counters["worst_ms"] = worst * 1000.0;
}

// Escape, until the status line says so.
void BM_WindowEscape(benchmark::State& state) {
  MeasureStop(
      state, [](TForm1& form) { form.CancelRecognition(); },
      [](TForm1& form) {
        return Spin(60000, [&form] { return !form.Busy(); }) &&
               form.StatusText() == QStringLiteral("Recognition stopped");
      });
}
BENCHMARK(BM_WindowEscape)
    ->Arg(20)
    ->Arg(600)
    ->Arg(3000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Closing the window, until its worker has ended, after which the process ends.
void BM_WindowClose(benchmark::State& state) {
  MeasureStop(
      state, [](TForm1& form) { form.close(); },
      [](TForm1& form) { return form.WorkerEnds(std::chrono::minutes(1)); });
}
BENCHMARK(BM_WindowClose)
    ->Arg(20)
    ->Arg(600)
    ->Arg(3000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
