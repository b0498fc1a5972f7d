// Arbitrary pictures through the library's entry, laid out in every pixel format, padded, bottom
// up and with a negative stride, and read with a pool of threads or without: one picture must read
// alike however its view describes it and however many threads search it.
// Input: flags, width and height (one byte each, plus one), then pixel bytes, repeated to fill.
// Flags: 1 grey, 2 exact, 4 three symbols, 8–32 the row padding, 64 a pool for every other layout.
#include <kelvaro/kelvaro.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Enough extended attempts to pass the census and the first routes; the rest only repeats them
// on larger copies.
constexpr int kMaxExtendedAttempts = 12;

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
  if (size < 4) return 0;
  const std::uint8_t flags = data[0];
  const int width = data[1] + 1;
  const int height = data[2] + 1;
  const std::uint8_t* pixels = data + 3;
  const std::size_t count = size - 3;
  // A grey picture (all three channels alike) may also be given as one byte a pixel.
  const bool grey = (flags & 1) != 0;
  std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(width) *
                                static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = pixels[(grey ? i / 3 : i) % count];

  kelvaro::ReadOptions base;
  base.exact = (flags & 2) != 0;
  base.maxSymbols = (flags & 4) != 0 ? 3 : 1;
  // Every other layout is read with a pool of two threads when the flags ask for it.
  kelvaro::WorkPool pool(2);
  const bool pooled = (flags & 64) != 0;
  const auto read = [&base](const kelvaro::PictureView& view, kelvaro::WorkPool* with = nullptr) {
    int extended = 0;
    kelvaro::ReadOptions options = base;
    options.pool = with;
    options.onExtendedAttempt = [&extended](const kelvaro::ExtendedAttempt&) { ++extended; };
    options.cancel = [&extended] { return extended >= kMaxExtendedAttempts; };
    return kelvaro::ReadBarcodes(view, options);
  };

  const std::size_t padding = (flags >> 3) & 7;
  std::vector<std::uint8_t> memory;
  const std::vector<kelvaro::ReadResult> reference =
      read(LayOut(bgr, width, height, {kelvaro::PixelFormat::kBgr, false, false, 0}, memory));
  std::vector<Layout> layouts{
      {kelvaro::PixelFormat::kRgb, false, false, padding},
      {kelvaro::PixelFormat::kBgrBottomUp, true, false, padding},
      {kelvaro::PixelFormat::kBgra, true, true, padding},
      {kelvaro::PixelFormat::kRgba, false, false, 0},
  };
  if (grey) layouts.push_back({kelvaro::PixelFormat::kGrey8, true, true, padding});
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    kelvaro::WorkPool* with = pooled && i % 2 == 0 ? &pool : nullptr;
    if (read(LayOut(bgr, width, height, layouts[i], memory), with) != reference) __builtin_trap();
  }
  return 0;
}
