// Arbitrary pictures through the library's entry, laid out in every pixel format, padded, bottom
// up and with a negative stride, and read with a pool of threads or without: one picture must read
// alike however its view describes it and however many threads search it.
// Input: pixel bytes and the trailer of fuzz_raster.h. Its layout byte's bits 3–5 are the row
// padding and bits 6–7 pick the layout; its option byte: 1 exact, 2 three symbols, 4 a pool,
// 8–16 how far the extended search goes.
// Each input reads the BGR view and one other layout, so that a run covers every pairing.
#include <kelvaro/kelvaro.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_raster.h"

namespace {

// Extended attempts before the read is cancelled, by the option byte's bits 3–4: most inputs stop
// after the census and the first routes, a quarter go on to the later ones on larger copies.
constexpr std::array<int, 4> kExtendedAttempts = {2, 4, 6, 12};
// Larger pictures read more slowly without reaching new code.
constexpr std::int32_t kMaxSide = 256;

struct Layout {
  kelvaro::PixelFormat format;
  bool bottomUpMemory;  // rows stored bottom first
  bool negativeStride;  // viewed from the last stored row backwards
  std::size_t padding;  // bytes after each row
};

// The picture (blue, green, red, top row first) stored as `layout` says, and its view.
kelvaro::PictureView LayOut(const std::vector<std::uint8_t>& bgr, int width, int height,
                            const Layout& layout, std::vector<std::uint8_t>& memory) {
  const std::size_t bytes = static_cast<std::size_t>(kelvaro::BytesPerPixel(layout.format));
  const std::size_t row = bytes * static_cast<std::size_t>(width) + layout.padding;
  memory.assign(row * static_cast<std::size_t>(height), 0x5a);
  const bool rgbOrder =
      layout.format == kelvaro::PixelFormat::kRgb || layout.format == kelvaro::PixelFormat::kRgba;
  for (int y = 0; y < height; ++y) {
    const int stored = layout.bottomUpMemory ? height - 1 - y : y;
    std::uint8_t* out = memory.data() + static_cast<std::size_t>(stored) * row;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p =
          bgr.data() + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x));
      std::uint8_t* q = out + bytes * static_cast<std::size_t>(x);
      if (bytes == 1) {
        q[0] = p[0];
        continue;
      }
      q[0] = rgbOrder ? p[2] : p[0];
      q[1] = p[1];
      q[2] = rgbOrder ? p[0] : p[2];
      if (bytes == 4) q[3] = static_cast<std::uint8_t>(x * 37 + y);  // alpha, not looked at
    }
  }
  kelvaro::PictureView view{memory.data(), width, height, static_cast<std::ptrdiff_t>(row),
                            layout.format};
  if (layout.negativeStride) {
    view.pixels = memory.data() + static_cast<std::size_t>(height - 1) * row;
    view.stride = -view.stride;
  }
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<kelvaro::fuzzing::FuzzPicture> input =
      kelvaro::fuzzing::PictureFromInput(data, size, kMaxSide);
  if (!input) return 0;
  const int width = input->width;
  const int height = input->height;
  const std::vector<std::uint8_t>& bgr = input->bgr;

  kelvaro::ReadOptions base;
  base.exact = (input->options & 1) != 0;
  base.maxSymbols = (input->options & 2) != 0 ? 3 : 1;
  const int maxExtended = kExtendedAttempts[(input->options >> 3) & 3];
  const auto read = [&base, maxExtended](const kelvaro::PictureView& view,
                                         kelvaro::WorkPool* with) {
    int extended = 0;
    kelvaro::ReadOptions options = base;
    options.pool = with;
    options.onExtendedAttempt = [&extended](const kelvaro::ExtendedAttempt&) { ++extended; };
    options.cancel = [&extended, maxExtended] { return extended >= maxExtended; };
    return kelvaro::ReadBarcodes(view, options);
  };

  const std::size_t padding = input->layoutBits & 7;
  std::vector<Layout> layouts{
      {kelvaro::PixelFormat::kRgb, false, false, padding},
      {kelvaro::PixelFormat::kBgrBottomUp, true, false, padding},
      {kelvaro::PixelFormat::kBgra, true, true, padding},
      {kelvaro::PixelFormat::kRgba, false, false, 0},
  };
  // A grey picture (all three channels alike) may also be given as one byte a pixel; it takes
  // the place of RGBA, the layout nearest to plain BGR.
  if (input->grey) layouts.back() = {kelvaro::PixelFormat::kGrey8, true, true, padding};
  const Layout& other = layouts[static_cast<std::size_t>(input->layoutBits >> 3) & 3];

  std::vector<std::uint8_t> memory;
  const std::vector<kelvaro::ReadResult> reference = read(
      LayOut(bgr, width, height, {kelvaro::PixelFormat::kBgr, false, false, 0}, memory), nullptr);
  // Made once: its threads start with the first read that asks for them and stay for the run.
  static kelvaro::WorkPool pool(2);
  kelvaro::WorkPool* with = (input->options & 4) != 0 ? &pool : nullptr;
  if (read(LayOut(bgr, width, height, other, memory), with) != reference) __builtin_trap();
  return 0;
}
