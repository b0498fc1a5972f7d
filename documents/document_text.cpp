// The English a document is shown in; the library's values stay codes.
#include "documents/document_text.h"

#include <algorithm>
#include <cstdio>

namespace kelvaro {

namespace {

std::string Number(std::int32_t value) {
  return std::to_string(value);
}

std::string Bound(std::int32_t low, std::int32_t high, const char* unit) {
  if (high < 0) return Number(low) + " " + unit + " or more";
  return Number(low) + "-" + Number(high) + " " + unit;
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

bool SeveralLegs(const Document& document) {
  return std::any_of(document.fields.begin(), document.fields.end(),
                     [](const DocumentField& field) { return field.leg > 1; });
}

std::string Where(const DocumentProblem& problem) {
  return problem.leg > 0 ? " (leg " + Number(problem.leg) + ")" : "";
}

}  // namespace

const char* DocumentKindName(DocumentKind kind) {
  return kind == DocumentKind::kBoardingPass ? "bcbp" : "aamva";
}

const char* SexName(Sex sex) {
  switch (sex) {
    case Sex::kMale:
      return "male";
    case Sex::kFemale:
      return "female";
    case Sex::kNotSpecified:
      break;
  }
  return "not specified";
}

const char* EyeColourName(EyeColour colour) {
  switch (colour) {
    case EyeColour::kBlack:
      return "black";
    case EyeColour::kBlue:
      return "blue";
    case EyeColour::kBrown:
      return "brown";
    case EyeColour::kGrey:
      return "grey";
    case EyeColour::kGreen:
      return "green";
    case EyeColour::kHazel:
      return "hazel";
    case EyeColour::kMaroon:
      return "maroon";
    case EyeColour::kPink:
      return "pink";
    case EyeColour::kDichromatic:
      return "dichromatic";
    case EyeColour::kUnknown:
      break;
  }
  return "unknown";
}

const char* DocumentCheckName(DocumentCheck check) {
  switch (check) {
    case DocumentCheck::kHeader:
      return "header";
    case DocumentCheck::kDirectory:
      return "directory";
    case DocumentCheck::kSubfileBounds:
      return "subfile bounds";
    case DocumentCheck::kSubfileTypes:
      return "subfile types";
    case DocumentCheck::kSubfileEnds:
      return "subfile ends";
    case DocumentCheck::kElements:
      return "elements";
    case DocumentCheck::kMandatoryElements:
      return "mandatory elements";
    case DocumentCheck::kDates:
      return "dates";
    case DocumentCheck::kCodes:
      return "codes";
    case DocumentCheck::kLegs:
      return "legs";
    case DocumentCheck::kSizes:
      return "sizes";
    case DocumentCheck::kSecurityData:
      break;
  }
  return "security data";
}

const char* LengthUnitName(LengthUnit unit) {
  return unit == LengthUnit::kInches ? "in" : "cm";
}

std::string IsoDate(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year),
                static_cast<int>(date.month), static_cast<int>(date.day));
  return text;
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&](std::size_t from, std::size_t width) {
    std::int32_t value = 0;
    for (std::size_t i = from; i < from + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (!IsCalendarDay(date)) return std::nullopt;
  return date;
}

std::string ProblemText(const DocumentProblem& p) {
  using K = DocumentProblemKind;
  switch (p.kind) {
    case K::kHeaderNotDigits:
      return "header: the " + p.id + " is not in digits";
    case K::kDirectoryCutShort:
      return "directory: the data ends inside the subfile directory";
    case K::kDirectoryEntryMalformed:
      return "directory: entry " + p.id + " is not a type, an offset and a length";
    case K::kNoSubfiles:
      return "directory: no subfile listed";
    case K::kSubfileOutside:
      return "subfile " + p.id + ": its offset and length run past the end of the data";
    case K::kSubfileMisplaced:
      return "subfile " + p.id + ": not found at its offset";
    case K::kNoCardSubfile:
      return "directory: no DL or ID subfile";
    case K::kSubfileUnterminated:
      return "subfile " + p.id + ": does not end with a segment terminator";
    case K::kElementMalformed:
      return "a data element without a three-character id";
    case K::kMandatoryElementMissing:
      return p.id + ": required element missing";
    case K::kDateInvalid:
      return p.id + Where(p) + ": not a valid date";
    case K::kCodeInvalid:
      return p.id + ": not a value the layout defines";
    case K::kLegCountOutOfRange:
      return "the number of legs is above 4";
    case K::kLegCutShort:
      return "leg " + Number(p.leg) + ": the data ends inside its mandatory items";
    case K::kSizeNotHexadecimal:
      return "item " + p.id + Where(p) + ": not a hexadecimal size";
    case K::kSizePastSection:
      return "item " + p.id + Where(p) + ": the size runs past the data it frames";
    case K::kItemCutShort:
      return "item " + p.id + Where(p) + ": cut short by the end of its section";
    case K::kTrailingData:
      return "data after the last leg that is not security data";
    case K::kSecurityLengthMismatch:
      break;
  }
  return "security data: its length does not agree with the data";
}

std::string ShownValue(const DocumentField& field) {
  if (field.date) return IsoDate(*field.date);
  if (field.sex) return SexName(*field.sex);
  if (field.height) return Number(field.height->value) + " " + LengthUnitName(field.height->unit);
  if (field.eyeColour) return EyeColourName(*field.eyeColour);
  if (field.weightRange) {
    const WeightRange& range = *field.weightRange;
    return Bound(range.minPounds, range.maxPounds, "lb") + " (" +
           Bound(range.minKilograms, range.maxKilograms, "kg") + ")";
  }
  if (field.pounds) return Number(*field.pounds) + " lb";
  if (field.dayOfYear) return "day " + Number(*field.dayOfYear);
  if (!field.bytes.empty()) return HexBytes(field.bytes);
  return field.value;
}

Document MaskPersonalData(const Document& document) {
  Document masked = document;
  for (DocumentField& field : masked.fields) {
    if (!field.personal) continue;
    DocumentField hidden;
    hidden.id = field.id;
    hidden.name = field.name;
    hidden.value.assign(1, '*');  // GCC 12 warns falsely on a literal assigned here in Release
    hidden.subfile = field.subfile;
    hidden.leg = field.leg;
    hidden.personal = true;
    field = std::move(hidden);
  }
  return masked;
}

std::string DocumentFieldLines(const Document& document) {
  std::string out = "Document: ";
  out += document.kind == DocumentKind::kAamva ? "driver's licence or ID card (AAMVA"
                                               : "boarding pass (IATA BCBP";
  if (document.version) out += " version " + Number(*document.version);
  out += ")\n";
  if (!document.issuer.empty()) out += "Issuer: " + document.issuer + "\n";
  const bool severalLegs = SeveralLegs(document);
  for (const DocumentField& field : document.fields) {
    out += field.name;
    if (severalLegs && field.leg > 0) out += " (leg " + Number(field.leg) + ")";
    out += ": " + ShownValue(field) + "\n";
  }
  if (document.expired) out += std::string("Expired: ") + (*document.expired ? "yes" : "no") + "\n";
  if (document.age) out += "Age: " + Number(*document.age) + "\n";
  for (const DocumentProblem& problem : document.problems) {
    out += "Problem: " + ProblemText(problem) + "\n";
  }
  return out;
}

}  // namespace kelvaro
