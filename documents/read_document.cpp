// The library's reading of a document from a decoded payload: the layouts are told apart by
// their first bytes, so at most one of them takes a payload.
#include "documents/aamva.h"
#include "documents/bcbp.h"
#include "kelvaro/document.h"

namespace kelvaro {

std::optional<Document> ReadDocument(std::span<const std::uint8_t> payload,
                                     const std::optional<CalendarDate>& referenceDate) {
  const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (std::optional<Document> card = documents::ReadAamva(text)) {
    if (referenceDate) documents::SetCardStatusOn(*card, *referenceDate);
    return card;
  }
  return documents::ReadBoardingPass(text);
}

}  // namespace kelvaro
