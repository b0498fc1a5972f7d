// The correction against its earlier arithmetic on random input of every kind the decoder can
// be handed: both must return the same and leave the same sequence, past its end included.
// KELVARO_RS_DIFF_CASES and KELVARO_RS_DIFF_SEED set the length and the seed of a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decoder/reed_solomon.h"
#include "tests/decoder/ec_encoder.h"
#include "tests/decoder/reed_solomon_reference.h"

namespace kelvaro {
namespace {

using testing::EncodeWithChecks;
using testing::ReferenceCorrectCodewords;

std::uint64_t EnvOr(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

std::int32_t Uniform(std::mt19937_64& rng, std::int32_t low, std::int32_t high) {
  return std::uniform_int_distribution<std::int32_t>(low, high)(rng);
}

// One call: the codewords, how many of them the correction is told about, and its check count.
struct Input {
  std::vector<std::int32_t> c;
  std::int32_t n = 0;
  std::int32_t k = 0;
};

// Changes `count` distinct codewords among c[0 .. n-1] to other values of 0 .. 928.
void Damage(std::mt19937_64& rng, std::vector<std::int32_t>& c, std::int32_t n,
            std::int32_t count) {
  std::vector<std::int32_t> positions(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i;
  std::shuffle(positions.begin(), positions.end(), rng);
  for (std::int32_t e = 0; e < std::min(count, n); ++e) {
    std::int32_t& v = c[static_cast<std::size_t>(positions[static_cast<std::size_t>(e)])];
    v = (v + Uniform(rng, 1, 928)) % 929;
  }
}

std::vector<std::int32_t> Valid(std::mt19937_64& rng, std::int32_t n, std::int32_t k) {
  std::vector<std::int32_t> data(static_cast<std::size_t>(n - k));
  for (std::int32_t& v : data) v = Uniform(rng, 0, 928);
  data[0] = n - k;
  return EncodeWithChecks(data, k);
}

std::int32_t LevelChecks(std::mt19937_64& rng) {
  return 2 << Uniform(rng, 0, 8);
}

enum class Kind {
  kDamaged,            // a valid sequence with 0 .. k wrong codewords
  kMisreadDescriptor,  // valid for one check count, corrected with another
  kGarbage,            // any values, any n and k
  kOutOfRange,         // a value outside 0 .. 929 somewhere
  kMostlyUnread,       // runs of zeros, as unread cells reach the correction
  kPastTheField,       // n above 928, where positions share powers of 3
  kFirstElement,       // an error at location 927, whose root is found at i = 1 and again at 929
  kBadLengths,         // n past the array, negative n or k, k at and above the working storage
};
constexpr std::array kKinds = {Kind::kDamaged,      Kind::kMisreadDescriptor, Kind::kGarbage,
                               Kind::kOutOfRange,   Kind::kMostlyUnread,      Kind::kPastTheField,
                               Kind::kFirstElement, Kind::kBadLengths};
constexpr const char* kKindNames[] = {"damaged",       "misread descriptor", "garbage",
                                      "out of range",  "mostly unread",      "past the field",
                                      "first element", "bad lengths"};

Input Draw(std::mt19937_64& rng, Kind kind) {
  Input in;
  switch (kind) {
    case Kind::kDamaged: {
      in.k = LevelChecks(rng);
      in.n = Uniform(rng, in.k + 1, 928);
      in.c = Valid(rng, in.n, in.k);
      // Mostly within what the check codewords can repair, sometimes well beyond.
      const std::int32_t errors =
          Uniform(rng, 0, 3) == 0 ? Uniform(rng, 0, in.k) : Uniform(rng, 0, in.k / 2);
      Damage(rng, in.c, in.n, errors);
      break;
    }
    case Kind::kMisreadDescriptor: {
      const std::int32_t checks = LevelChecks(rng);
      in.n = Uniform(rng, checks + 1, 928);
      in.c = Valid(rng, in.n, checks);
      Damage(rng, in.c, in.n, Uniform(rng, 0, 2));
      in.c[0] = Uniform(rng, 0, 3) == 0 ? Uniform(rng, 0, 928) : Uniform(rng, 0, in.n);
      in.k = in.n - in.c[0];
      break;
    }
    case Kind::kGarbage: {
      in.n = Uniform(rng, 0, 928);
      in.c.resize(static_cast<std::size_t>(in.n));
      for (std::int32_t& v : in.c) v = Uniform(rng, 0, 929);
      in.k = Uniform(rng, 0, 1) == 0 ? LevelChecks(rng) : Uniform(rng, -4, 1100);
      break;
    }
    case Kind::kOutOfRange: {
      in.k = LevelChecks(rng);
      in.n = Uniform(rng, in.k + 1, 928);
      in.c = Valid(rng, in.n, in.k);
      Damage(rng, in.c, in.n, Uniform(rng, 0, in.k / 2));
      constexpr std::int32_t kStrange[] = {929, 930, -1, -200, 2047, 1 << 30};
      const std::int32_t strange = kStrange[Uniform(rng, 0, 5)];
      in.c[static_cast<std::size_t>(Uniform(rng, 0, in.n - 1))] = strange;
      break;
    }
    case Kind::kMostlyUnread: {
      in.k = LevelChecks(rng);
      in.n = Uniform(rng, in.k + 1, 928);
      in.c = Valid(rng, in.n, in.k);
      const std::int32_t start = Uniform(rng, 0, in.n - 1);
      const std::int32_t length = Uniform(rng, 1, in.n - start);
      std::fill_n(in.c.begin() + start, length, 0);
      break;
    }
    case Kind::kPastTheField: {
      in.n = Uniform(rng, 929, 2100);
      in.c.resize(static_cast<std::size_t>(in.n));
      for (std::int32_t& v : in.c) v = Uniform(rng, 0, 3) == 0 ? 0 : Uniform(rng, 0, 928);
      in.k = Uniform(rng, 0, 1) == 0 ? LevelChecks(rng) : Uniform(rng, 3, kMaxEcCount);
      break;
    }
    case Kind::kFirstElement: {
      in.k = 2 << Uniform(rng, 1, 8);
      in.n = Uniform(rng, 927, 928);
      in.c = Valid(rng, in.n, in.k);
      Damage(rng, in.c, in.n, Uniform(rng, 0, in.k / 2));
      std::int32_t& first = in.c[static_cast<std::size_t>(in.n - 927)];
      first = (first + Uniform(rng, 1, 928)) % 929;
      break;
    }
    case Kind::kBadLengths: {
      in.c.resize(static_cast<std::size_t>(Uniform(rng, 0, 40)));
      for (std::int32_t& v : in.c) v = Uniform(rng, 0, 928);
      const auto size = static_cast<std::int32_t>(in.c.size());
      constexpr std::int32_t kChecks[] = {kMaxEcCount, kMaxEcCount + 1, -1, 0, 1, 2, 3, 4};
      in.k = kChecks[Uniform(rng, 0, 7)];
      in.n = Uniform(rng, 0, 2) == 0 ? Uniform(rng, -3, -1) : Uniform(rng, 0, size + 3);
      break;
    }
  }
  return in;
}

// What follows the sequence must come out as it went in, whatever the outcome.
constexpr std::int32_t kTail[] = {-200, 0, 929, 5};

struct Tally {
  std::array<std::uint64_t, 3> outcomes{};  // -1, 0, corrected
};

// Runs both on copies of `in`; a failure names the case so that it can be drawn again.
void Compare(const Input& in, Kind kind, std::uint64_t seed, std::uint64_t index, Tally& tally) {
  std::vector<std::int32_t> ours = in.c;
  ours.insert(ours.end(), std::begin(kTail), std::end(kTail));
  std::vector<std::int32_t> reference = ours;
  const std::int32_t expected = ReferenceCorrectCodewords(reference, in.n, in.k);
  const std::int32_t result = CorrectCodewords(ours, in.n, in.k);
  ASSERT_EQ(result, expected) << kKindNames[static_cast<int>(kind)] << " case " << index
                              << " of seed " << seed << ": n " << in.n << " k " << in.k;
  ASSERT_EQ(ours, reference) << kKindNames[static_cast<int>(kind)] << " case " << index
                             << " of seed " << seed << ": n " << in.n << " k " << in.k;
  ++tally.outcomes[expected < 0 ? 0 : expected == 0 ? 1 : 2];
}

TEST(CorrectCodewordsDifferential, AgreesWithTheEarlierArithmetic) {
  const std::uint64_t cases = EnvOr("KELVARO_RS_DIFF_CASES", 3000);
  const std::uint64_t seed = EnvOr("KELVARO_RS_DIFF_SEED", 20261219);
  std::mt19937_64 rng(seed);
  std::array<Tally, kKinds.size()> tallies{};
  for (std::uint64_t index = 0; index < cases; ++index) {
    const Kind kind = kKinds[index % kKinds.size()];
    const Input in = Draw(rng, kind);
    Compare(in, kind, seed, index, tallies[static_cast<std::size_t>(kind)]);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    const auto& o = tallies[i].outcomes;
    std::printf("%-18s -1: %llu, 0: %llu, corrected: %llu\n", kKindNames[i],
                static_cast<unsigned long long>(o[0]), static_cast<unsigned long long>(o[1]),
                static_cast<unsigned long long>(o[2]));
  }
}

// Sizes on both sides of where the long sums change method, at every degree of damage.
TEST(CorrectCodewordsDifferential, AgreesAroundTheSizesWhereTheMethodChanges) {
  std::mt19937_64 rng(928);
  Tally tally;
  std::uint64_t index = 0;
  for (const std::int32_t k : {4, 8, 16, 32, 64, 128, 256, 512}) {
    for (const std::int32_t n : {k + 1, 12000 / k - 1, 12000 / k, 12000 / k + 1, 928}) {
      if (n <= k || n > 928) continue;
      for (std::int32_t errors = 0; errors <= std::min(k, n); errors += std::max(1, k / 16)) {
        Input in{Valid(rng, n, k), n, k};
        Damage(rng, in.c, n, errors);
        Compare(in, Kind::kDamaged, 928, index++, tally);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
  // Repairs must be among them, or the comparison would only ever see refusals.
  EXPECT_GT(tally.outcomes[2], 0u);
}

}  // namespace
}  // namespace kelvaro
