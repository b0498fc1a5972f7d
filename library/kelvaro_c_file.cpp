// The C entries of the loader library: a picture file or its bytes loaded, then read as a buffer.
#include "kelvaro/kelvaro_c.h"
#include "kelvaro/picture_file.h"
#include "library/c_results.h"

namespace {

// Lets C code read a picture from a file or from the file's bytes in memory. Both entries check
// their arguments, load the picture and pass it here, where a refused load becomes a results
// object carrying the loader's reason. A loaded picture is held by value in this function, so the
// view stays valid until the read returns.
int ReadLoaded(kelvaro::PictureLoad loaded, const kelvaro_options* options,
               kelvaro_results** results) {
  if (!loaded) {
    *results = kelvaro::c_api::Failed(KELVARO_PICTURE_ERROR, std::move(loaded.failure),
                                      kelvaro::ReadStatus::kPictureError);
    return KELVARO_PICTURE_ERROR;
  }
  return kelvaro::c_api::Read(loaded.picture.view(), options, results, "picture has no pixels");
}

}  // namespace

extern "C" {

int kelvaro_read_file(const char* path, const kelvaro_options* options, kelvaro_results** results) {
  if (results == nullptr) return KELVARO_INVALID_ARGUMENT;
  if (path == nullptr) {
    *results = kelvaro::c_api::Failed(KELVARO_INVALID_ARGUMENT, "no file name given",
                                      kelvaro::ReadStatus::kPictureError);
    return KELVARO_INVALID_ARGUMENT;
  }
  try {
    // Building the path argument can itself run out of memory, before the loader's own handlers
    // are in force; the catch below covers that.
    return ReadLoaded(kelvaro::LoadPictureFile(path), options, results);
  } catch (const std::bad_alloc&) {
    *results = kelvaro::c_api::Failed(KELVARO_OUT_OF_MEMORY, "not enough memory",
                                      kelvaro::ReadStatus::kPictureError);
    return KELVARO_OUT_OF_MEMORY;
  }
}

int kelvaro_read_file_memory(const uint8_t* contents, size_t size, const kelvaro_options* options,
                             kelvaro_results** results) {
  if (results == nullptr) return KELVARO_INVALID_ARGUMENT;
  // Null with size 0 is let through as an empty span, so the loader decides about empty contents.
  if (contents == nullptr && size > 0) {
    *results = kelvaro::c_api::Failed(KELVARO_INVALID_ARGUMENT, "no contents given",
                                      kelvaro::ReadStatus::kPictureError);
    return KELVARO_INVALID_ARGUMENT;
  }
  return ReadLoaded(kelvaro::LoadPictureMemory({contents, size}), options, results);
}

}  // extern "C"
