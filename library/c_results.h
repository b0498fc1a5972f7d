// The results a C caller walks: the library's own results kept alive beside the C views of them
// that point into them. Inline, so that the reading library and the loader library make them alike.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "kelvaro/kelvaro_c.h"

// The C view of a read: a caller gets one heap-allocated kelvaro_results and walks plain structs
// whose pointers lead into library results stored beside them. Read converts the C options, runs
// the read, takes the call's status from the first result and hands everything to MakeResults,
// which moves each result into its entry before FillView sets pointers there. Failed builds the
// same object around a single entry that carries only a status. Views own nothing, so they hold
// only while the object lives and its entries stay where they are.
struct kelvaro_results {
  struct Entry {
    kelvaro::ReadResult source;
    kelvaro_result view{};
    std::vector<kelvaro_block> blocks;
    std::vector<kelvaro_eci> ecis;
    kelvaro_macro macro{};
  };
  int status = KELVARO_INTERNAL_ERROR;
  std::string message;
  std::vector<Entry> entries;
};

namespace kelvaro::c_api {

// Null means the text is absent, while a present but empty text gives a pointer to an empty
// string.
inline const char* OrNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// Returns the has_ flag of a C field. An absent value also zeroes `out`, so only the flag tells an
// absent segment count from a stored 0.
template <typename T, typename Out>
int Optional(const std::optional<T>& value, Out& out) {
  out = value ? static_cast<Out>(*value) : Out{};
  return value ? 1 : 0;
}

// Codes for one entry, a separate set from the call codes that CallStatus gives. A status without
// a case of its own counts as not found.
inline int ReadStatusCode(ReadStatus status) {
  switch (status) {
    case ReadStatus::kRead:
      return KELVARO_RESULT_READ;
    case ReadStatus::kPictureError:
      return KELVARO_RESULT_PICTURE_ERROR;
    case ReadStatus::kCancelled:
      return KELVARO_RESULT_CANCELLED;
    case ReadStatus::kTimedOut:
      return KELVARO_RESULT_TIMED_OUT;
    default:
      return KELVARO_RESULT_NOT_FOUND;
  }
}

// The first result speaks for the whole call, and an empty list means nothing was found.
inline int CallStatus(const std::vector<ReadResult>& results) {
  if (results.empty()) return KELVARO_NOT_FOUND;
  switch (results.front().status) {
    case ReadStatus::kRead:
      return KELVARO_OK;
    case ReadStatus::kPictureError:
      return KELVARO_PICTURE_ERROR;
    case ReadStatus::kCancelled:
      return KELVARO_CANCELLED;
    case ReadStatus::kTimedOut:
      return KELVARO_TIMED_OUT;
    default:
      return KELVARO_NOT_FOUND;
  }
}

// Points the entry's C view at its source; done once the entries no longer move.
inline void FillView(kelvaro_results::Entry& entry) {
  const ReadResult& r = entry.source;
  kelvaro_result& v = entry.view;
  v.status = ReadStatusCode(r.status);
  v.payload = r.payload.data();
  v.payload_size = r.payload.size();
  v.text = OrNull(r.text);
  // The size lets a caller take text that holds a zero byte, where the C string would seem to end
  // early.
  v.text_size = r.text ? r.text->size() : 0;
  v.result_text = r.resultText.c_str();
  for (const ContentBlock& block : r.blocks) {
    const int mode = block.mode == ContentMode::kByte      ? KELVARO_MODE_BYTE
                     : block.mode == ContentMode::kNumeric ? KELVARO_MODE_NUMERIC
                                                           : KELVARO_MODE_TEXT;
    entry.blocks.push_back({mode, block.bytes.data(), block.bytes.size()});
  }
  // Taken only after the loop, because push_back may move the array while it grows. The same holds
  // for ecis below.
  v.blocks = entry.blocks.data();
  v.block_count = entry.blocks.size();
  for (const EciDesignator& eci : r.ecis) entry.ecis.push_back({eci.designator, eci.position});
  v.ecis = entry.ecis.data();
  v.eci_count = entry.ecis.size();
  // Without a macro, v.macro keeps the null from the view's initializer; with one, it points into
  // this same entry.
  if (r.macro) {
    const MacroSegment& m = *r.macro;
    kelvaro_macro& c = entry.macro;
    c.segment_index = m.segmentIndex;
    c.file_id = m.fileId.data();
    c.file_id_size = m.fileId.size();
    c.file_name = OrNull(m.fileName);
    c.has_segment_count = Optional(m.segmentCount, c.segment_count);
    c.has_time_stamp = Optional(m.timeStamp, c.time_stamp);
    c.sender = OrNull(m.sender);
    c.addressee = OrNull(m.addressee);
    c.has_file_size = Optional(m.fileSize, c.file_size);
    c.has_checksum = Optional(m.checksum, c.checksum);
    c.last_segment = m.lastSegment ? 1 : 0;
    c.file_id_text = m.fileIdText.c_str();
    v.macro = &c;
  }
  for (std::size_t i = 0; i < 4; ++i) v.corners[i] = {r.corners[i].x, r.corners[i].y};
  v.rows = r.rows;
  v.columns = r.columns;
  v.level = r.ecLevel;
  v.errors_corrected = r.errorsCorrected;
  v.erasures_corrected = r.erasuresCorrected;
  v.attempt = r.attempt;
  v.extended_attempt = r.extendedAttempt;
  v.threshold = r.threshold;
  v.turn = r.turn;
  v.mirrored = r.mirrored ? 1 : 0;
  v.compact = r.compact ? 1 : 0;
}

// Results holding `read`, or null when memory ran out.
inline kelvaro_results* MakeResults(std::vector<ReadResult> read, int status, std::string message) {
  try {
    auto* results = new kelvaro_results;
    results->status = status;
    results->message = std::move(message);
    // Sized once before any view is filled: a later resize would move the entries and leave their
    // views pointing at old places.
    results->entries.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      results->entries[i].source = std::move(read[i]);
      FillView(results->entries[i]);
    }
    return results;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// One result that says why there is nothing to read.
inline kelvaro_results* Failed(int status, std::string message, ReadStatus resultStatus) {
  try {
    std::vector<ReadResult> read(1);
    read[0].status = resultStatus;
    return MakeResults(std::move(read), status, std::move(message));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Null options leave the defaults of ReadOptions itself. A time limit of zero or less likewise
// leaves the default limit in place.
inline ReadOptions ToOptions(const kelvaro_options* options) {
  ReadOptions read;
  if (options == nullptr) return read;
  read.exact = options->exact != 0;
  read.maxSymbols = options->max_symbols;
  read.effort = options->effort;
  if (options->time_limit_ms > 0)
    read.timeLimit = std::chrono::milliseconds(options->time_limit_ms);
  if (options->cancel != nullptr) {
    // Copies the function pointer and the context pointer, not the options struct. What the
    // context points to must stay valid throughout the read.
    read.cancel = [cancel = options->cancel, context = options->cancel_context] {
      return cancel(context) != 0;
    };
  }
  return read;
}

// Reads the view into *results; every failure is a status, never an exception.
inline int Read(const PictureView& picture, const kelvaro_options* options,
                kelvaro_results** results, std::string failureMessage = {}) {
  int status = KELVARO_INTERNAL_ERROR;
  try {
    std::vector<ReadResult> read = ReadBarcodes(picture, ToOptions(options));
    // Must come before `read` is moved into MakeResults below.
    status = CallStatus(read);
    std::string message = status == KELVARO_PICTURE_ERROR && !failureMessage.empty()
                              ? std::move(failureMessage)
                              : std::string(kelvaro_status_message(status));
    *results = MakeResults(std::move(read), status, std::move(message));
    // A null object means the results could not be stored, so the call reports lack of memory even
    // when the read itself succeeded.
    return *results == nullptr ? KELVARO_OUT_OF_MEMORY : status;
  } catch (const std::bad_alloc&) {
    status = KELVARO_OUT_OF_MEMORY;
  } catch (const std::exception&) {
    status = KELVARO_INTERNAL_ERROR;
  }
  *results = Failed(status, kelvaro_status_message(status), ReadStatus::kNotFound);
  // *results may be null here too, since Failed also allocates; the returned status still tells
  // the caller what happened.
  return status;
}

}  // namespace kelvaro::c_api
