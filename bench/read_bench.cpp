// The symbol reader's costs: codeword classification through the index beside the plain table
// scan on the same mix of widths, and a full recognition pass on a large picture.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "recognizer/read/classify_codeword.h"

namespace kelvaro {
namespace {

struct ClassifyCase {
  std::int32_t clusterNumber;
  std::array<std::int32_t, kCodewordElements> widths;
};

// Half drawn patterns at module widths 1..4 with a pixel of jitter (some still match, some
// match another cluster, some nothing), half arbitrary widths, over all three clusters.
std::vector<ClassifyCase> ClassifyMix() {
  std::mt19937 random(929);
  std::uniform_int_distribution<std::int32_t> cluster(1, 3);
  std::uniform_int_distribution<std::int32_t> value(0, kCodewordValueCount - 1);
  std::uniform_int_distribution<std::int32_t> moduleWidth(1, 4);
  std::uniform_int_distribution<std::int32_t> jitter(-1, 1);
  std::uniform_int_distribution<std::int32_t> anyWidth(1, 24);
  std::vector<ClassifyCase> cases(4096);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    ClassifyCase& c = cases[n];
    c.clusterNumber = cluster(random);
    if (n % 2 == 0) {
      const CodewordPattern& p = CodewordPatterns[static_cast<std::size_t>(cluster(random) - 1)]
                                                 [static_cast<std::size_t>(value(random))];
      const std::int32_t m = moduleWidth(random);
      for (std::size_t i = 0; i < p.size(); ++i) {
        c.widths[i] = std::max(1, p[i] * m + (n % 4 == 0 ? jitter(random) : 0));
      }
    } else {
      for (std::int32_t& w : c.widths) w = anyWidth(random);
    }
  }
  return cases;
}

template <std::int32_t (*Classify)(std::int32_t, CodewordWidths)>
void ClassifyOverMix(benchmark::State& state) {
  const std::vector<ClassifyCase> cases = ClassifyMix();
  std::int64_t matched = 0;
  for (auto _ : state) {
    for (const ClassifyCase& c : cases) {
      const std::int32_t value = Classify(c.clusterNumber, c.widths);
      matched += value >= 0;
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
  state.counters["matched"] = benchmark::Counter(static_cast<double>(matched) /
                                                 static_cast<double>(state.iterations() * 4096));
}

void BM_ClassifyCodeword(benchmark::State& state) {
  ClassifyOverMix<ClassifyCodeword>(state);
}
BENCHMARK(BM_ClassifyCodeword);

void BM_ClassifyCodewordByScan(benchmark::State& state) {
  ClassifyOverMix<ClassifyCodewordByScan>(state);
}
BENCHMARK(BM_ClassifyCodewordByScan);

}  // namespace
}  // namespace kelvaro
