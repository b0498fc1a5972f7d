// What the recognition driver needs from its host (the window or the terminal): the picture
// export, the progress mark, the result lines, optional attempt reports and the search's switch.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "recognizer/driver/raster_transform.h"

namespace kelvaro {

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// One attempt of a run, as a host may want to show it. `decodeResult` is meaningful only when
// `passStatus` is 0; a pass that threw reports `passStatus` -1.
struct AttemptReport {
  std::int32_t attempt = 0;
  std::int32_t threshold = 0;
  std::int32_t passStatus = 0;
  std::int32_t decodeResult = 0;
};

inline constexpr std::string_view kGlobalBinarizer = "global";
inline constexpr std::string_view kLocalBinarizer = "local";
// The global threshold on a copy sharpened with the mean of a 3 × 3 or a 5 × 5 square.
inline constexpr std::string_view kSharpened1Binarizer = "sharp1";
inline constexpr std::string_view kSharpened2Binarizer = "sharp2";

// One extended attempt. `threshold` is the pass threshold of the global binarizer, or the offset
// below the neighbourhood mean of the local one. `decodeResult` is meaningful only when
// `passStatus` is 0; a pass that threw reports -1.
struct ExtendedAttemptReport {
  std::int32_t index = 0;
  RasterTransform transform;
  std::int32_t threshold = 0;
  std::string_view binarizer = kGlobalBinarizer;
  std::int32_t rowStep = 0;
  std::int32_t sampleLineCount = 0;
  std::int32_t passStatus = 0;
  std::int32_t decodeResult = 0;
};

class RecognitionPlatform {
 public:
  virtual ~RecognitionPlatform() = default;

  // The picture's own size; zeros when there is none or the export fails.
  virtual PictureSize QueryPictureSize() = 0;
  // Writes the picture's rows into `raster`: 24-bit blue-green-red, bottom row first, each row
  // `stride` bytes (3 × width rounded up to a multiple of 4).
  virtual void FetchPictureRows(std::span<std::uint8_t> raster, std::int32_t stride) = 0;
  // Appends "." to the status text.
  virtual void AppendProgressMark() = 0;
  // Appends one line to the result box.
  virtual void AppendResultLine(std::string_view line) = 0;

  virtual void ReportAttempt(const AttemptReport& /*report*/) {}
  // False runs the twenty attempts alone; true lets the extended search follow when they fail.
  virtual bool ExtendedSearchEnabled() { return true; }
  virtual void ReportExtendedAttempt(const ExtendedAttemptReport& /*report*/) {}
  // Polled between extended attempts; true ends the search without a result.
  virtual bool RecognitionCancelled() { return false; }
  // The decoded content (text characters, byte values, numeric digits) of a successful run.
  virtual void ReceivePayload(std::span<const std::uint8_t> /*payload*/) {}
};

}  // namespace kelvaro
