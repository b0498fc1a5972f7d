/*
 * Checks the codeword pattern table in two steps: the rows for values 0, 1 and 928 of each cluster
 * are compared with literal widths, then the whole table is tested against the rules a pattern
 * must keep. The literals pin the order of the values, which the rules alone would not notice if
 * rows were swapped.
 */
#include "recognizer/read/codeword_patterns.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace kelvaro {
namespace {

TEST(CodewordPatterns, CheckRowsOfEachCluster) {
  struct Case {
    std::int32_t clusterNumber;
    std::int32_t value;
    CodewordPattern pattern;
  };
  for (const Case& c : {
           Case{1, 0, {3, 1, 1, 1, 1, 1, 3, 6}},
           Case{1, 1, {4, 1, 1, 1, 1, 1, 4, 4}},
           Case{1, 928, {2, 1, 5, 1, 4, 1, 1, 2}},
           Case{2, 0, {5, 1, 1, 1, 1, 1, 2, 5}},
           Case{2, 1, {6, 1, 1, 1, 1, 1, 3, 3}},
           Case{2, 928, {1, 2, 6, 2, 1, 2, 2, 1}},
           Case{3, 0, {2, 1, 1, 1, 1, 1, 5, 5}},
           Case{3, 1, {3, 1, 1, 1, 1, 1, 6, 3}},
           Case{3, 928, {3, 3, 6, 1, 1, 1, 1, 1}},
       }) {
    EXPECT_EQ(CodewordPatterns[static_cast<std::size_t>(c.clusterNumber - 1)]
                              [static_cast<std::size_t>(c.value)],
              c.pattern)
        << "cluster number " << c.clusterNumber << " value " << c.value;
  }
}

TEST(CodewordPatterns, EveryEntryIsAValidDistinctPatternOfItsCluster) {
  for (std::int32_t c = 0; c < kClusterCount; ++c) {
    std::set<CodewordPattern> seen;
    for (const CodewordPattern& p : CodewordPatterns[static_cast<std::size_t>(c)]) {
      EXPECT_EQ(std::accumulate(p.begin(), p.end(), 0), 17);
      for (const std::uint8_t w : p) {
        EXPECT_GE(w, 1);
        EXPECT_LE(w, 6);
      }
      // The alternating sum of the bar widths gives the cluster: 5, 1, 1, 2 yields 5 - 1 + 1 - 2 =
      // 3, cluster index 1. Adding 9 keeps the remainder from going negative, as for 2, 1, 1, 5,
      // where -3 becomes 6.
      EXPECT_EQ((p[0] - p[2] + p[4] - p[6] + 9) % 9, 3 * c);
      seen.insert(p);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCodewordValueCount)) << "cluster index " << c;
  }
}

}  // namespace
}  // namespace kelvaro
