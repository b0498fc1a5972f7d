// GIF decoding on giflib: the first frame drawn onto the logical screen, transparent pixels laid
// on white; later frames are not decoded, as for the window's reader.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "loader/format_readers.h"
#include "loader/picture_canvas.h"

namespace kelvaro {

namespace {

constexpr const char* kTruncated = "broken picture: the file is truncated";
constexpr std::int64_t kLzwPixelsPerByte = 4096;

struct GifSource {
  std::span<const std::uint8_t> contents;
  std::size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* data, int length) {
  auto& source = *static_cast<GifSource*>(gif->UserData);
  const std::size_t wanted = length < 0 ? 0 : static_cast<std::size_t>(length);
  const std::size_t given = std::min(wanted, source.contents.size() - source.position);
  std::memcpy(data, source.contents.data() + source.position, given);
  source.position += given;
  return static_cast<int>(given);
}

struct OpenGif {
  GifFileType* gif = nullptr;
  ~OpenGif() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
};

std::string Broken(int error) {
  if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) return kTruncated;
  const char* text = GifErrorString(error);
  return std::string("broken picture: ") + (text != nullptr ? text : "cannot decode");
}

// The frame's rows in the order the file stores them: interlaced frames come in four passes.
std::int64_t FrameRow(std::int64_t index, std::int64_t height, bool interlaced) {
  if (!interlaced) return index;
  constexpr std::int64_t kStart[] = {0, 4, 2, 1};
  constexpr std::int64_t kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const std::int64_t rows =
        height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (index < rows) return kStart[pass] + index * kStep[pass];
    index -= rows;
  }
  return -1;
}

PictureLoad DrawFirstFrame(GifFileType* gif, int transparent, const GifSource& source,
                           const PictureAdmission& admit) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return {Picture(), Broken(gif->Error)};
  const GifImageDesc& frame = gif->Image;
  const std::int64_t frameWidth = frame.Width, frameHeight = frame.Height;
  if (frameWidth * frameHeight > kImplausiblePicturePixels) {
    return {Picture(), "broken picture: impossible frame size " + std::to_string(frameWidth) +
                           " x " + std::to_string(frameHeight)};
  }
  if (frameWidth * frameHeight > kMaxPicturePixels) {
    return {Picture(), PictureTooLarge(frameWidth, frameHeight)};
  }
  // An LZW code gives at most one string of the 4096-entry table, so a byte of data stands for
  // at most 4096 pixels (far more than any real encoder reaches).
  const std::size_t left = source.contents.size() - source.position;
  if (static_cast<std::int64_t>(left) * kLzwPixelsPerByte < frameWidth * frameHeight) {
    return {Picture(), ImplausiblySmall(source.contents.size(), frameWidth, frameHeight)};
  }
  // The screen's raster, one frame row and giflib's code table.
  const std::int64_t need = PictureBytes(gif->SWidth, gif->SHeight) + frameWidth + (64 << 10);
  if (std::string refusal = Admit(admit, gif->SWidth, gif->SHeight, need); !refusal.empty()) {
    return {Picture(), std::move(refusal)};
  }
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  PictureLoad loaded;
  if (!AllocatePicture(loaded.picture, gif->SWidth, gif->SHeight))
    return {Picture(), kNoMemoryForPicture};
  // Around the frame the screen shows its background colour, or nothing (white here) when the
  // frame has a transparent colour. As the window's reader had it: an index past the colour
  // table is white, and a file without any colour table is black throughout.
  const ColorMapObject* screen = gif->SColorMap;
  GifColorType background{255, 255, 255};
  if (transparent < 0 && screen == nullptr) background = {0, 0, 0};
  if (transparent < 0 && screen != nullptr && gif->SBackGroundColor < screen->ColorCount) {
    background = screen->Colors[gif->SBackGroundColor];
  }
  for (std::int64_t y = 0; y < gif->SHeight; ++y) {
    std::uint8_t* row = TopDownRow(loaded.picture, y);
    for (std::int64_t x = 0; x < gif->SWidth; ++x, row += 3) {
      row[0] = background.Blue, row[1] = background.Green, row[2] = background.Red;
    }
  }
  std::vector<GifPixelType> line;
  try {
    line.resize(static_cast<std::size_t>(std::max(frame.Width, 1)));
  } catch (const std::bad_alloc&) {
    return {Picture(), kNoMemoryForPicture};
  }
  for (std::int64_t i = 0; i < frameHeight; ++i) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
      return {Picture(), Broken(gif->Error)};
    const std::int64_t y = frame.Top + FrameRow(i, frameHeight, frame.Interlace);
    if (y < 0 || y >= gif->SHeight) continue;
    std::uint8_t* row = TopDownRow(loaded.picture, y);
    for (std::int64_t fx = 0; fx < frameWidth; ++fx) {
      const std::int64_t x = frame.Left + fx;
      if (x >= gif->SWidth) break;
      const int index = line[static_cast<std::size_t>(fx)];
      if (index == transparent) continue;
      std::uint8_t* to = row + 3 * x;
      if (colours == nullptr || index >= colours->ColorCount) {
        std::memset(to, colours == nullptr ? 0 : 255, 3);
        continue;
      }
      const GifColorType& c = colours->Colors[index];
      to[0] = c.Blue, to[1] = c.Green, to[2] = c.Red;
    }
  }
  return loaded;
}

}  // namespace

PictureLoad DecodeGif(std::span<const std::uint8_t> contents, const PictureAdmission& admit) {
  GifSource source{contents};
  int error = 0;
  OpenGif open;
  open.gif = DGifOpen(&source, ReadFromMemory, &error);
  if (open.gif == nullptr) return {Picture(), Broken(error)};
  GifFileType* gif = open.gif;
  const std::int64_t width = gif->SWidth, height = gif->SHeight;
  if (width * height > kImplausiblePicturePixels) {
    return {Picture(), "broken picture: impossible screen size " + std::to_string(width) + " x " +
                           std::to_string(height)};
  }
  if (width < 1 || height < 1) return {Picture(), "picture has no pixels"};
  if (std::string refusal = PictureSizeRefusal(width, height); !refusal.empty()) {
    return {Picture(), std::move(refusal)};
  }

  int transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return {Picture(), Broken(gif->Error)};
    if (record == TERMINATE_RECORD_TYPE)
      return {Picture(), "broken picture: no frame in the GIF file"};
    if (record == IMAGE_DESC_RECORD_TYPE) {
      PictureLoad loaded = DrawFirstFrame(gif, transparent, source, admit);
      // giflib stops after the first frame here; a cut-off file still lacks its trailer.
      if (loaded && contents.back() != ';') return {Picture(), kTruncated};
      return loaded;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return {Picture(), Broken(gif->Error)};
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          transparent = control.TransparentColor;
        }
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return {Picture(), Broken(gif->Error)};
      }
    }
  }
}

}  // namespace kelvaro
