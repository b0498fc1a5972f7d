// Decodings on eight threads at once, each of different codewords: every result equals the one
// decoded alone. Run under ThreadSanitizer, this also shows that no decoder state is shared.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decoder/character_set.h"
#include "decoder/codeword_matrix.h"
#include "decoder/decode_codewords.h"
#include "tests/decoder/zint_codewords.h"

namespace kelvaro {
namespace {

struct Work {
  testing::EncodedCodewords encoded;
  std::int32_t level = 0;
};

struct Outcome {
  std::int32_t fromMatrix = 0;
  DecodedSymbol matrixSymbol;
  std::int32_t fromSequence = 0;
  DecodedSymbol sequenceSymbol;
  std::optional<std::string> utf8;
  bool operator==(const Outcome&) const = default;
};

Outcome DecodeBoth(const Work& work, CodewordMatrix& matrix) {
  matrix.cells.fill(-1);
  matrix.rowCount = work.encoded.rows;
  matrix.columnCount = work.encoded.columns;
  for (std::size_t i = 0; i < work.encoded.codewords.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    matrix.Cell(index / work.encoded.columns, index % work.encoded.columns + 1) =
        work.encoded.codewords[i];
  }
  Outcome outcome;
  outcome.fromMatrix = DecodeCodewords(matrix, outcome.matrixSymbol);
  outcome.fromSequence =
      DecodeCodewords(work.encoded.codewords, work.level, outcome.sequenceSymbol);
  outcome.utf8 = ContentAsUtf8(outcome.sequenceSymbol);
  return outcome;
}

// Text, numbers, bytes, ECI segments and Macro segments at several levels, some with wrong
// codewords to correct and some beyond correction.
std::vector<Work> MakeWork() {
  std::mt19937 rng(8);
  const std::vector<std::string> texts = {"Thread safety", "0123456789012345678901",
                                          "mixed Case 42!", "\xCE\xA9\xCE\xBB", "caf\xC3\xA9"};
  std::vector<Work> work;
  for (std::int32_t i = 0; i < 48; ++i) {
    testing::EncodeRequest request;
    request.securityLevel = i % 6;
    const std::string& text = texts[static_cast<std::size_t>(i) % texts.size()];
    request.segments = {{text + std::to_string(i), i % 4 == 1 ? 26 : 0}};
    if (i % 4 == 2) request.segments.push_back({"\xCE\xB1\xCE\xB2", 9});
    if (i % 5 == 3) {
      request.structIndex = 1 + i % 3;
      request.structCount = 3;
      request.structId = std::to_string(100 + i);
    }
    Work item{testing::EncodeCodewords(request), request.securityLevel};
    const std::int32_t wrong = i % 7 == 6 ? 200 : i % 3;  // 200: far beyond correction
    for (std::int32_t e = 0; e < wrong && request.securityLevel > 0; ++e) {
      const auto at =
          std::uniform_int_distribution<std::size_t>(1, item.encoded.codewords.size() - 1)(rng);
      item.encoded.codewords[at] = (item.encoded.codewords[at] + 1 + e) % 929;
    }
    work.push_back(std::move(item));
  }
  return work;
}

TEST(DecoderThreads, EightThreadsAgreeWithOneThread) {
  const std::vector<Work> work = MakeWork();
  std::vector<Outcome> expected;
  {
    auto matrix = std::make_unique<CodewordMatrix>();
    for (const Work& item : work) expected.push_back(DecodeBoth(item, *matrix));
  }
  std::int32_t decoded = 0;
  for (const Outcome& outcome : expected) decoded += outcome.fromSequence >= 0 ? 1 : 0;
  ASSERT_GT(decoded, 0);
  ASSERT_LT(decoded, static_cast<std::int32_t>(work.size()));  // some fail, and must keep failing

  constexpr std::int32_t kThreads = 8;
  constexpr std::int32_t kRounds = 20;
  std::vector<std::vector<std::size_t>> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (std::int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto matrix = std::make_unique<CodewordMatrix>();
      const auto self = static_cast<std::size_t>(t);
      // Each thread starts elsewhere in the list, so that different codewords meet at once.
      for (std::int32_t round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < work.size(); ++k) {
          const std::size_t i = (k + self * 6) % work.size();
          if (!(DecodeBoth(work[i], *matrix) == expected[i])) mismatches[self].push_back(i);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::int32_t t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(mismatches[static_cast<std::size_t>(t)].empty())
        << "thread " << t << " disagreed on " << mismatches[static_cast<std::size_t>(t)].size()
        << " decodings";
  }
}

}  // namespace
}  // namespace kelvaro
