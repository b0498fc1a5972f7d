// The GF(929) tables: known entries and the two tables undoing each other.
#include "decoder/gf929.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

struct TableEntry {
  const GfTable& table;
  const char* name;
  std::int32_t index;
  std::int32_t value;
};

TEST(Gf929, KnownEntries) {
  const TableEntry entries[] = {
      {gfExp, "exp", 0, 1},     {gfExp, "exp", 1, 3},     {gfExp, "exp", 7, 329},
      {gfExp, "exp", 464, 928}, {gfExp, "exp", 927, 310}, {gfExp, "exp", 928, 1},
      {gfLog, "log", 1, 0},     {gfLog, "log", 3, 1},     {gfLog, "log", 2, 810},
      {gfLog, "log", 10, 758},  {gfLog, "log", 928, 464}, {gfLog, "log", 0, 928},
      {gfLog, "log", 929, 928},
  };
  for (const TableEntry& entry : entries) {
    EXPECT_EQ(entry.table[static_cast<std::size_t>(entry.index)], entry.value)
        << entry.name << "[" << entry.index << "]";
  }
}

TEST(Gf929, ExpAndLogUndoEachOther) {
  for (std::size_t v = 1; v <= 928; ++v) {
    ASSERT_EQ(gfExp[static_cast<std::size_t>(gfLog[v])], static_cast<std::int32_t>(v)) << v;
  }
  for (std::size_t i = 0; i <= 927; ++i) {
    ASSERT_EQ(gfLog[static_cast<std::size_t>(gfExp[i])], static_cast<std::int32_t>(i)) << i;
  }
}

}  // namespace
}  // namespace kelvaro
