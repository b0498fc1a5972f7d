/* The C entries as a C program uses them: the sample file, pictures drawn by the zint encoder in
   several pixel layouts, every field of a result, and the refusals with their codes and messages.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zint.h>

#include "kelvaro/kelvaro_c.h"
#include "kelvaro/version.h"

/* Runs the C calls of kelvaro on a sample file, on drawn symbols and on bad input, and counts the
   checks that fail. Each test passes a results pointer to a read call, looks at the status, the
   message and the single results in it, then frees it. Two tests get their pictures from Draw and
   delete the zint symbol themselves. The counter below is the state the tests share: CHECK raises
   it and main turns it into the exit status. */
static int failures = 0;

/* A failed check is reported and counted but does not end the test, so a pointer that may be NULL
   needs its own test before it is followed. The do-while wrapper makes the macro one statement,
   which keeps it correct under an if without braces. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* The expected payload is 60 characters long. Sizes are compared with strlen, because sizeof would
   give 61 with the terminator. */
static const char kBoardingPass[] = "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100";

/* A zint symbol drawn as RGB rows, top row first; the caller frees the symbol. */
static struct zint_symbol* Draw(const char* data, int eci, int macro_index, int macro_count) {
  /* Everything set on the symbol has to be in place before the encode call, which computes the bar
     code and paints the bitmap in one go. */
  struct zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_PDF417;
  symbol->input_mode = UNICODE_MODE;
  symbol->eci = eci;
  symbol->option_1 = 3; /* error-correction level */
  symbol->option_2 = 4; /* data columns */
  symbol->whitespace_width = 10;
  symbol->whitespace_height = 10;
  symbol->scale = 1.5f;
  /* A count of 0 leaves the structured-append fields alone, so the symbol is a plain one without
     Macro fields. The index is 1-based here. */
  if (macro_count > 0) {
    symbol->structapp.index = macro_index;
    symbol->structapp.count = macro_count;
    strcpy(symbol->structapp.id, "123456");
  }
  /* zint returns values below 5 for success and for warnings, where a bitmap still exists, and 5
     or more for errors. Without a picture the later checks have no meaning, so the program ends
     with 2, which differs from the 1 that failed checks give. */
  if (ZBarcode_Encode_and_Buffer(symbol, (const unsigned char*)data, (int)strlen(data), 0) >= 5) {
    fprintf(stderr, "zint: %s\n", symbol->errtxt);
    exit(2);
  }
  return symbol;
}

/* The sample boarding pass through the file entry: every field of its one result. */
static void ReadsTheSampleFile(const char* samples) {
  char path[4096];
  snprintf(path, sizeof path, "%s/boarding-pass.gif", samples);
  kelvaro_results* results = NULL;
  CHECK(kelvaro_read_file(path, NULL, &results) == KELVARO_OK);
  CHECK(kelvaro_results_status(results) == KELVARO_OK);
  CHECK(strcmp(kelvaro_results_message(results), kelvaro_status_message(KELVARO_OK)) == 0);
  CHECK(kelvaro_results_count(results) == 1);
  const kelvaro_result* r = kelvaro_results_get(results, 0);
  /* An index equal to the count is past the end and gives NULL, so a caller can loop until NULL
     instead of asking for the count. */
  CHECK(r != NULL && kelvaro_results_get(results, 1) == NULL);
  if (r != NULL) {
    CHECK(r->status == KELVARO_RESULT_READ);
    CHECK(r->payload_size == strlen(kBoardingPass));
    CHECK(memcmp(r->payload, kBoardingPass, r->payload_size) == 0);
    CHECK(r->text != NULL && strcmp(r->text, kBoardingPass) == 0);
    CHECK(r->text_size == strlen(kBoardingPass));
    /* strstr returning the start of the string means that the text begins with this prefix;
       whatever follows it is left open. */
    CHECK(strstr(r->result_text, "Text $$$M1KELVARO") == r->result_text);
    CHECK(r->block_count == 1 && r->blocks[0].mode == KELVARO_MODE_TEXT);
    CHECK(r->blocks[0].size == strlen(kBoardingPass));
    CHECK(r->eci_count == 0 && r->macro == NULL);
    CHECK(r->rows == 12 && r->columns == 4 && r->level == 2);
    CHECK(r->errors_corrected == 0 && r->erasures_corrected == 0);
    /* These pin the route by which the symbol was found, not just its content. A change to the
       recognition that still reads the same payload can fail here. */
    CHECK(r->attempt == 0 && r->extended_attempt == -1 && r->threshold == 138);
    CHECK(r->turn == 0 && !r->mirrored && !r->compact);
    /* The order is clockwise from the top left, so x grows from the first to the second corner and
       y from the second to the third. The last pixel counts: 547 and 143 are positions, not a
       width and height. */
    const kelvaro_point corners[4] = {{0, 0}, {547, 0}, {547, 143}, {0, 143}};
    for (int i = 0; i < 4; ++i) {
      CHECK(r->corners[i].x == corners[i].x && r->corners[i].y == corners[i].y);
    }
  }
  kelvaro_results_free(results);
}

/* One zint picture laid out in every pixel format, with padded and negative strides: the same
   payload, corners and dimensions each time. */
static void ReadsEveryLayout(void) {
  struct zint_symbol* symbol = Draw("PIXELS 0123456789 in every layout", 0, 0, 0);
  const int width = symbol->bitmap_width, height = symbol->bitmap_height;
  /* Here bottom_up means that the rows are stored last first and walked with a negative stride.
     KELVARO_BGR_BOTTOM_UP is a different case: the format itself says that the rows are reversed,
     its stride stays positive, and so its flag is 0. */
  static const struct {
    int format, bytes, padding, bottom_up;
  } layouts[] = {
      {KELVARO_GREY8, 1, 0, 0},         {KELVARO_GREY8, 1, 13, 1}, {KELVARO_RGB, 3, 0, 0},
      {KELVARO_BGR, 3, 5, 0},           {KELVARO_RGBA, 4, 0, 1},   {KELVARO_BGRA, 4, 8, 0},
      {KELVARO_BGR_BOTTOM_UP, 3, 1, 0},
  };
  kelvaro_result first = {0};
  for (size_t k = 0; k < sizeof layouts / sizeof layouts[0]; ++k) {
    /* The stride is in bytes and includes the padding: a grey picture 100 pixels wide with 13
       bytes of padding has a stride of 113. It is signed because it is negated further down. */
    const ptrdiff_t stride = (ptrdiff_t)width * layouts[k].bytes + layouts[k].padding;
    /* Zeroed memory gives the padding bytes a fixed value, and the loops below never write to
       them. */
    uint8_t* pixels = calloc((size_t)(stride * height), 1);
    for (int y = 0; y < height; ++y) {
      /* kelvaro row r holds picture row y; bottom-up formats and negative strides flip it */
      const int stored = layouts[k].format == KELVARO_BGR_BOTTOM_UP ? height - 1 - y : y;
      for (int x = 0; x < width; ++x) {
        const uint8_t* rgb = symbol->bitmap + 3 * ((size_t)y * (size_t)width + (size_t)x);
        uint8_t* out = pixels + stored * stride + x * layouts[k].bytes;
        const int bgr = layouts[k].format == KELVARO_BGR || layouts[k].format == KELVARO_BGRA ||
                        layouts[k].format == KELVARO_BGR_BOTTOM_UP;
        /* The symbol is drawn in black and white, so its three channels are equal and any one of
           them serves as the grey value. */
        if (layouts[k].bytes == 1) {
          out[0] = rgb[1];
        } else {
          out[0] = bgr ? rgb[2] : rgb[0];
          out[1] = rgb[1];
          out[2] = bgr ? rgb[0] : rgb[2];
          /* The fourth byte is neither 0 nor 255, so a reader that blended by it would see other
             shades than in the layouts without it. */
          if (layouts[k].bytes == 4) out[3] = 0x5A;
        }
      }
    }
    kelvaro_picture picture = {pixels, width, height, stride, layouts[k].format};
    if (layouts[k].bottom_up) { /* rows stored bottom first, walked with a negative stride */
      /* Swaps the rows in place from the outside in, padding included. With an odd height the
         middle row stays where it is: of 5 rows, 0 and 4 are swapped, then 1 and 3. */
      for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels + y * stride;
        uint8_t* b = pixels + (height - 1 - y) * stride;
        for (ptrdiff_t i = 0; i < stride; ++i) {
          const uint8_t t = a[i];
          a[i] = b[i];
          b[i] = t;
        }
      }
      /* The top row is now the last one in memory, so the picture starts there and each step goes
         back by one stride. The variable pixels keeps the start of the allocation, which is what
         free needs. */
      picture.pixels = pixels + (height - 1) * stride;
      picture.stride = -stride;
    }
    kelvaro_results* results = NULL;
    const int status = kelvaro_read_pixels(&picture, NULL, &results);
    CHECK(status == KELVARO_OK);
    const kelvaro_result* r = kelvaro_results_get(results, 0);
    if (status == KELVARO_OK && r != NULL) {
      const char* expected = "PIXELS 0123456789 in every layout";
      CHECK(r->payload_size == strlen(expected) &&
            memcmp(r->payload, expected, r->payload_size) == 0);
      /* The row count is chosen by zint, so it is taken from the symbol; 4 columns and level 3 are
         what Draw asked for. */
      CHECK(r->rows == symbol->rows && r->columns == 4 && r->level == 3);
      if (k == 0) {
        /* The copy outlives the results it was taken from, which are freed at the end of this
           pass. Later passes use its corners and follow none of its pointers. */
        first = *r;
      } else {
        CHECK(memcmp(first.corners, r->corners, sizeof first.corners) == 0);
      }
    } else {
      fprintf(stderr, "layout %zu: %s\n", k, kelvaro_results_message(results));
    }
    kelvaro_results_free(results);
    free(pixels);
  }
  ZBarcode_Delete(symbol);
}

/* ECI and Macro fields of a drawn segment, read with several symbols allowed. */
static void ReadsEciAndMacro(void) {
  struct zint_symbol* symbol = Draw("Grüße", 26, 2, 3);
  /* The picture points straight into zint's bitmap, which has three bytes a pixel and no padding,
     so the symbol must not be deleted before the read is done. */
  kelvaro_picture picture = {symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                             3 * (ptrdiff_t)symbol->bitmap_width, KELVARO_RGB};
  kelvaro_options options;
  kelvaro_options_init(&options);
  /* This is an upper limit, not a number to be reached: one symbol is drawn, and one result is
     expected. */
  options.max_symbols = 4;
  options.exact = 1;
  kelvaro_results* results = NULL;
  CHECK(kelvaro_read_pixels(&picture, &options, &results) == KELVARO_OK);
  CHECK(kelvaro_results_count(results) == 1);
  const kelvaro_result* r = kelvaro_results_get(results, 0);
  if (r != NULL && r->status == KELVARO_RESULT_READ) {
    CHECK(r->text != NULL && strcmp(r->text, "Grüße") == 0);
    /* ECI 26 stands for UTF-8. Position 0 says that it applies from the first byte of the payload. */
    CHECK(r->eci_count == 1 && r->ecis[0].designator == 26 && r->ecis[0].position == 0);
    CHECK(r->macro != NULL);
    if (r->macro != NULL) {
      CHECK(r->macro->segment_index == 1); /* zint counts from 1, the symbol from 0 */
      /* The id given to zint as "123456" is carried in groups of three digits, one codeword each,
         hence 123 and 456; the text form joins them again. */
      CHECK(r->macro->file_id_size == 2 && r->macro->file_id[0] == 123 &&
            r->macro->file_id[1] == 456);
      CHECK(r->macro->file_id_text != NULL && strcmp(r->macro->file_id_text, "123456") == 0);
      CHECK(r->macro->has_segment_count && r->macro->segment_count == 3);
      /* The drawn segment is the second of three, so it does not carry the mark of a last segment,
         and Draw sets no file name or size. */
      CHECK(r->macro->file_name == NULL && !r->macro->has_file_size && !r->macro->last_segment);
    }
  }
  kelvaro_results_free(results);
  ZBarcode_Delete(symbol);
}

static int CancelAtOnce(void* context) {
  /* Counts the calls through the context pointer, so the test can tell that the callback was
     really asked, and returns nonzero to request the stop. */
  ++*(int*)context;
  return 1;
}

/* Every refusal as a code, a message and one result that says why. */
static void RefusesWithCodes(const char* samples) {
  kelvaro_results* results = NULL;
  /* Without a place for the results the returned code is all a caller gets. The next call passes
     such a place, so the same refusal also comes back as a result. */
  CHECK(kelvaro_read_pixels(NULL, NULL, NULL) == KELVARO_INVALID_ARGUMENT);
  CHECK(kelvaro_read_pixels(NULL, NULL, &results) == KELVARO_INVALID_ARGUMENT);
  CHECK(kelvaro_results_count(results) == 1 &&
        kelvaro_results_get(results, 0)->status == KELVARO_RESULT_PICTURE_ERROR);
  kelvaro_results_free(results);

  /* Every byte is the same, so the picture holds no edges and no bars. */
  const uint8_t white[16 * 16] = {0};
  /* Each row but the last breaks one field of a valid 16 x 16 grey picture. The last row is that
     valid picture, and it shows that finding nothing has its own code, apart from a picture that
     cannot be used. */
  const struct {
    kelvaro_picture picture;
    int status;
  } pictures[] = {
      {{white, 16, 16, 16, 99}, KELVARO_INVALID_ARGUMENT},        /* unknown format */
      {{NULL, 16, 16, 16, KELVARO_GREY8}, KELVARO_PICTURE_ERROR}, /* no pixels */
      {{white, 16, 16, 8, KELVARO_GREY8}, KELVARO_PICTURE_ERROR}, /* stride shorter than a row */
      {{white, 0, 16, 16, KELVARO_GREY8}, KELVARO_PICTURE_ERROR}, /* no width */
      {{white, 16, 16, 16, KELVARO_GREY8}, KELVARO_NOT_FOUND},    /* a picture without symbol */
  };
  for (size_t k = 0; k < sizeof pictures / sizeof pictures[0]; ++k) {
    /* The pointer still holds the results freed in the pass before; clearing it keeps a call that
       sets nothing from passing them on. */
    results = NULL;
    const int status = kelvaro_read_pixels(&pictures[k].picture, NULL, &results);
    CHECK(status == pictures[k].status);
    CHECK(kelvaro_results_status(results) == status);
    CHECK(kelvaro_results_count(results) == 1 &&
          kelvaro_results_get(results, 0)->status != KELVARO_RESULT_READ);
    CHECK(strlen(kelvaro_results_message(results)) > 0);
    kelvaro_results_free(results);
  }

  const struct {
    const char* name;
    const char* reason;
  } files[] = {
      {"/nonexistent/picture.gif", "no such file"},
      {"", "no file name given"},
      {"/", "is a directory, not a picture file"},
  };
  for (size_t k = 0; k < sizeof files / sizeof files[0]; ++k) {
    results = NULL;
    CHECK(kelvaro_read_file(files[k].name, NULL, &results) == KELVARO_PICTURE_ERROR);
    CHECK(strcmp(kelvaro_results_message(results), files[k].reason) == 0);
    kelvaro_results_free(results);
  }
  /* The bytes start with a GIF signature, so they are recognized as a GIF and fail later, in its
     content. The array's size counts the terminator too: 18 bytes. */
  const uint8_t garbage[] = "GIF89a not really";
  results = NULL;
  CHECK(kelvaro_read_file_memory(garbage, sizeof garbage, NULL, &results) == KELVARO_PICTURE_ERROR);
  /* The message has to give the particular reason, so it must differ from the general sentence for
     the status. */
  CHECK(strlen(kelvaro_results_message(results)) > 0 &&
        strcmp(kelvaro_results_message(results), kelvaro_status_message(KELVARO_PICTURE_ERROR)) !=
            0);
  kelvaro_results_free(results);

  char path[4096];
  snprintf(path, sizeof path, "%s/boarding-pass.gif", samples);
  int polls = 0;
  kelvaro_options options;
  kelvaro_options_init(&options);
  options.cancel = CancelAtOnce;
  options.cancel_context = &polls;
  results = NULL;
  CHECK(kelvaro_read_file(path, &options, &results) == KELVARO_CANCELLED);
  /* At least one poll is asked for rather than exactly one, since how often the callback runs
     before the read ends is not part of the contract. */
  CHECK(polls >= 1 && kelvaro_results_get(results, 0)->status == KELVARO_RESULT_CANCELLED);
  kelvaro_results_free(results);
  /* Freeing NULL is allowed, like free itself, so callers need no test of their own. */
  kelvaro_results_free(NULL);

  CHECK(strcmp(kelvaro_status_message(12345), "unknown status") == 0);
  CHECK(strcmp(kelvaro_version(), KELVARO_VERSION_STRING) == 0);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: c_api_test SAMPLES_DIR\n");
    return 2;
  }
  ReadsTheSampleFile(argv[1]);
  ReadsEveryLayout();
  ReadsEciAndMacro();
  RefusesWithCodes(argv[1]);
  if (failures > 0) fprintf(stderr, "%d checks failed\n", failures);
  /* The count is not used as the exit status, because a system that keeps just its low eight bits
     would turn 256 failures into 0, a success. */
  return failures == 0 ? 0 : 1;
}
