// Fitting each group of candidates alone: the design's fit asks for a pair supported by more than
// half of a side's candidates, which a textured background denies the symbol's.
#include "recognizer/pass/grouped_pass.h"

#include <vector>

#include "recognizer/image/binarize.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/pass/symbol_regions.h"

namespace kelvaro {

namespace {

// Groups come top to bottom; beyond this many a picture is texture more than symbols.
constexpr std::size_t kMaxGroups = 24;

}  // namespace

PassStatus GroupedCandidatesPass(PDF417& object, std::int32_t rowStep,
                                 std::int32_t sampleLineCount) {
  if (!PassArgumentsValid(object, rowStep, sampleLineCount)) return PassStatus::kBadArguments;
  object.candidateTable.candidateLimit = kMaxGroupedCandidates;
  CollectCandidates(object.Reader(), object.candidateTable, rowStep);
  object.candidateTable.candidateLimit = kMaxCandidates;
  const std::vector<SymbolRegion> regions =
      FindSymbolRegions(object.candidateTable, object.image, rowStep);
  PassStatus status = PassStatus::kNoCandidates;
  for (std::size_t i = 0; i < regions.size() && i < kMaxGroups; ++i) {
    status = ReadSymbolRegion(object, regions[i], rowStep, sampleLineCount);
    if (status == PassStatus::kRead) return PassStatus::kRead;
  }
  return status;
}

}  // namespace kelvaro
