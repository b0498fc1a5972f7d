// A host for the driver that holds its picture in memory and records what the driver reports:
// the progress marks, the result lines, the payload and every attempt. Used by the terminal tool.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "recognizer/api/platform.h"
#include "recognizer/image/raster.h"

namespace kelvaro {

class MemoryPlatform : public RecognitionPlatform {
 public:
  // Borrows the picture, which must outlive the platform.
  explicit MemoryPlatform(const Raster& picture) : picture_(&picture) {}
  // Owns the picture and lets it go once the driver has fetched it, so that a run never holds
  // the picture and its framed copies at once.
  explicit MemoryPlatform(Raster&& picture) : owned_(std::move(picture)), picture_(&owned_) {}

  PictureSize QueryPictureSize() override;
  void FetchPictureRows(std::span<std::uint8_t> raster, std::int32_t stride) override;
  void AppendProgressMark() override { ++progressMarks; }
  void AppendResultLine(std::string_view line) override { resultLines.emplace_back(line); }
  void ReportAttempt(const AttemptReport& report) override;
  void ReceivePayload(std::span<const std::uint8_t> content) override;
  bool ExtendedSearchEnabled() override { return !exact; }
  WorkPool* Pool() override { return pool; }
  void ReportExtendedAttempt(const ExtendedAttemptReport& report) override;

  std::int32_t progressMarks = 0;
  std::vector<std::string> resultLines;
  std::vector<std::uint8_t> payload;
  std::vector<AttemptReport> attempts;
  std::function<void(const AttemptReport&)> onAttempt;  // optional live report
  std::vector<ExtendedAttemptReport> extendedAttempts;
  std::function<void(const ExtendedAttemptReport&)> onExtendedAttempt;
  bool exact = false;        // the twenty attempts alone
  WorkPool* pool = nullptr;  // threads the extended search may run ahead on

 private:
  Raster owned_;
  const Raster* picture_;
};

}  // namespace kelvaro
