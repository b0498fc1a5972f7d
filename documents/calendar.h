// Days of the calendar as cards and passes write them: eight-digit dates in either order, a day
// of the year, and the whole years between two dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kelvaro/document.h"

namespace kelvaro::documents {

enum class DateOrder : std::uint8_t { kMonthDayYear, kYearMonthDay };

// The value of `text` when it is all decimal digits (at most nine), or nothing.
std::optional<std::int32_t> DigitsValue(std::string_view text);

// MMDDCCYY or CCYYMMDD; nothing unless it names a day of the calendar.
std::optional<CalendarDate> ParseEightDigitDate(std::string_view text, DateOrder order);

// A three-digit day of the year, 001..366; the year it belongs to is not known.
std::optional<std::int32_t> ParseDayOfYear(std::string_view text);

// Whole years from `birth` to `day` (a birthday on 29 February is reached on 1 March in other
// years); negative when `day` comes first.
std::int32_t YearsBetween(const CalendarDate& birth, const CalendarDate& day);

}  // namespace kelvaro::documents
