// Appending pixels to the run table and reading whole rows into it.
#include "recognizer/locate/runs.h"

#include "recognizer/locate/run_blocks.h"

namespace kelvaro {

std::int32_t AppendRunPixel(PDF417& object, std::int32_t index, std::int32_t x, std::int32_t y) {
  const RunSource source = RunSourceOf(object);
  if (x < 0 || y < 0) return kRunPixelNegative;
  if (y >= source.height || x >= source.width) return kRunPixelBeyond;
  const std::uint8_t dark =
      source.grey != nullptr ? source.DarkAt<true>(x, y) : source.DarkAt<false>(x, y);
  if (index == 0) {
    object.runLengths[0] = 1;
    object.runDark[0] = dark;
    object.runCount = 1;
    return kRunTableStarted;
  }
  // A continuation with no table yet simply opens the first run.
  if (object.runCount > 0) {
    const auto last = static_cast<std::size_t>(object.runCount - 1);
    if (object.runDark[last] == dark) {
      ++object.runLengths[last];
      return kRunPixelAdded;
    }
  }
  // A caller that ignored the full status gets it again instead of a write past the table.
  if (object.runCount >= kMaxRuns) return kRunTableFull;
  const auto next = static_cast<std::size_t>(object.runCount < 0 ? 0 : object.runCount);
  object.runDark[next] = dark;
  object.runLengths[next] = 1;
  object.runCount = static_cast<std::int32_t>(next) + 1;
  return object.runCount >= kMaxRuns ? kRunTableFull : kRunPixelAdded;
}

namespace {

template <bool kGrey>
void ScanSourceRow(PDF417& object, const RunSource& source, std::int32_t y) {
  constexpr std::ptrdiff_t kStep = kGrey ? 1 : 3;
  const std::uint8_t* p = source.Row<kGrey>(y);
  const std::uint8_t* const end = p + static_cast<std::ptrdiff_t>(source.width) * kStep;
  const std::uint8_t lightAbove = source.lightAbove;
  const auto dark = [lightAbove](const std::uint8_t* pixel) -> std::uint8_t {
    return *pixel > lightAbove ? 0 : 1;
  };
  RunTableBuilder runs(object, dark(p));
  p += kStep;
  // In pieces between the stop's polls: a row may be millions of pixels long.
  constexpr std::ptrdiff_t kPiece = StopMeter::kPollWork;
#ifdef KELVARO_RUN_BLOCKS
  const bool useAvx2 = __builtin_cpu_supports("avx2");
#endif
  bool open = true;
  while (open && p != end) {
    const std::uint8_t* const from = p;
    const std::uint8_t* const pieceEnd = end - p > kPiece * kStep ? p + kPiece * kStep : end;
#ifdef KELVARO_RUN_BLOCKS
    if (useAvx2) {
      p += kStep *
           run_blocks::TakeBlocks<kGrey, true>(runs, p, (pieceEnd - p) / kStep, lightAbove, open);
    }
#endif
    if (open) {
      for (; p != pieceEnd && (open = runs.Add(dark(p))); p += kStep) {
      }
    }
    object.stop.Add((p - from) / kStep);
  }
  runs.Finish();
}

}  // namespace

// The same runs as AppendRunPixel for x = 0, 1, … would give, walked directly along the row's
// bytes: every scan row of every pass goes through here.
void ScanRowRuns(PDF417& object, std::int32_t y) {
  object.runCount = 0;
  const RunSource source = RunSourceOf(object);
  if (y < 0 || y >= source.height || source.width <= 0) return;
  if (source.grey != nullptr) {
    ScanSourceRow<true>(object, source, y);
  } else {
    ScanSourceRow<false>(object, source, y);
  }
}

}  // namespace kelvaro
