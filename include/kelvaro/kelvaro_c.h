/* The Kelvaro library for C and for the languages that call C (Go, Rust, Java, .NET): read the
   PDF417 symbols of a pixel buffer or a picture file, walk the results, free them. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kelvaro/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a call gives back. Stable across 1.x: values are never renumbered, new ones may come. */
typedef enum kelvaro_status {
  KELVARO_OK = 0,            /* at least one symbol read */
  KELVARO_NOT_FOUND = 1,     /* the picture was read and holds no symbol that could be read */
  KELVARO_CANCELLED = 2,     /* the cancel callback answered nonzero */
  KELVARO_PICTURE_ERROR = 3, /* the buffer does not describe a picture, or the file was refused */
  KELVARO_INVALID_ARGUMENT = 4, /* a null pointer or an unknown value was passed */
  KELVARO_OUT_OF_MEMORY = 5,
  KELVARO_INTERNAL_ERROR = 6,
  KELVARO_TIMED_OUT = 7 /* the read went past options.time_limit_ms */
} kelvaro_status;

/* A fixed English sentence for a status ("no symbol found", …); never null. */
KELVARO_EXPORT const char* kelvaro_status_message(int status);
/* The library's version, "1.0.0", as built; compare with KELVARO_VERSION_STRING of version.h. */
KELVARO_EXPORT const char* kelvaro_version(void);

typedef enum kelvaro_pixel_format {
  KELVARO_GREY8 = 0,        /* one byte a pixel */
  KELVARO_RGB = 1,          /* red, green, blue */
  KELVARO_BGR = 2,          /* blue, green, red */
  KELVARO_RGBA = 3,         /* alpha is not looked at */
  KELVARO_BGRA = 4,         /* alpha is not looked at */
  KELVARO_BGR_BOTTOM_UP = 5 /* blue, green, red; row 0 is the bottom row */
} kelvaro_pixel_format;

/* Row r starts at pixels + r * stride; the stride may be padded or negative. Not copied by the
   caller's side: the memory must stay unchanged while the read runs. */
typedef struct kelvaro_picture {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  ptrdiff_t stride;
  int format; /* kelvaro_pixel_format */
} kelvaro_picture;

/* Set up with kelvaro_options_init, then change what is wanted; a null pointer means defaults. */
typedef struct kelvaro_options {
  int exact;           /* nonzero: the twenty threshold attempts alone, no extended search */
  int32_t max_symbols; /* above 1: every symbol of the picture, up to this many */
  /* Polled during the read, on the calling thread; nonzero ends the read as cancelled. */
  int (*cancel)(void* context);
  void* cancel_context;
  int64_t time_limit_ms; /* above 0: the read ends as timed out after this many milliseconds */
  double effort;         /* scales the extended search's budget of work (0 to 1000, default 1) */
} kelvaro_options;

KELVARO_EXPORT void kelvaro_options_init(kelvaro_options* options);

typedef enum kelvaro_read_status {
  KELVARO_RESULT_READ = 0,
  KELVARO_RESULT_NOT_FOUND = 1,
  KELVARO_RESULT_PICTURE_ERROR = 2,
  KELVARO_RESULT_CANCELLED = 3,
  KELVARO_RESULT_TIMED_OUT = 4
} kelvaro_read_status;

typedef enum kelvaro_content_mode {
  KELVARO_MODE_TEXT = 0,
  KELVARO_MODE_BYTE = 1,
  KELVARO_MODE_NUMERIC = 2
} kelvaro_content_mode;

typedef struct kelvaro_block {
  int mode; /* kelvaro_content_mode */
  const uint8_t* bytes;
  size_t size;
} kelvaro_block;

/* An ECI designator and the payload offset it applies from. */
typedef struct kelvaro_eci {
  int32_t designator;
  size_t position;
} kelvaro_eci;

/* A Macro PDF417 segment's control block. Absent text fields are null; absent numbers have their
   has_ flag zero. */
typedef struct kelvaro_macro {
  int32_t segment_index;
  const int32_t* file_id; /* codewords 0..899 */
  size_t file_id_size;
  const char* file_name;
  int has_segment_count;
  int64_t segment_count;
  int has_time_stamp;
  int64_t time_stamp;
  const char* sender;
  const char* addressee;
  int has_file_size;
  int64_t file_size;
  int has_checksum;
  int32_t checksum;
  int last_segment;
  const char* file_id_text; /* the file id's digits, three a codeword ("471001") */
} kelvaro_macro;

typedef struct kelvaro_point {
  int32_t x;
  int32_t y;
} kelvaro_point;

/* One result, owned by its kelvaro_results. Only the library makes them: later 1.x versions may
   append fields, so never allocate, copy or embed one by value. Strings end with a zero byte. */
typedef struct kelvaro_result {
  int status;             /* kelvaro_read_status; the rest is filled only for KELVARO_RESULT_READ */
  const uint8_t* payload; /* the content bytes exactly as encoded */
  size_t payload_size;
  const char* text; /* UTF-8, null when the character set is not known */
  size_t text_size;
  const char* result_text; /* the "Text $$$…$$$" entries the window shows */
  const kelvaro_block* blocks;
  size_t block_count;
  const kelvaro_eci* ecis;
  size_t eci_count;
  const kelvaro_macro* macro; /* null when the symbol is not a Macro PDF417 segment */
  /* top left, top right, bottom right, bottom left as the symbol reads, in picture pixels */
  kelvaro_point corners[4];
  int32_t rows;
  int32_t columns;
  int32_t level;
  int32_t errors_corrected;
  int32_t erasures_corrected;
  int32_t attempt;          /* the threshold attempt that read it, or -1 */
  int32_t extended_attempt; /* or the extended attempt that did, or -1 */
  int32_t threshold;
  int32_t turn; /* degrees clockwise as seen of the copy that was read, 0..359 */
  int mirrored; /* nonzero: the symbol lay mirrored top to bottom */
  int compact;  /* nonzero: Compact PDF417 */
} kelvaro_result;

typedef struct kelvaro_results kelvaro_results;

/* Reads the picture. *results is set (null only when memory ran out or results is null) and is
   freed with kelvaro_results_free whatever the status. */
KELVARO_EXPORT int kelvaro_read_pixels(const kelvaro_picture* picture,
                                       const kelvaro_options* options, kelvaro_results** results);
/* Loads a JPEG, bitmap, GIF or PNG file (told apart by content, turned upright) and reads it;
   a file that is refused gives KELVARO_PICTURE_ERROR and its reason in kelvaro_results_message.
   In the loader library (-lkelvaro_loader). */
KELVARO_EXPORT int kelvaro_read_file(const char* path, const kelvaro_options* options,
                                     kelvaro_results** results);
/* The same for a file's contents in memory. In the loader library. */
KELVARO_EXPORT int kelvaro_read_file_memory(const uint8_t* contents, size_t size,
                                            const kelvaro_options* options,
                                            kelvaro_results** results);

/* The status the read call returned. */
KELVARO_EXPORT int kelvaro_results_status(const kelvaro_results* results);
/* Why the read ended as it did: the loader's reason for a refused file, else the status message. */
KELVARO_EXPORT const char* kelvaro_results_message(const kelvaro_results* results);
/* The symbols read; when none was, a single result whose status says why. */
KELVARO_EXPORT size_t kelvaro_results_count(const kelvaro_results* results);
/* Null when index is out of range. */
KELVARO_EXPORT const kelvaro_result* kelvaro_results_get(const kelvaro_results* results,
                                                         size_t index);
/* Null is allowed. */
KELVARO_EXPORT void kelvaro_results_free(kelvaro_results* results);

#ifdef __cplusplus
}
#endif
