// The C entries of the reading library: views checked, the read run, its results kept for the
// caller to walk.
#include "kelvaro/kelvaro_c.h"

#include "kelvaro/version.h"
#include "library/c_results.h"

namespace {

// Lets C code read a pixel buffer and walk what was found. kelvaro_read_pixels checks its
// arguments, wraps the caller's buffer in a view without copying it, and leaves the read and its
// failures to the shared C helpers. The accessors then look into the returned object, accept null,
// and hand out pointers that last until kelvaro_results_free. The format check is a plain range
// test, so it relies on the format constants being consecutive.
bool KnownFormat(int format) {
  return format >= KELVARO_GREY8 && format <= KELVARO_BGR_BOTTOM_UP;
}

}  // namespace

extern "C" {

// Returns string literals, so the caller never frees them and they outlive any results object.
const char* kelvaro_status_message(int status) {
  switch (status) {
    case KELVARO_OK:
      return "symbol read";
    case KELVARO_NOT_FOUND:
      return "no symbol found";
    case KELVARO_CANCELLED:
      return "cancelled";
    case KELVARO_PICTURE_ERROR:
      return "the picture could not be read";
    case KELVARO_INVALID_ARGUMENT:
      return "invalid argument";
    case KELVARO_OUT_OF_MEMORY:
      return "not enough memory";
    case KELVARO_INTERNAL_ERROR:
      return "internal error";
    case KELVARO_TIMED_OUT:
      return "timed out";
    default:
      return "unknown status";
  }
}

const char* kelvaro_version(void) {
  return KELVARO_VERSION_STRING;
}

// Clears every field, then sets the two whose starting value is not zero. A time limit left at 0
// sets none in the read.
void kelvaro_options_init(kelvaro_options* options) {
  if (options == nullptr) return;
  *options = kelvaro_options{};
  options->max_symbols = 1;
  options->effort = 1.0;
}

int kelvaro_read_pixels(const kelvaro_picture* picture, const kelvaro_options* options,
                        kelvaro_results** results) {
  // Without a place for the results there is nowhere to leave a message, so the code alone reports
  // it.
  if (results == nullptr) return KELVARO_INVALID_ARGUMENT;
  if (picture == nullptr || !KnownFormat(picture->format)) {
    *results = kelvaro::c_api::Failed(
        KELVARO_INVALID_ARGUMENT, picture == nullptr ? "no picture given" : "unknown pixel format",
        kelvaro::ReadStatus::kPictureError);
    return KELVARO_INVALID_ARGUMENT;
  }
  // The cast needs the C format constants and PixelFormat to share their numbers.
  const kelvaro::PictureView view{picture->pixels, picture->width, picture->height, picture->stride,
                                  static_cast<kelvaro::PixelFormat>(picture->format)};
  return kelvaro::c_api::Read(view, options, results,
                              "the buffer does not describe a picture: no pixels, or sizes "
                              "that do not fit the stride");
}

int kelvaro_results_status(const kelvaro_results* results) {
  return results == nullptr ? KELVARO_INVALID_ARGUMENT : results->status;
}

const char* kelvaro_results_message(const kelvaro_results* results) {
  return results == nullptr ? kelvaro_status_message(KELVARO_INVALID_ARGUMENT)
                            : results->message.c_str();
}

size_t kelvaro_results_count(const kelvaro_results* results) {
  return results == nullptr ? 0 : results->entries.size();
}

// Valid indexes run from 0 to count - 1; others give null.
const kelvaro_result* kelvaro_results_get(const kelvaro_results* results, size_t index) {
  if (results == nullptr || index >= results->entries.size()) return nullptr;
  return &results->entries[index].view;
}

// Ends the life of every view, text and block pointer obtained from these results. Null is
// allowed.
void kelvaro_results_free(kelvaro_results* results) {
  delete results;
}

}  // extern "C"
