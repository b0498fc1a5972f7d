// The run table: the one view the locator and the reader have of the binarized raster, a row or
// segment read pixel by pixel into alternating dark and light runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "recognizer/image/run_source.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

inline constexpr std::int32_t kRunPixelAdded = 0;
inline constexpr std::int32_t kRunTableStarted = 1;
inline constexpr std::int32_t kRunTableFull = 2;
inline constexpr std::int32_t kRunPixelNegative = 3;
inline constexpr std::int32_t kRunPixelBeyond = 4;

inline constexpr std::int32_t kMaxRuns = 1280;

// The runs of the row or segment sampled last, in sampling order.
struct RunTable {
  std::array<std::int32_t, kMaxRuns> runLengths{};
  std::array<std::uint8_t, kMaxRuns> runDark{};  // 1 dark, 0 light
  std::int32_t runCount = 0;
};

// What sampling works with: the two-level picture read, the table it fills, and the stop polled
// in the long walks.
struct RunReader {
  RunSource source;
  RunTable& runs;
  StopMeter& stop;
};

// Fills the run table pixel by pixel, keeping the current run in registers; it leaves the runs
// that AppendRunPixel with indices 0, 1, 2, … would leave.
class RunTableBuilder {
 public:
  RunTableBuilder(RunTable& table, std::uint8_t firstDark) : table_(table), dark_(firstDark) {}

  // False when the pixel started the table's last run: the caller stops sampling.
  bool Add(std::uint8_t dark) {
    if (dark == dark_) {
      ++length_;
      return true;
    }
    table_.runDark[count_] = dark_;
    table_.runLengths[count_] = length_;
    ++count_;
    dark_ = dark;
    length_ = 1;
    return count_ + 1 < static_cast<std::size_t>(kMaxRuns);
  }

  // The colour of the run in progress, and `pixels` more of it.
  std::uint8_t Dark() const { return dark_; }
  void Extend(std::int32_t pixels) { length_ += pixels; }

  // Stores the run in progress and the run count.
  void Finish() {
    table_.runDark[count_] = dark_;
    table_.runLengths[count_] = length_;
    table_.runCount = static_cast<std::int32_t>(count_ + 1);
  }

 private:
  RunTable& table_;
  std::size_t count_ = 0;
  std::uint8_t dark_;
  std::int32_t length_ = 1;
};

// Adds pixel (x, y) of the picture to the run table; `index` 0 starts a new table. Returns one of
// the statuses above; at 2 or more the caller stops sampling. Outside pixels change nothing.
std::int32_t AppendRunPixel(const RunReader& reader, std::int32_t index, std::int32_t x,
                            std::int32_t y);

// Reads row y from left to right into the run table, up to the table's 1280 runs.
void ScanRowRuns(const RunReader& reader, std::int32_t y);

}  // namespace kelvaro
