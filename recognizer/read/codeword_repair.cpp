// Repair of unread data cells: every one-pixel shift of an inner element boundary in the widths
// saved for the cell's column on its row's scan lines votes for the codeword it classifies as.
#include "recognizer/read/codeword_repair.h"

#include <algorithm>
#include <array>

#include "recognizer/read/classify_codeword.h"

namespace kelvaro {

namespace {

constexpr std::int32_t kMaxCandidates = 1000;

struct CandidateList {
  std::array<std::int32_t, kMaxCandidates> values{};
  std::int32_t count = 0;

  void Append(std::int32_t value) {
    if (count < kMaxCandidates) values[static_cast<std::size_t>(count++)] = value;
  }
};

// Appends the codewords (0 excluded) of the fourteen one-pixel variants of `widths`.
void AddShiftVotes(std::array<std::int32_t, kCodewordElements>& widths, std::int32_t clusterNumber,
                   CandidateList& list) {
  for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
    for (const bool forward : {true, false}) {
      std::int32_t& giver = forward ? widths[i] : widths[i + 1];
      std::int32_t& taker = forward ? widths[i + 1] : widths[i];
      if (giver < 2) continue;
      --giver;
      ++taker;
      const std::int32_t value = ClassifyCodeword(clusterNumber, widths);
      if (value > 0) list.Append(value);
      ++giver;
      --taker;
    }
  }
}

}  // namespace

std::int32_t MostFrequentCandidate(std::span<const std::int32_t> candidates) {
  const auto isCodeword = [](std::int32_t v) { return v >= 0 && v < kCodewordValueCount; };
  std::array<std::int32_t, kCodewordValueCount> frequency{};
  std::int32_t highest = 0;
  for (const std::int32_t value : candidates) {
    if (isCodeword(value)) {
      highest = std::max(highest, ++frequency[static_cast<std::size_t>(value)]);
    }
  }
  for (const std::int32_t value : candidates) {
    if (isCodeword(value) && frequency[static_cast<std::size_t>(value)] == highest) return value;
  }
  return -1;
}

void FillMissingCodewords(const SampleBlock& block, CodewordMatrix& matrix,
                          std::int32_t lineCount) {
  const std::int32_t recordedLines = std::clamp(lineCount, 0, kSampleLines);
  const auto samples = block.Samples();
  for (std::int32_t r = 0; r < matrix.rowCount && r < kMatrixRows; ++r) {
    const std::int32_t clusterNumber = r % 3 + 1;
    for (std::int32_t k = 0; k < matrix.columnCount && k + 1 < kMatrixSlots; ++k) {
      if (matrix.Cell(r, k + 1) != -1) continue;
      CandidateList list;
      for (std::int32_t g = 0; g < recordedLines; ++g) {
        if (block.lineRows[static_cast<std::size_t>(g)] != r) continue;
        const auto entry =
            static_cast<std::size_t>(g * kSampleBytesPerLine + (k + 1) * kSampleBytesPerCodeword);
        std::array<std::int32_t, kCodewordElements> widths{};
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = samples[entry + i];
        AddShiftVotes(widths, clusterNumber, list);
      }
      if (list.count > 0) {
        matrix.Cell(r, k + 1) = MostFrequentCandidate(std::span<const std::int32_t>(
            list.values.data(), static_cast<std::size_t>(list.count)));
      }
    }
  }
}

}  // namespace kelvaro
