// A document as a reader sees it: the names of its codes, its fields as "Name: value" lines, and
// the masking of personal data. Shared by the terminal tool and the window; public headers only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kelvaro/document.h"

namespace kelvaro {

const char* DocumentKindName(DocumentKind kind);     // "aamva", "bcbp"
const char* SexName(Sex sex);                        // "male", "female", "not specified"
const char* EyeColourName(EyeColour colour);         // "brown", ...
const char* DocumentCheckName(DocumentCheck check);  // "directory", "dates", ...
const char* LengthUnitName(LengthUnit unit);         // "in", "cm"
std::string IsoDate(const CalendarDate& date);       // "1986-06-06"
// "YYYY-MM-DD" naming a day of the calendar, or nothing.
std::optional<CalendarDate> ParseIsoDate(std::string_view text);

// One sentence saying what failed, naming the element, subfile or item and the leg.
std::string ProblemText(const DocumentProblem& problem);

// The field's value in its typed form where it has one ("1986-06-06", "male", "70 in").
std::string ShownValue(const DocumentField& field);

// A copy with the value of every personal field (names, numbers, addresses, dates of birth, and
// elements of unknown meaning) replaced by "*", typed forms and bytes dropped.
Document MaskPersonalData(const Document& document);

// "Document: …", a "Name: value" line a field (with its leg on a pass of several legs), expiry
// and age when known, then a "Problem: …" line a failed check; each line ends with a line feed.
std::string DocumentFieldLines(const Document& document);

}  // namespace kelvaro
