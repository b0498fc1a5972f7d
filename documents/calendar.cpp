// Calendar arithmetic without the C library's time functions: they depend on the locale and the
// time zone, and a card's dates have neither.
#include "documents/calendar.h"

namespace kelvaro::documents {

namespace {

bool IsLeapYear(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

}  // namespace

}  // namespace kelvaro::documents

namespace kelvaro {

bool IsCalendarDay(const CalendarDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= documents::DaysInMonth(date.year, date.month);
}

}  // namespace kelvaro

namespace kelvaro::documents {

std::optional<std::int32_t> DigitsValue(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<CalendarDate> ParseEightDigitDate(std::string_view text, DateOrder order) {
  if (text.size() != 8 || !DigitsValue(text)) return std::nullopt;
  CalendarDate date;
  if (order == DateOrder::kMonthDayYear) {
    date = {*DigitsValue(text.substr(4, 4)), *DigitsValue(text.substr(0, 2)),
            *DigitsValue(text.substr(2, 2))};
  } else {
    date = {*DigitsValue(text.substr(0, 4)), *DigitsValue(text.substr(4, 2)),
            *DigitsValue(text.substr(6, 2))};
  }
  if (!IsCalendarDay(date)) return std::nullopt;
  return date;
}

std::optional<std::int32_t> ParseDayOfYear(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  const std::optional<std::int32_t> day = DigitsValue(text);
  if (!day || *day < 1 || *day > 366) return std::nullopt;
  return day;
}

std::int32_t YearsBetween(const CalendarDate& birth, const CalendarDate& day) {
  std::int32_t years = day.year - birth.year;
  const bool reached =
      day.month > birth.month || (day.month == birth.month && day.day >= birth.day);
  if (!reached) --years;
  return years;
}

}  // namespace kelvaro::documents
