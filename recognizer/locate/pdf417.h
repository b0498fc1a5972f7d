// The recognizer object: the working raster and every table that one recognition pass fills,
// from the run table of the row being sampled to the codeword matrix and its dimensions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "recognizer/image/grey_plane.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/points.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

inline constexpr std::int32_t kMaxRuns = 1280;
inline constexpr std::int32_t kMaxCandidates = 100;
// A larger table for searches that group the candidates by symbol before fitting.
inline constexpr std::int32_t kMaxGroupedCandidates = 400;
inline constexpr std::int32_t kMaxColumnBoundaries = 31;
inline constexpr std::int32_t kMatrixRows = 90;
inline constexpr std::int32_t kMatrixSlots = 32;
inline constexpr std::int32_t kMaxDataColumns = 30;
inline constexpr std::int32_t kSampleLines = 4500;
inline constexpr std::int32_t kSampleBytesPerCodeword = 8;
inline constexpr std::int32_t kSampleBytesPerLine = kMatrixSlots * kSampleBytesPerCodeword;
inline constexpr std::int32_t kCodewordSamplesSize = kSampleLines * kSampleBytesPerLine;
inline constexpr std::int32_t kMaxSampleLineCount = 50;

struct PatternCandidate {
  std::uint8_t kind = 0;  // 0 start pattern, 1 stop pattern
  std::int32_t firstX = 0;
  std::int32_t firstY = 0;
  std::int32_t lastX = 0;
  std::int32_t lastY = 0;
};

class PDF417 {
 public:
  PDF417();
  ~PDF417();
  PDF417(const PDF417&) = delete;
  PDF417& operator=(const PDF417&) = delete;

  std::uint8_t threshold = 128;
  std::array<std::int32_t, kMaxRuns> runLengths{};
  std::array<std::uint8_t, kMaxRuns> runDark{};
  std::int32_t runCount = 0;
  double unitWidth = 0.0;
  double elementWidth = 0.0;
  std::array<PixelPoint, 8> edgePoints{};
  // Read from the start side alone, the symbol ending after its last data column in a one-module
  // bar: Compact PDF417, without a right indicator and stop pattern. Cleared when a stop side is
  // fitted.
  bool compactForm = false;
  std::array<RealPoint, kMaxColumnBoundaries> columnEndsB{};
  std::array<RealPoint, kMaxColumnBoundaries> columnEndsA{};
  std::array<PatternCandidate, kMaxGroupedCandidates> candidates{};
  std::int32_t candidateCount = 0;
  // The row scan records at most this many candidates (at most the size of `candidates`).
  std::int32_t candidateLimit = kMaxCandidates;
  std::array<std::int32_t, kMatrixRows * kMatrixSlots> cells{};
  std::unique_ptr<std::uint8_t[]> codewordSamples;  // kCodewordSamplesSize bytes, never cleared
  std::array<std::uint8_t, kSampleLines> lineRows{};
  std::int32_t rowCount = 0;
  std::int32_t columnCount = 0;
  std::int32_t ecLevel = -1;
  ImageBuffer image{};
  // When it holds values, the pass reads these at `threshold` and leaves `image` as it is.
  GreyPlane grey;
  // Polls the read's stop in the pass's long loops; none: the pass runs to its end.
  StopMeter stop{nullptr};

  std::span<std::uint8_t, kCodewordSamplesSize> Samples() {
    return std::span<std::uint8_t, kCodewordSamplesSize>(codewordSamples.get(),
                                                         kCodewordSamplesSize);
  }
  std::int32_t& Cell(std::int32_t row, std::int32_t slot) {
    return cells[static_cast<std::size_t>(row * kMatrixSlots + slot)];
  }
  std::int32_t Cell(std::int32_t row, std::int32_t slot) const {
    return cells[static_cast<std::size_t>(row * kMatrixSlots + slot)];
  }
};

void SetThreshold(PDF417& object, std::uint8_t value);

}  // namespace kelvaro
