// JPEG decoding on libjpeg-turbo, straight into the raster's blue-green-red rows; damaged data,
// which libjpeg would patch over with invented pixels, is refused.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "loader/exif_orientation.h"
#include "loader/format_readers.h"
#include "loader/picture_canvas.h"

namespace kelvaro {

namespace {

// A progressive file may repeat scans without end; real encoders stay far below this.
constexpr int kMaxScans = 500;

struct JpegSession {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf escape{};
  char message[JMSG_LENGTH_MAX] = {};
  char damage[JMSG_LENGTH_MAX] = {};  // the first warning that says the data is damaged
  jpeg_source_mgr source{};
  bool cutOff = false;  // the data ended before the picture's end marker
};

JpegSession& SessionOf(j_common_ptr common) {
  return *static_cast<JpegSession*>(common->client_data);
}

void ExitOnError(j_common_ptr common) {
  JpegSession& session = SessionOf(common);
  (*common->err->format_message)(common, session.message);
  // Its arrays would not fit the memory counted for them from the header.
  if (common->err->msg_code == JERR_NO_BACKING_STORE) {
    std::strcpy(session.message, "the decoder needs more memory than the header declares");
  }
  std::longjmp(session.escape, 1);
}

// libjpeg goes on after damage with made-up pixels and only warns; keep the first such warning.
void NoteWarning(j_common_ptr common, int level) {
  if (level >= 0) return;  // trace messages
  JpegSession& session = SessionOf(common);
  if (session.damage[0] != '\0') return;
  char text[JMSG_LENGTH_MAX];
  (*common->err->format_message)(common, text);
  // No allocation here: this runs inside libjpeg, where nothing may throw.
  char lower[JMSG_LENGTH_MAX];
  for (std::size_t i = 0; i < sizeof text; ++i) {
    const char c = text[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (std::strstr(lower, "premature end") != nullptr || std::strstr(lower, "corrupt") != nullptr) {
    std::memcpy(session.damage, text, sizeof text);
  }
}

void CountScans(j_common_ptr common) {
  if (!common->is_decompressor) return;
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMaxScans) {
    std::strcpy(SessionOf(common).message, "too many scans in a progressive JPEG");
    std::longjmp(SessionOf(common).escape, 1);
  }
}

// The whole file is one buffer; past its end comes an end marker, and the cut is remembered so
// that libjpeg's warnings about the data it then misses name the damage first.
void InitSource(j_decompress_ptr) {}

boolean FillPastTheEnd(j_decompress_ptr info) {
  static constexpr JOCTET kEndMarker[] = {0xFF, JPEG_EOI};
  SessionOf(reinterpret_cast<j_common_ptr>(info)).cutOff = true;
  info->src->next_input_byte = kEndMarker;
  info->src->bytes_in_buffer = sizeof kEndMarker;
  return TRUE;
}

void SkipData(j_decompress_ptr info, long count) {
  jpeg_source_mgr& source = *info->src;
  while (count > 0) {
    const auto step = std::min(static_cast<std::size_t>(count), source.bytes_in_buffer);
    source.next_input_byte += step;
    source.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
    if (count > 0) FillPastTheEnd(info);
  }
}

void TermSource(j_decompress_ptr) {}

// The two halves run under setjmp and hold nothing that needs destroying, so the jump out of
// libjpeg skips no destructor.
bool ReadHeader(JpegSession& session, std::span<const std::uint8_t> contents) {
  if (setjmp(session.escape) != 0) return false;
  session.source.next_input_byte = contents.data();
  session.source.bytes_in_buffer = contents.size();
  session.source.init_source = InitSource;
  session.source.fill_input_buffer = FillPastTheEnd;
  session.source.skip_input_data = SkipData;
  session.source.resync_to_restart = jpeg_resync_to_restart;
  session.source.term_source = TermSource;
  session.info.src = &session.source;
  jpeg_save_markers(&session.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&session.info, TRUE);
  const bool cmyk =
      session.info.jpeg_color_space == JCS_CMYK || session.info.jpeg_color_space == JCS_YCCK;
  session.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  return true;
}

bool ReadPixels(JpegSession& session, Picture& raster, std::uint8_t* cmykRow) {
  if (setjmp(session.escape) != 0) return false;
  jpeg_start_decompress(&session.info);
  // Several rows a call spare libjpeg its own copy through the upsampler's buffer.
  constexpr JDIMENSION kRowsPerCall = 16;
  JSAMPROW rows[kRowsPerCall];
  while (session.info.output_scanline < session.info.output_height) {
    const JDIMENSION y = session.info.output_scanline;
    if (cmykRow == nullptr) {
      const JDIMENSION count = std::min(kRowsPerCall, session.info.output_height - y);
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = TopDownRow(raster, y + i);
      if (jpeg_read_scanlines(&session.info, rows, count) == 0) break;
      continue;
    }
    rows[0] = cmykRow;
    if (jpeg_read_scanlines(&session.info, rows, 1) != 1) break;
    // Adobe writes CMYK inverted; scale each colour by the black channel as the window's
    // reader did.
    std::uint8_t* row = TopDownRow(raster, y);
    for (JDIMENSION x = 0; x < session.info.output_width; ++x) {
      const unsigned k = cmykRow[4 * x + 3];
      row[3 * x] = static_cast<std::uint8_t>(k * cmykRow[4 * x + 2] / 255);
      row[3 * x + 1] = static_cast<std::uint8_t>(k * cmykRow[4 * x + 1] / 255);
      row[3 * x + 2] = static_cast<std::uint8_t>(k * cmykRow[4 * x] / 255);
    }
  }
  jpeg_finish_decompress(&session.info);
  return true;
}

int OrientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
        std::memcmp(marker->data, "Exif\0\0", 6) != 0) {
      continue;
    }
    return ExifOrientation({marker->data + 6, marker->data_length - 6});
  }
  return 1;
}

// What libjpeg will hold for the picture, from its header: the whole image's coefficients when
// the picture comes in several scans (progressive, or one scan a component), 64 two-byte values
// a block; its row buffers (a generous bound: a few block rows of every component); and the
// number of blocks, each of which costs at least one bit of Huffman-coded data.
struct DecoderMemory {
  std::int64_t wholeImage = 0;
  std::int64_t rows = 0;
  std::int64_t blocks = 0;
};

DecoderMemory MemoryOf(const jpeg_decompress_struct& info) {
  DecoderMemory memory;
  const bool severalScans = info.progressive_mode || info.comps_in_scan < info.num_components;
  const auto roundUp = [](std::int64_t value, std::int64_t step) {
    return step > 0 ? (value + step - 1) / step * step : value;
  };
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    const std::int64_t across = component.width_in_blocks;
    const std::int64_t down = component.height_in_blocks;
    memory.blocks += across * down;
    if (severalScans) {
      memory.wholeImage += roundUp(across, component.h_samp_factor) *
                           roundUp(down, component.v_samp_factor) * DCTSIZE2 *
                           static_cast<std::int64_t>(sizeof(JCOEF));
    }
  }
  const std::int64_t width = roundUp(info.image_width, 16);
  memory.rows = 256 * width * std::max(info.num_components, 4) + (2 << 20);
  return memory;
}

struct Decompressor {
  JpegSession& session;
  explicit Decompressor(JpegSession& s) : session(s) { jpeg_create_decompress(&session.info); }
  ~Decompressor() { jpeg_destroy_decompress(&session.info); }
};

}  // namespace

PictureLoad DecodeJpeg(std::span<const std::uint8_t> contents, int& orientation,
                       const PictureAdmission& admit) {
  JpegSession session;
  session.info.err = jpeg_std_error(&session.errors);
  session.errors.error_exit = ExitOnError;
  session.errors.emit_message = NoteWarning;
  session.info.client_data = &session;
  const Decompressor decompressor(session);
  session.progress.progress_monitor = CountScans;
  session.info.progress = &session.progress;

  PictureLoad loaded;
  if (!ReadHeader(session, contents)) {
    loaded.failure = std::string("broken picture: ") + session.message;
    return loaded;
  }
  const std::int64_t width = session.info.image_width;
  const std::int64_t height = session.info.image_height;
  if (std::string refusal = PictureSizeRefusal(width, height); !refusal.empty()) {
    loaded.failure = std::move(refusal);
    return loaded;
  }
  const DecoderMemory memory = MemoryOf(session.info);
  if (!session.info.arith_code && 8 * static_cast<std::int64_t>(contents.size()) < memory.blocks) {
    loaded.failure = ImplausiblySmall(contents.size(), width, height);
    return loaded;
  }
  orientation = OrientationOf(session.info);
  const std::int64_t raster = PictureBytes(width, height);
  const std::int64_t cmykBytes = session.info.out_color_space == JCS_CMYK ? 4 * width : 0;
  if (std::string refusal =
          Admit(admit, width, height,
                raster * (orientation != 1 ? 2 : 1) + cmykBytes + memory.wholeImage + memory.rows);
      !refusal.empty()) {
    loaded.failure = std::move(refusal);
    return loaded;
  }
  // libjpeg's own arrays stay within what was counted: beyond it the decoder stops.
  session.info.mem->max_memory_to_use = static_cast<long>(memory.wholeImage + memory.rows);
  std::vector<std::uint8_t> cmykRow;
  if (!AllocatePicture(loaded.picture, static_cast<std::int32_t>(width),
                       static_cast<std::int32_t>(height))) {
    loaded.failure = kNoMemoryForPicture;
    return loaded;
  }
  if (session.info.out_color_space == JCS_CMYK) {
    try {
      cmykRow.resize(static_cast<std::size_t>(4 * width));
    } catch (const std::bad_alloc&) {
      loaded = {Picture(), kNoMemoryForPicture};
      return loaded;
    }
  }
  const bool decoded =
      ReadPixels(session, loaded.picture, cmykRow.empty() ? nullptr : cmykRow.data());
  if (!decoded) {
    loaded = {Picture(), std::string("broken picture: ") + session.message};
  } else if (session.damage[0] != '\0') {
    loaded = {Picture(), std::string("broken picture: ") + session.damage};
  } else if (session.cutOff) {
    loaded = {Picture(), "broken picture: Premature end of JPEG file"};
  }
  return loaded;
}

}  // namespace kelvaro
