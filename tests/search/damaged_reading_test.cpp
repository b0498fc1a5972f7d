// Damaged, cut-off and compact symbols read end to end through the library: each kind of damage
// read when the check codewords can prove it, refused otherwise, and never read wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "tests/support/picture_views.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::Bytes;
using testing::DrawRequest;
using testing::DrawSymbol;
using testing::EncodePdf417;
using testing::LayOut;
using testing::ModuleRows;
using testing::SymbolRequest;

constexpr DrawRequest kDraw{2, 6, 20};
constexpr std::int32_t kStartModules = 17;
constexpr std::int32_t kCodewordModules = 17;

enum class Outcome { kRead, kRefused, kWrong };

Outcome Read(const Raster& picture, const std::vector<std::uint8_t>& expected, bool exact,
             ReadResult* kept = nullptr) {
  const testing::HeldPicture held = LayOut(picture, {});
  ReadOptions options;
  options.exact = exact;
  const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
  if (results.empty() || results[0].status != ReadStatus::kRead) return Outcome::kRefused;
  if (kept != nullptr) *kept = results[0];
  return results[0].payload == expected ? Outcome::kRead : Outcome::kWrong;
}

// The picture's pixels from module `m0` to `m1` (exclusive) across symbol rows r0..r1 painted
// `grey`; the raster is bottom-up.
void Paint(Raster& picture, std::int32_t m0, std::int32_t m1, std::int32_t r0, std::int32_t r1,
           std::uint8_t grey) {
  const std::int32_t x0 = kDraw.margin + m0 * kDraw.moduleWidth;
  const std::int32_t x1 = std::min(picture.width, kDraw.margin + m1 * kDraw.moduleWidth);
  const std::int32_t y0 = kDraw.margin + r0 * kDraw.rowHeight;
  const std::int32_t y1 = std::min(picture.height, kDraw.margin + (r1 + 1) * kDraw.rowHeight);
  for (std::int32_t py = y0; py < y1; ++py) {
    std::uint8_t* row = picture.pixels.data() +
                        static_cast<std::size_t>((picture.height - 1 - py) * picture.stride);
    for (std::int32_t x = x0; x < x1; ++x) std::fill_n(row + 3 * x, 3, grey);
  }
}

void Disc(Raster& picture, std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  for (std::int32_t y = std::max(0, cy - radius); y < std::min(picture.height, cy + radius + 1);
       ++y) {
    std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y * picture.stride);
    for (std::int32_t x = std::max(0, cx - radius); x < std::min(picture.width, cx + radius + 1);
         ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
        std::fill_n(row + 3 * x, 3, std::uint8_t{0});
      }
    }
  }
}

struct Tally {
  int tried = 0, read = 0, refused = 0, wrong = 0;
  void Count(Outcome o) {
    ++tried;
    (o == Outcome::kRead ? read : o == Outcome::kRefused ? refused : wrong) += 1;
  }
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  return out << t.read << " read, " << t.refused << " refused, " << t.wrong << " wrong of "
             << t.tried;
}

std::string Payload(std::int32_t seed) {
  std::string text = "DAMAGED " + std::to_string(seed) + " ";
  std::mt19937 random(static_cast<std::uint32_t>(seed));
  while (text.size() < 60 + random() % 80) text += static_cast<char>('A' + random() % 26);
  return text;
}

struct Symbol {
  ModuleRows modules;
  Raster picture;
  std::vector<std::uint8_t> data;
};

Symbol Make(std::int32_t seed, std::int32_t columns, std::int32_t level, bool compact = false) {
  SymbolRequest request;
  request.data = Bytes(Payload(seed));
  request.columns = columns;
  request.securityLevel = level;
  request.compact = compact;
  Symbol s;
  s.modules = EncodePdf417(request);
  s.picture = DrawSymbol(s.modules, kDraw);
  s.data = request.data;
  return s;
}

// One kind of damage, placed by `seed`; gives the codewords it takes (-1: not known).
using Damage = std::int32_t (*)(Symbol&, std::int32_t seed);

// Blank data columns covering about k/2 codewords.
std::int32_t VerticalBand(Symbol& s, std::int32_t seed) {
  const std::int32_t k = 2 << s.modules.securityLevel;
  const std::int32_t band = std::clamp(k / 2 / s.modules.rows, 1, s.modules.columns - 1);
  const std::int32_t first = seed % (s.modules.columns - band + 1);
  Paint(s.picture, kStartModules + kCodewordModules * (1 + first),
        kStartModules + kCodewordModules * (1 + first + band), 0, s.modules.rows - 1, 255);
  return band * s.modules.rows;
}

// Blank data columns covering more codewords than there are check codewords: beyond any proof.
std::int32_t WideBand(Symbol& s, std::int32_t seed) {
  const std::int32_t k = 2 << s.modules.securityLevel;
  const std::int32_t band = std::min(s.modules.columns, k / s.modules.rows + 1);
  const std::int32_t first = seed % (s.modules.columns - band + 1);
  Paint(s.picture, kStartModules + kCodewordModules * (1 + first),
        kStartModules + kCodewordModules * (1 + first + band), 0, s.modules.rows - 1, 255);
  return band * s.modules.rows;
}

// A black stain across 1 to 3 whole rows, the row indicators and patterns included.
std::int32_t HorizontalStain(Symbol& s, std::int32_t seed) {
  const std::int32_t height = 1 + seed % 3;
  const std::int32_t first = 1 + (seed * 7) % std::max(1, s.modules.rows - height - 1);
  Paint(s.picture, 0, s.modules.width, first, first + height - 1, 0);
  // Under a stain of two rows the rows either side share a cluster, and the scan reads them as
  // one row: one of them is lost too.
  return (height == 2 ? 3 : height) * s.modules.columns;
}

// The right side cut away: the stop pattern, then the right indicator, then data columns.
std::int32_t RightCut(Symbol& s, std::int32_t seed) {
  static constexpr std::int32_t kCuts[] = {9, 18, 35, 52, 69};
  const std::int32_t cut = kCuts[seed % 5];
  Paint(s.picture, s.modules.width - cut, s.modules.width + 20, 0, s.modules.rows - 1, 255);
  // Stop pattern 18 modules, right indicator 17, then the data columns.
  return std::max(0, (cut - 35 + kCodewordModules - 1) / kCodewordModules) * s.modules.rows;
}

// `count` ink blots of one to `largest` modules' radius.
std::int32_t Blots(Symbol& s, std::int32_t seed, std::int32_t count, std::int32_t largest) {
  std::mt19937 random(static_cast<std::uint32_t>(seed));
  for (std::int32_t i = 0; i < count; ++i) {
    const auto x = kDraw.margin +
                   static_cast<std::int32_t>(
                       random() % static_cast<std::uint32_t>(s.modules.width * kDraw.moduleWidth));
    const auto y =
        kDraw.margin + static_cast<std::int32_t>(
                           random() % static_cast<std::uint32_t>(s.modules.rows * kDraw.rowHeight));
    const auto radius =
        1 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(largest));
    Disc(s.picture, x, y, kDraw.moduleWidth * radius);
  }
  return -1;
}

std::int32_t InkBlots(Symbol& s, std::int32_t seed) {
  return Blots(s, seed, 1 + seed % 4, 3);
}
std::int32_t HeavyInkBlots(Symbol& s, std::int32_t seed) {
  return Blots(s, seed, 4 + seed % 5, 6);
}

struct DamageCase {
  const char* name;
  Damage damage;
};

TEST(DamagedReading, EachKindIsReadWhenProvableAndNeverWrong) {
  const DamageCase cases[] = {{"vertical band", VerticalBand},
                              {"band wider than the check codewords", WideBand},
                              {"horizontal stain", HorizontalStain},
                              {"right side cut", RightCut},
                              {"ink blots", InkBlots},
                              {"heavy ink blots", HeavyInkBlots}};
  for (const DamageCase& c : cases) {
    Tally exact, extended;
    for (std::int32_t seed = 0; seed < 40; ++seed) {
      const std::int32_t columns = 3 + seed % 6;
      const std::int32_t level = 2 + seed % 5;
      Symbol s = Make(seed, columns, level);
      const std::int32_t lost = c.damage(s, seed);
      exact.Count(Read(s.picture, s.data, true));
      const Outcome o = Read(s.picture, s.data, false);
      extended.Count(o);
      // Provable: the lost codewords leave three check codewords over, the extended reads' trust.
      const std::int32_t k = 2 << s.modules.securityLevel;
      if (lost >= 0 && lost <= k - 3) {
        EXPECT_EQ(o, Outcome::kRead) << c.name << ", seed " << seed << ", " << lost << " lost";
      }
      if (lost > k) {
        EXPECT_EQ(o, Outcome::kRefused) << c.name << ", seed " << seed;
      }
    }
    std::cout << c.name << ": twenty attempts " << exact << "; all routes " << extended << "\n";
    EXPECT_EQ(extended.wrong, 0) << c.name;
    EXPECT_EQ(exact.wrong, 0) << c.name;
    // The routes read at least what the twenty attempts read.
    EXPECT_GE(extended.read, exact.read) << c.name;
  }
}

TEST(DamagedReading, CompactSymbolsAreReadEndToEnd) {
  Tally tally;
  for (std::int32_t level = 2; level <= 8; ++level) {
    for (std::int32_t columns : {1, 2, 3, 5, 8, 13, 21, 30}) {
      // Level 8 takes 512 check codewords: too many for one or two columns.
      if (level == 8 && columns < 6) continue;
      Symbol s = Make(level * 31 + columns, columns, level, true);
      ReadResult result;
      const Outcome o = Read(s.picture, s.data, false, &result);
      tally.Count(o);
      EXPECT_EQ(o, Outcome::kRead) << "level " << level << ", " << columns << " columns";
      if (o != Outcome::kRead) continue;
      EXPECT_EQ(result.ecLevel, level);
      EXPECT_EQ(result.columns, s.modules.columns);
      EXPECT_EQ(result.rows, s.modules.rows);
      EXPECT_TRUE(result.compact) << "level " << level << ", " << columns << " columns";
      // Its right corners on its closing bar, inside the picture.
      const std::int32_t right = kDraw.margin + s.modules.width * kDraw.moduleWidth - 1;
      EXPECT_NEAR(result.corners[1].x, right, kDraw.moduleWidth) << level << ", " << columns;
      EXPECT_NEAR(result.corners[2].x, right, kDraw.moduleWidth) << level << ", " << columns;
      // The twenty attempts need both sides.
      EXPECT_NE(Read(s.picture, s.data, true), Outcome::kRead);
    }
  }
  std::cout << "compact: " << tally << "\n";
}

// Every route's attempts are numbered on from the one before, and the result names the last.
TEST(DamagedReading, ExtendedAttemptsAreNumberedInTheOrderTheyRan) {
  std::vector<Symbol> pictures;
  pictures.push_back(Make(7, 4, 3, true));  // read from one side after the search
  pictures.push_back(Make(8, 5, 4));
  VerticalBand(pictures.back(), 8);  // the twenty attempts' matrices merged, or the search
  pictures.push_back(Make(9, 3, 5));
  RightCut(pictures.back(), 3);
  for (const Symbol& s : pictures) {
    const testing::HeldPicture held = LayOut(s.picture, {});
    std::vector<std::int32_t> indices;
    std::vector<std::string> binarizers;
    ReadOptions options;
    options.onExtendedAttempt = [&](const ExtendedAttempt& a) {
      indices.push_back(a.index);
      binarizers.emplace_back(a.binarizer);
    };
    const std::vector<ReadResult> results = ReadBarcodes(held.view, options);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, ReadStatus::kRead);
    EXPECT_EQ(results[0].payload, s.data);
    ASSERT_FALSE(indices.empty());
    for (std::size_t i = 0; i < indices.size(); ++i) {
      EXPECT_EQ(indices[i], static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(results[0].extendedAttempt, indices.back());
    EXPECT_EQ(results[0].attempt, -1);
    // Only the first step merges.
    for (std::size_t i = 1; i < binarizers.size(); ++i) EXPECT_NE(binarizers[i], "merged");
  }
}

}  // namespace
}  // namespace kelvaro
