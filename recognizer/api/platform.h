// What the recognition driver needs from its host (the window or the terminal): the picture
// export, the progress mark and the result text, plus optional reports of each attempt.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kelvaro/attempt_report.h"
#include "recognizer/search/attempt_schedule.h"

namespace kelvaro {

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Attempt reports and cancellation come from AttemptHost.
class RecognitionPlatform : public AttemptHost {
 public:
  // The picture's own size; zeros when there is none or the export fails.
  virtual PictureSize QueryPictureSize() = 0;
  // Writes the picture's rows into `raster`: 24-bit blue-green-red, bottom row first, each row
  // `stride` bytes (3 × width rounded up to a multiple of 4).
  virtual void FetchPictureRows(std::span<std::uint8_t> raster, std::int32_t stride) = 0;
  // Appends "." to the status text.
  virtual void AppendProgressMark() = 0;
  // The result text of a success, the decoder's "Text $$$…$$$" entries; the window shows it
  // under its legend line.
  virtual void AppendResultLine(std::string_view line) = 0;

  // The decoded content (text characters, byte values, numeric digits) of a successful run.
  virtual void ReceivePayload(std::span<const std::uint8_t> /*payload*/) {}
  // The outer corners of the symbol read by a successful run, going round it: the start side's
  // end A and end B, then the stop side's end B and end A. Framed raster coordinates: the picture
  // inside a 10-pixel white border, y counted from the bottom row.
  virtual void ReceiveCorners(std::span<const RealPoint, 4> /*corners*/) {}
};

}  // namespace kelvaro
