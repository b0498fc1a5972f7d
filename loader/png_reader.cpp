// PNG decoding on libpng: every colour type and depth expanded to 8-bit colour with alpha,
// then laid on white into the raster; the eXIf chunk gives the orientation.
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "loader/exif_orientation.h"
#include "loader/format_readers.h"
#include "loader/picture_canvas.h"

namespace kelvaro {

namespace {

struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> contents;
  std::size_t position = 0;
  int passes = 1;
  std::uint32_t storedBitsPerPixel = 0;  // as the file holds its pixels, before expansion
  char message[200] = {};
  ~PngSession() { png_destroy_read_struct(&png, &info, nullptr); }
};

PngSession& SessionOf(png_structp png) {
  return *static_cast<PngSession*>(png_get_error_ptr(png));
}

void ExitOnError(png_structp png, png_const_charp text) {
  PngSession& session = SessionOf(png);
  std::strncpy(session.message, text, sizeof session.message - 1);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto& session = *static_cast<PngSession*>(png_get_io_ptr(png));
  if (length > session.contents.size() - session.position) {
    png_error(png, "the file is truncated");
  }
  std::memcpy(data, session.contents.data() + session.position, length);
  session.position += length;
}

// The two halves run under setjmp and hold nothing that needs destroying, so the jump out of
// libpng skips no destructor.
bool ReadHeader(PngSession& session, png_uint_32& width, png_uint_32& height) {
  if (setjmp(png_jmpbuf(session.png)) != 0) return false;
  png_set_read_fn(session.png, &session, ReadFromMemory);
  // The pixel limit is checked by the caller with its own message; libpng's own stays out.
  png_set_user_limits(session.png, 0x7fffffff, 0x7fffffff);
  png_read_info(session.png, session.info);
  width = png_get_image_width(session.png, session.info);
  height = png_get_image_height(session.png, session.info);
  session.storedBitsPerPixel = std::uint32_t{png_get_channels(session.png, session.info)} *
                               png_get_bit_depth(session.png, session.info);
  // Refused by the caller: libpng's row buffers for it are not taken.
  if (!PictureSizeRefusal(width, height).empty()) return true;
  png_set_expand(session.png);
  png_set_scale_16(session.png);
  png_set_gray_to_rgb(session.png);
  png_set_add_alpha(session.png, 0xFF, PNG_FILLER_AFTER);
  session.passes = png_set_interlace_handling(session.png);
  png_read_update_info(session.png, session.info);
  return png_get_rowbytes(session.png, session.info) == 4 * std::size_t{width};
}

// `rows` holds the whole picture for interlaced files, one row otherwise.
bool ReadPixels(PngSession& session, Picture& raster, std::uint8_t* rows, bool whole) {
  if (setjmp(png_jmpbuf(session.png)) != 0) return false;
  const auto width = static_cast<std::size_t>(raster.width);
  const auto height = static_cast<std::size_t>(raster.height);
  if (whole) {
    for (int pass = 0; pass < session.passes; ++pass) {
      for (std::size_t y = 0; y < height; ++y)
        png_read_row(session.png, rows + 4 * width * y, nullptr);
    }
  }
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* from = rows + (whole ? 4 * width * y : 0);
    if (!whole) png_read_row(session.png, rows, nullptr);
    std::uint8_t* to = TopDownRow(raster, static_cast<std::int64_t>(y));
    for (std::size_t x = 0; x < width; ++x, from += 4, to += 3) {
      PutOnWhite(to, from[0], from[1], from[2], from[3]);
    }
  }
  png_read_end(session.png, session.info);
  return true;
}

// What the file's chunks hold, walked before libpng reads them: the compressed pixel data, and
// whether an orientation tag may turn the picture (it may follow the data).
struct ChunkSurvey {
  std::uint64_t dataBytes = 0;
  bool exif = false;
};

ChunkSurvey SurveyChunks(std::span<const std::uint8_t> contents) {
  ChunkSurvey survey;
  std::size_t at = 8;
  while (contents.size() - at >= 12) {
    const std::uint8_t* chunk = contents.data() + at;
    const std::uint64_t length = std::uint64_t{chunk[0]} << 24 | std::uint64_t{chunk[1]} << 16 |
                                 std::uint64_t{chunk[2]} << 8 | chunk[3];
    if (std::memcmp(chunk + 4, "IDAT", 4) == 0) survey.dataBytes += length;
    if (std::memcmp(chunk + 4, "eXIf", 4) == 0) survey.exif = true;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0 || length > contents.size() - at - 12) break;
    at += 12 + static_cast<std::size_t>(length);
  }
  return survey;
}

// Deflate gives at most 258 bytes for 2 bits (a longest match and its distance, 1 bit each).
constexpr std::uint64_t kDeflateMostBytesPerByte = 1032;

int OrientationOf(const PngSession& session) {
  png_uint_32 size = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(session.png, session.info, &size, &exif) == 0 || exif == nullptr) return 1;
  return ExifOrientation({exif, size});
}

}  // namespace

PictureLoad DecodePng(std::span<const std::uint8_t> contents, int& orientation,
                      const PictureAdmission& admit) {
  PngSession session;
  session.contents = contents;
  session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, ExitOnError, IgnoreWarning);
  if (session.png != nullptr) session.info = png_create_info_struct(session.png);
  if (session.png == nullptr || session.info == nullptr) return {Picture(), kNoMemoryForPicture};

  png_uint_32 width = 0, height = 0;
  if (!ReadHeader(session, width, height)) {
    return {Picture(), std::string("broken picture: ") +
                           (session.message[0] != '\0' ? session.message : "cannot decode")};
  }
  if (std::string refusal = PictureSizeRefusal(width, height); !refusal.empty()) {
    return {Picture(), std::move(refusal)};
  }
  const ChunkSurvey survey = SurveyChunks(contents);
  const std::uint64_t storedBits = std::uint64_t{width} * height * session.storedBitsPerPixel;
  if (survey.dataBytes * kDeflateMostBytesPerByte < storedBits / 8) {
    return {Picture(), ImplausiblySmall(contents.size(), width, height)};
  }
  const bool whole = png_get_interlace_type(session.png, session.info) != PNG_INTERLACE_NONE;
  // The raster (twice if it may have to be turned), the expanded rows (all of them for an
  // interlaced file) and libpng's two rows of the stored data.
  const std::int64_t raster = PictureBytes(width, height);
  const std::int64_t need = raster * (survey.exif ? 2 : 1) +
                            4 * std::int64_t{width} * (whole ? std::int64_t{height} : 1) +
                            2 * 8 * std::int64_t{width} + (1 << 20);
  if (std::string refusal = Admit(admit, width, height, need); !refusal.empty()) {
    return {Picture(), std::move(refusal)};
  }

  PictureLoad loaded;
  std::vector<std::uint8_t> rows;
  try {
    rows.resize(4 * std::size_t{width} * (whole ? std::size_t{height} : 1));
  } catch (const std::bad_alloc&) {
    return {Picture(), kNoMemoryForPicture};
  }
  if (!AllocatePicture(loaded.picture, static_cast<std::int32_t>(width),
                       static_cast<std::int32_t>(height))) {
    return {Picture(), kNoMemoryForPicture};
  }
  if (!ReadPixels(session, loaded.picture, rows.data(), whole)) {
    return {Picture(), std::string("broken picture: ") + session.message};
  }
  orientation = OrientationOf(session);
  return loaded;
}

}  // namespace kelvaro
