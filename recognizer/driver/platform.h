// What the recognition driver needs from its host (the window or the terminal): the picture
// export, the progress mark and the result lines, plus optional reports of each attempt.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "recognizer/locate/pdf417.h"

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
  // The decoded content (text characters, byte values, numeric digits) of a successful run.
  virtual void ReceivePayload(std::span<const std::uint8_t> /*payload*/) {}
  // Polled between attempts; true ends the run as if no attempt had decoded.
  virtual bool CancelRequested() { return false; }
  // The outer corners of the symbol read by a successful run, going round it: the start side's
  // end A and end B, then the stop side's end B and end A. Framed raster coordinates: the picture
  // inside a 10-pixel white border, y counted from the bottom row.
  virtual void ReceiveCorners(std::span<const RealPoint, 4> /*corners*/) {}
};

}  // namespace kelvaro
