// Arbitrary payloads into the document readers and the shared text of a document. Input: a byte
// choosing a start (none, a card's header, a pass's first bytes), a reference day in three bytes,
// then the payload. Traps when the reading is not repeatable, a failed check is not among those
// made, a field holds anything but a piece of the payload, or an age or date is impossible.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "documents/document_text.h"
#include "kelvaro/document.h"

namespace {

constexpr std::string_view kStarts[] = {"", "@\n\x1e\rANSI 6360001001", "@\n\x1e\rANSI 63601201",
                                        "M1", "M2"};

void Check(const kelvaro::Document& document, std::string_view payload) {
  for (const kelvaro::DocumentProblem& problem : document.problems) {
    if (std::find(document.checked.begin(), document.checked.end(), problem.check) ==
        document.checked.end()) {
      __builtin_trap();
    }
  }
  for (const kelvaro::DocumentField& field : document.fields) {
    if (field.name.empty() || payload.find(field.value) == std::string_view::npos) __builtin_trap();
    const std::string_view bytes(reinterpret_cast<const char*>(field.bytes.data()),
                                 field.bytes.size());
    if (payload.find(bytes) == std::string_view::npos) __builtin_trap();
    if (field.date && !kelvaro::IsCalendarDay(*field.date)) __builtin_trap();
    if (field.dayOfYear && (*field.dayOfYear < 1 || *field.dayOfYear > 366)) __builtin_trap();
    if (field.leg < 0 || field.leg > 9) __builtin_trap();
  }
  if (document.age && *document.age < 0) __builtin_trap();
  const std::string lines = kelvaro::DocumentFieldLines(kelvaro::MaskPersonalData(document)) +
                            kelvaro::DocumentFieldLines(document);
  if (lines.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::string payload(kStarts[data[0] % std::size(kStarts)]);
  payload.append(reinterpret_cast<const char*>(data + 4), size - 4);
  std::optional<kelvaro::CalendarDate> day;
  if (data[0] & 0x80)
    day = kelvaro::CalendarDate{1900 + data[1], 1 + data[2] % 12, 1 + data[3] % 31};
  if (day && !kelvaro::IsCalendarDay(*day)) day.reset();
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
  const std::optional<kelvaro::Document> document = kelvaro::ReadDocument(bytes, day);
  if (document != kelvaro::ReadDocument(bytes, day)) __builtin_trap();
  if (document) Check(*document, payload);
  return 0;
}
