// Copies turned by any angle: every pixel is sampled where MapToSource says, quarter turns agree
// with the exact turned copies, and the probe finds a tilted symbol's angle and nothing in a
// picture without one.
#include "recognizer/image/rotate_upright.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "recognizer/image/raster_transform.h"
#include "recognizer/search/angle_probe.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

struct Owned {
  ImageBuffer buffer;
  explicit Owned(ImageBuffer b) : buffer(b) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { ReleaseImageBuffer(buffer); }
};

// Blue holds 2x and green 2y: linear in the position, so bilinear sampling recovers the point.
ImageBuffer Ramp(std::int32_t width, std::int32_t height) {
  const std::int64_t stride = StrideForWidth(width);
  ImageBuffer raster{AllocatePixels(stride * height), width, static_cast<std::int32_t>(stride),
                     height, 1};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint8_t* p = raster.pixels + y * raster.stride + 3 * x;
      p[0] = static_cast<std::uint8_t>(2 * x);
      p[1] = static_cast<std::uint8_t>(2 * y);
      p[2] = 0;
    }
  }
  return raster;
}

const std::uint8_t* At(const ImageBuffer& raster, std::int32_t x, std::int32_t y) {
  return raster.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.stride) +
         3 * static_cast<std::size_t>(x);
}

TEST(RotateUpright, EveryPixelOfAnAngledCopyIsSampledAtItsMappedPoint) {
  struct Case {
    double angle;
    std::int32_t turn;
    bool mirrored;
    std::int32_t scale;
  };
  const Case cases[] = {{30, 0, false, 1},   {45, 90, false, 1}, {15, 180, true, 1},
                        {75, 270, false, 2}, {60, 0, true, 3},   {-20, 90, false, 1}};
  Owned source(Ramp(41, 23));
  for (const Case& c : cases) {
    RasterTransform transform{c.turn, c.mirrored, c.scale};
    transform.angle = c.angle;
    Owned copy(TransformedCopy(source.buffer, transform));
    const PixelPoint size = TransformedSize(41, 23, transform);
    ASSERT_EQ(copy.buffer.width, size.x) << c.angle;
    ASSERT_EQ(copy.buffer.height, size.y) << c.angle;
    std::int32_t inside = 0;
    for (std::int32_t y = 0; y < size.y; ++y) {
      for (std::int32_t x = 0; x < size.x; ++x) {
        const RealPoint s = MapToSource(transform, 41, 23, {x * 1.0, y * 1.0});
        // Away from the source's border, where the copy blends with the white beyond.
        if (s.x < 1.5 || s.y < 1.5 || s.x > 38.5 || s.y > 20.5) continue;
        ++inside;
        const std::uint8_t* p = At(copy.buffer, x, y);
        EXPECT_NEAR(p[0], 2 * s.x, 2.5) << c.angle << " at " << x << "," << y;
        EXPECT_NEAR(p[1], 2 * s.y, 2.5) << c.angle << " at " << x << "," << y;
      }
    }
    // Turning keeps the area; a point off by the copy's centre would leave much of it out.
    EXPECT_GT(inside, 38 * 19 * c.scale * c.scale * 9 / 10) << c.angle;
  }
}

TEST(RotateUpright, QuarterTurnsByAngleAreTheExactTurnedCopies) {
  Owned source(Ramp(13, 7));
  for (std::int32_t turn : {90, 180, 270}) {
    Owned exact(TransformedCopy(source.buffer, RasterTransform{turn}));
    Owned turned(RotatedCopy(source.buffer, turn));
    ASSERT_EQ(turned.buffer.width, exact.buffer.width) << turn;
    ASSERT_EQ(turned.buffer.height, exact.buffer.height) << turn;
    for (std::int32_t y = 0; y < exact.buffer.height; ++y) {
      EXPECT_EQ(std::memcmp(At(turned.buffer, 0, y), At(exact.buffer, 0, y),
                            3 * static_cast<std::size_t>(exact.buffer.width)),
                0)
          << turn << " row " << y;
    }
  }
}

// A drawn symbol turned by `degrees` the way RotatedCopy turns, onto white.
ImageBuffer TiltedSymbol(double degrees, std::int32_t module, std::int32_t columns) {
  testing::SymbolRequest request;
  request.data = testing::Bytes("PROBE THE ANGLE OF THIS LABEL 0123456789");
  request.columns = columns;
  request.securityLevel = 2;
  ImageBuffer upright = testing::OwnedImageBuffer(testing::DrawSymbol(
      testing::EncodePdf417(request), testing::DrawRequest{module, 3 * module, 10 * module}));
  ImageBuffer tilted = RotatedCopy(upright, degrees);
  ReleaseImageBuffer(upright);
  return tilted;
}

// The turn onto the nearest quarter turn, -45° to 45°.
double OffQuarter(double degrees) {
  const double off = std::fmod(std::fmod(degrees, 90.0) + 90.0, 90.0);
  return off > 45.0 ? off - 90.0 : off;
}

TEST(AngleProbe, MeasuresTheTiltThatTurnsASymbolOntoAQuarterTurn) {
  struct Case {
    double tilt;  // turning the tilted symbol by minus this makes it upright
    std::int32_t module;
    std::int32_t columns;
  };
  // Every quarter, both ways, modules of 3 and 4 px; and small tilts, which the route leaves to
  // the passes but the probe still measures.
  const Case cases[] = {{15, 3, 4},  {30, 3, 5},  {45, 3, 6},  {60, 3, 3}, {75, 3, 8},
                        {135, 3, 4}, {210, 3, 6}, {330, 3, 5}, {52, 3, 4}, {-8, 3, 4},
                        {100, 4, 2}, {3, 3, 5},   {245, 4, 3}};
  for (const Case& c : cases) {
    Owned picture(TiltedSymbol(c.tilt, c.module, c.columns));
    const TiltEstimate estimate = EstimateTilt(picture.buffer);
    EXPECT_GE(estimate.support, 2) << c.tilt;
    // Within a few degrees, which the passes and the outline's resampling take up.
    EXPECT_NEAR(OffQuarter(estimate.angle + c.tilt), 0.0, 3.0) << c.tilt << " " << estimate.angle;
  }
}

TEST(AngleProbe, FindsNoAngleWithoutASymbol) {
  std::mt19937 random(11);
  struct Case {
    const char* name;
    std::int32_t grain;    // noise amplitude
    std::int32_t stripes;  // period of diagonal stripes, 0 for none
  };
  const Case cases[] = {
      {"blank", 0, 0}, {"noise", 60, 0}, {"stripes", 10, 9}, {"fine stripes", 0, 4}};
  for (const Case& c : cases) {
    Raster raster = testing::SolidRaster(400, 300, 200, 200, 200);
    for (std::int32_t y = 0; y < raster.height; ++y) {
      for (std::int32_t x = 0; x < raster.width; ++x) {
        int v = 200;
        if (c.stripes > 0 && (x + y) % c.stripes < c.stripes / 2) v = 40;
        if (c.grain > 0)
          v += static_cast<int>(random() % static_cast<unsigned>(2 * c.grain + 1)) - c.grain;
        std::memset(raster.pixels.data() + y * raster.stride + 3 * x, std::clamp(v, 0, 255), 3);
      }
    }
    Owned picture(testing::OwnedImageBuffer(raster));
    EXPECT_LT(EstimateTilt(picture.buffer).support, 2) << c.name;
  }
}

}  // namespace
}  // namespace kelvaro
