// Driver's licences and ID cards (AAMVA DL/ID): the header, the subfile directory and the data
// elements of every subfile, checked against each other.
#pragma once

#include <optional>
#include <string_view>

#include "kelvaro/document.h"

namespace kelvaro::documents {

// Nothing unless the payload begins with a card's header.
std::optional<Document> ReadAamva(std::string_view payload);

// The holder's expiry and age on `day`, from the card's expiry date and date of birth.
void SetCardStatusOn(Document& card, const CalendarDate& day);

}  // namespace kelvaro::documents
