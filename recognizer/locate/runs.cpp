// Appending pixels to the run table and reading whole rows into it.
#include "recognizer/locate/runs.h"

#include "recognizer/locate/run_blocks.h"

namespace kelvaro {

std::int32_t AppendRunPixel(const RunReader& reader, std::int32_t index, std::int32_t x,
                            std::int32_t y) {
  const RunSource& source = reader.source;
  RunTable& table = reader.runs;
  if (x < 0 || y < 0) return kRunPixelNegative;
  if (y >= source.height || x >= source.width) return kRunPixelBeyond;
  const std::uint8_t dark =
      source.grey != nullptr ? source.DarkAt<true>(x, y) : source.DarkAt<false>(x, y);
  if (index == 0) {
    table.runLengths[0] = 1;
    table.runDark[0] = dark;
    table.runCount = 1;
    return kRunTableStarted;
  }
  // A continuation with no table yet simply opens the first run.
  if (table.runCount > 0) {
    const auto last = static_cast<std::size_t>(table.runCount - 1);
    if (table.runDark[last] == dark) {
      ++table.runLengths[last];
      return kRunPixelAdded;
    }
  }
  // A caller that ignored the full status gets it again instead of a write past the table.
  if (table.runCount >= kMaxRuns) return kRunTableFull;
  const auto next = static_cast<std::size_t>(table.runCount < 0 ? 0 : table.runCount);
  table.runDark[next] = dark;
  table.runLengths[next] = 1;
  table.runCount = static_cast<std::int32_t>(next) + 1;
  return table.runCount >= kMaxRuns ? kRunTableFull : kRunPixelAdded;
}

namespace {

template <bool kGrey>
void ScanSourceRow(const RunReader& reader, std::int32_t y) {
  const RunSource& source = reader.source;
  constexpr std::ptrdiff_t kStep = kGrey ? 1 : 3;
  const std::uint8_t* p = source.Row<kGrey>(y);
  const std::uint8_t* const end = p + static_cast<std::ptrdiff_t>(source.width) * kStep;
  const std::uint8_t lightAbove = source.lightAbove;
  const auto dark = [lightAbove](const std::uint8_t* pixel) -> std::uint8_t {
    return *pixel > lightAbove ? 0 : 1;
  };
  RunTableBuilder runs(reader.runs, dark(p));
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
    reader.stop.Add((p - from) / kStep);
  }
  runs.Finish();
}

}  // namespace

// The same runs as AppendRunPixel for x = 0, 1, … would give, walked directly along the row's
// bytes: every scan row of every pass goes through here.
void ScanRowRuns(const RunReader& reader, std::int32_t y) {
  reader.runs.runCount = 0;
  const RunSource& source = reader.source;
  if (y < 0 || y >= source.height || source.width <= 0) return;
  if (source.grey != nullptr) {
    ScanSourceRow<true>(reader, y);
  } else {
    ScanSourceRow<false>(reader, y);
  }
}

}  // namespace kelvaro
