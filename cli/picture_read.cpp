// Loading goes through the picture loader; its picture is read in place as a bottom-up view, so
// the only copy the read makes is the framed raster.
#include "cli/picture_read.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "cli/picture_memory.h"
#include "loader/picture_file.h"

namespace kelvaro::cli {

namespace {

std::string AttemptLine(const AttemptReport& r) {
  char line[96];
  const int length =
      r.passStatus == 0
          ? std::snprintf(line, sizeof line, "attempt %d threshold %d pass %d decode %d\n",
                          r.attempt, r.threshold, r.passStatus, r.decodeResult)
          : std::snprintf(line, sizeof line, "attempt %d threshold %d pass %d\n", r.attempt,
                          r.threshold, r.passStatus);
  return std::string(line, static_cast<std::size_t>(length));
}

std::string ExtendedAttemptLine(const ExtendedAttempt& r) {
  char line[160];
  int length = std::snprintf(
      line, sizeof line, "extended %d turned %g%s scale %d%s threshold %d binarizer %.*s pass %d",
      r.index, std::fmod(std::fmod(r.turn + r.angle, 360.0) + 360.0, 360.0), r.mirrored ? "m" : "",
      r.scale, r.rectified ? "r" : "", r.threshold, static_cast<int>(r.binarizer.size()),
      r.binarizer.data(), r.passStatus);
  if (r.passStatus == 0 && length > 0 && static_cast<std::size_t>(length) < sizeof line) {
    length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                            " decode %d", r.decodeResult);
  }
  std::string text(line, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof line} - 1)));
  return text + "\n";
}

// Loads through `load` under `memory`'s admission, waiting when it defers, and reads the picture.
void LoadAndRead(PictureRead& read, PictureMemory& memory,
                 const std::function<PictureLoad(const PictureAdmission&)>& load,
                 ReadOptions options, bool verbose, std::chrono::steady_clock::time_point started) {
  PictureLoad loaded = load(memory.Admission());
  // A file that changed between two loads may defer again; a third time it is given up.
  for (int again = 0; memory.Deferred() && again < 2; ++again) {
    memory.WaitForDeferredNeed();
    loaded = load(memory.Admission());
  }
  if (memory.Deferred()) loaded.failure = "the memory for the picture was not granted";
  if (!loaded) {
    read.failure = loaded.failure;
    return;
  }
  if (!memory.UsePool()) options.pool = nullptr;
  options.memoryBudget = nullptr;  // the share above counts the read
  if (options.timeLimit > std::chrono::milliseconds::zero()) {
    const auto loading = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    options.timeLimit = std::max(options.timeLimit - loading, std::chrono::milliseconds(1));
  }
  Picture& picture = loaded.picture;
  const PictureView view = picture.view();
  if (verbose) {
    options.onAttempt = [&read](const AttemptReport& r) { read.attemptLines += AttemptLine(r); };
    options.onExtendedAttempt = [&read](const ExtendedAttempt& r) {
      read.attemptLines += ExtendedAttemptLine(r);
    };
    options.onExtendedBudgetSpent = [&read](std::int32_t attempts) {
      read.attemptLines +=
          "extended budget spent after " + std::to_string(attempts) + " attempts\n";
    };
  }
  options.onPictureCopied = [&picture] { picture = Picture{}; };  // the read holds its own copy
  read.results = ReadBarcodes(view, options);
  read.loaded = true;
  if (read.results.at(0).status == ReadStatus::kPictureError) {
    read.loaded = false;
    read.failure = read.results.at(0).error;
  }
}

// Never throws: memory that runs out, or a failure in the read, is the picture's failure.
PictureRead Guarded(const std::string& name, const std::function<void(PictureRead&)>& body) {
  PictureRead read;
  read.file = name;
  try {
    body(read);
  } catch (const std::bad_alloc&) {
    read.loaded = false;
    read.results.clear();
    read.failure = "not enough memory to recognize this picture";
  } catch (const std::exception& failure) {
    read.loaded = false;
    read.results.clear();
    read.failure = failure.what();
  }
  return read;
}

}  // namespace

PictureRead ReadPictureFile(const std::string& file, ReadOptions options, bool verbose,
                            MemoryBudget* budget, std::size_t threads) {
  const auto started = std::chrono::steady_clock::now();
  return Guarded(file, [&](PictureRead& read) {
    PictureMemory memory(budget, threads);
    if (std::string refusal = memory.TakeFileShare(file); !refusal.empty()) {
      read.failure = std::move(refusal);
      return;
    }
    LoadAndRead(
        read, memory,
        [&file](const PictureAdmission& admit) { return LoadPictureFile(file, admit); },
        std::move(options), verbose, started);
  });
}

PictureRead ReadPictureContents(const std::string& name, std::vector<std::uint8_t> contents,
                                std::int64_t share, ReadOptions options, bool verbose,
                                MemoryBudget* budget, std::size_t threads) {
  const auto started = std::chrono::steady_clock::now();
  return Guarded(name, [&](PictureRead& read) {
    PictureMemory memory(budget, threads);
    memory.AdoptFileShare(share);
    LoadAndRead(
        read, memory,
        [&contents](const PictureAdmission& admit) {
          PictureLoad loaded = DecodePicture(contents, admit);
          // The bytes are not wanted once decoded, unless a deferral decodes them again.
          if (loaded) contents = {};
          return loaded;
        },
        std::move(options), verbose, started);
  });
}

}  // namespace kelvaro::cli
