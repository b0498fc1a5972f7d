// Mutable state at namespace scope, declared in the ways a reading of the sources would miss, for
// the check that must find every one of them in the built library.
#include <vector>

namespace planted {

// clang-format off
std::vector<int> gTable(3);   // an initialiser in parentheses
const char* gName = "table";  // a pointer to const, itself writable
int Counter;                  // a capitalised name, zero-initialised
extern int gSplit;
int
    gSplit = 4;  // a declaration split over two lines
namespace {
  int indented = 0;  // indented, in an unnamed namespace
}
thread_local int gPerThread;
inline int gInline = 1;
// clang-format on

int Touch() {
  static int calls = 0;  // a function-local static that is not const
  return ++calls + indented++ + gInline++ + ++gPerThread + static_cast<int>(gTable.size()) +
         Counter + gSplit + gName[0];
}

}  // namespace planted
