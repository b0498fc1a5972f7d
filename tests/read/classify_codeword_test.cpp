/*
 * Checks the two steps from eight bar and space widths to a codeword value: scaling them to whole
 * modules that add up to 17, then finding that pattern in one cluster. Fixed examples pin the
 * rounding rules, a walk over every pattern checks that it reads back in its own cluster alone,
 * and random widths compare the quick routines with plain references, ClassifyCodewordByScan and
 * PlainNormalisation. A result of -1 means that the widths match nothing in the cluster asked for,
 * and -2 that the cluster number is outside 1 to 3.
 */
#include "recognizer/read/classify_codeword.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "tests/support/pattern_widths.h"

namespace kelvaro {
namespace {

using testing::PatternWidths;
using testing::Widths;

TEST(ClassifyCodeword, NormalisationExamples) {
  struct Case {
    const char* what;
    // Numbers 1, 2 and 3 stand for clusters 0, 3 and 6. The number takes precedence over the
    // widths: 4 with all-zero widths gives -2, not -1.
    std::int32_t clusterNumber;
    Widths widths;
    std::int32_t expected;
  };
  for (const Case& c : {
           Case{"exact pattern", 1, {3, 1, 1, 1, 1, 1, 3, 6}, 0},
           Case{"pattern of another cluster", 2, {3, 1, 1, 1, 1, 1, 3, 6}, -1},
           Case{"pattern of another cluster", 3, {3, 1, 1, 1, 1, 1, 3, 6}, -1},
           Case{"uniform scaling", 1, {30, 10, 10, 10, 10, 10, 30, 60}, 0},
           Case{"raised zero, largest shortfall last", 1, {7, 2, 2, 2, 2, 2, 7, 12}, 0},
           Case{"equal shortfalls: lowest index wins", 1, {6, 2, 2, 2, 2, 3, 6, 11}, 3},
           Case{"raised counts exceed 17", 1, {1, 1, 1, 1, 1, 1, 1, 100}, -1},
           Case{"cluster 3 at double width", 2, {10, 2, 2, 2, 2, 2, 4, 10}, 0},
           Case{"cluster 6 at double width", 3, {4, 2, 2, 2, 2, 2, 10, 10}, 0},
           Case{"a zero width counts as one module", 1, {3, 0, 1, 1, 1, 1, 3, 6}, 0},
           Case{"widths summing to 0", 1, {0, 0, 0, 0, 0, 0, 0, 0}, -1},
           Case{"negative width", 1, {3, -1, 1, 1, 1, 1, 3, 6}, -1},
           Case{"cluster number 0", 0, {3, 1, 1, 1, 1, 1, 3, 6}, -2},
           Case{"cluster number 4", 4, {3, 1, 1, 1, 1, 1, 3, 6}, -2},
           Case{"cluster number 4, unusable widths", 4, {0, 0, 0, 0, 0, 0, 0, 0}, -2},
       }) {
    EXPECT_EQ(ClassifyCodeword(c.clusterNumber, c.widths), c.expected) << c.what;
    EXPECT_EQ(ClassifyCodewordByScan(c.clusterNumber, c.widths), c.expected) << c.what;
  }
}

TEST(ClassifyCodeword, EveryPatternReadsBackInItsClusterOnly) {
  for (std::int32_t cluster = 1; cluster <= kClusterCount; ++cluster) {
    for (std::int32_t value = 0; value < kCodewordValueCount; ++value) {
      for (const std::int32_t moduleWidth : {1, 3}) {
        const Widths widths = PatternWidths(cluster, value, moduleWidth);
        for (std::int32_t asked = 1; asked <= kClusterCount; ++asked) {
          ASSERT_EQ(ClassifyCodeword(asked, widths), asked == cluster ? value : -1)
              << "cluster " << cluster << " value " << value << " asked " << asked;
        }
      }
    }
  }
}

// The index must agree with the table scan on anything a picture can produce, including
// widths that normalise to no pattern, to another cluster's pattern, or not at all.
TEST(ClassifyCodeword, IndexAgreesWithTableScan) {
  std::mt19937 random(417);
  std::uniform_int_distribution<std::int32_t> cluster(0, 4);
  std::uniform_int_distribution<std::int32_t> value(0, kCodewordValueCount - 1);
  std::uniform_int_distribution<std::int32_t> scale(1, 6);
  std::uniform_int_distribution<std::int32_t> jitter(-2, 2);
  std::uniform_int_distribution<std::int32_t> anyWidth(0, 40);
  std::int32_t matched = 0;
  for (std::int32_t n = 0; n < 60000; ++n) {
    Widths widths{};
    if (n % 2 == 0) {
      // Half the cases are real patterns with each width moved by up to two pixels, the other half
      // is noise. Here the draw of 0 to 4 is folded into 1 to 3, but asked takes it raw, so that 0
      // and 4 exercise the -2.
      widths = PatternWidths(cluster(random) % 3 + 1, value(random), scale(random));
      for (std::int32_t& w : widths) w = std::max(0, w + jitter(random));
    } else {
      for (std::int32_t& w : widths) w = anyWidth(random);
    }
    const std::int32_t asked = cluster(random);
    const std::int32_t expected = ClassifyCodewordByScan(asked, widths);
    ASSERT_EQ(ClassifyCodeword(asked, widths), expected) << "case " << n;
    // Widths normalised once and looked up per cluster, as the row scan does.
    CodewordPattern modules{};
    const bool normalised = NormalizeCodewordWidths(widths, modules);
    // Widths that don't normalise give -1 without a look-up, except when the cluster number is out
    // of range: that still goes to ClassifyModules, which has to answer -2.
    const std::int32_t looked =
        normalised || asked < 1 || asked > 3 ? ClassifyModules(asked, modules) : -1;
    ASSERT_EQ(looked, expected) << "case " << n;
    if (expected >= 0) ++matched;
  }
  EXPECT_GT(matched, 1000);  // the mix must exercise successful look-ups, not only misses
}

// The normalisation worked out with an integer division for each count, as written first.
bool PlainNormalisation(const Widths& widths, CodewordPattern& modules) {
  std::int64_t sum = 0;
  for (const std::int32_t w : widths) {
    if (w < 0) return false;
    sum += w;
  }
  if (sum <= 0) return false;
  std::array<float, kCodewordElements> ideal{};
  std::array<std::int32_t, kCodewordElements> counts{};
  std::int32_t total = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::int64_t scaled = static_cast<std::int64_t>(widths[i]) * kCodewordModules;
    ideal[i] = static_cast<float>(static_cast<double>(scaled) / static_cast<double>(sum));
    // A count that truncates to 0 is raised to 1, because a bar or space is at least one module
    // wide.
    counts[i] = std::max(1, static_cast<std::int32_t>(scaled / sum));
    total += counts[i];
  }
  // The loop below only adds modules, so a total above 17 can't be mended: seven widths of 1 and
  // one of 100 give seven counts of 1 and one of 15, 22 in all.
  if (total > kCodewordModules) return false;
  // Each turn gives one module to the count furthest below its ideal. Widths 7 2 2 2 2 2 7 12 sum
  // to 36 and start as 3 1 1 1 1 1 3 5, 16 in all; the last lacks 0.67 and the sevens 0.31, so the
  // last becomes 6.
  for (; total < kCodewordModules; ++total) {
    std::size_t best = widths.size();
    double bestShortfall = 0.0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const double shortfall = static_cast<double>(ideal[i]) - counts[i];
      // The strict comparison leaves a tie with the lowest index, and NormalizeCodewordWidths must
      // choose the same one.
      if (shortfall > bestShortfall) {
        best = i;
        bestShortfall = shortfall;
      }
    }
    if (best == widths.size()) return false;
    ++counts[best];
  }
  for (std::size_t i = 0; i < widths.size(); ++i) modules[i] = static_cast<std::uint8_t>(counts[i]);
  return true;
}

// Widths of every size a run table can hold and beyond: small ones, multiples of the sum that
// make whole quotients, and sums on both sides of 2^31, where the counts change route.
TEST(NormalizeCodewordWidths, AgreesWithIntegerDivisionForEveryCount) {
  std::mt19937 random(3301);
  // Eight widths up to 1 << 28 add up to 2^31 at most; the two tops after it can go past that.
  const std::int32_t tops[] = {40, 1000, 1 << 20, 1 << 28, (1 << 30) - 1, 2147483647};
  std::int32_t differences = 0;
  for (std::int32_t n = 0; n < 200000; ++n) {
    const std::int32_t top = tops[static_cast<std::size_t>(n) % 6];
    std::uniform_int_distribution<std::int32_t> width(0, top);
    Widths widths{};
    for (std::int32_t& w : widths) w = width(random);
    if (n % 7 == 0) {
      // A pattern at any scale up to sums beyond 2^31: the quotients are whole or a hair from
      // whole.
      const auto scale = static_cast<std::int32_t>(1 + random() % (n % 2 == 0 ? 300000000 : 1000));
      // The widest element of a PDF417 codeword has 6 modules, so the top scale of 300000000 gives
      // 1800000000, which still fits in 32 bits.
      widths = PatternWidths(1 + static_cast<std::int32_t>(random() % 3),
                             static_cast<std::int32_t>(random() % kCodewordValueCount), scale);
      widths[random() % 8] += static_cast<std::int32_t>(random() % 3) - 1;
    }
    CodewordPattern expected{}, actual{};
    const bool plain = PlainNormalisation(widths, expected);
    const bool fast = NormalizeCodewordWidths(widths, actual);
    if (plain != fast || (plain && expected != actual)) ++differences;
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace kelvaro
