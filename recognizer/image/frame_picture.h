// Framing a picture with the recognition's white border while turning its pixels into the
// driver's raster (blue, green, red, bottom row first) in the same sweep, so no copy comes between.
#pragma once

#include <cstdint>
#include <string_view>

#include "kelvaro/picture_view.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

// White pixels on each side of the framed picture.
inline constexpr std::int32_t kFrameBorder = 10;

// Wider or higher pictures would overflow the 32-bit stride of the framed raster.
inline constexpr std::int32_t kMaxPictureSide = 0x7fffffff / 4;

// Why the framing cannot read the view ("the picture has no pixels", …), or empty when it has
// pixels and its rows can hold them.
std::string_view PictureFault(const PictureView& picture);

// True when PictureFault finds nothing against the view.
bool IsUsablePicture(const PictureView& picture);

// A raster of width + 20 by height + 20 pixels, the picture at columns and rows 10 onward, white
// around it, the bytes after each row's last pixel zero. The view must be usable. Throws
// std::bad_alloc.
ImageBuffer FramePicture(const PictureView& picture);

// The same framing, which also sums the largest of the three bytes of every framed pixel, the
// frame included, while each row is at hand: the brightness estimate's measure. `stop` is polled
// as the rows go by.
ImageBuffer FramePicture(const PictureView& picture, std::uint64_t& brightestSum,
                         const ReadStop* stop = nullptr);

}  // namespace kelvaro
