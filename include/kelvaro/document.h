// A document carried by a symbol's payload, as named and checked fields: a North American driver's
// licence or ID card (AAMVA DL/ID) or an airline boarding pass (IATA BCBP).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include "kelvaro/export.h"

namespace kelvaro {

enum class DocumentKind : std::uint8_t { kAamva, kBoardingPass };

// A day of the Gregorian calendar.
struct CalendarDate {
  std::int32_t year = 0;
  std::int32_t month = 0;  // 1..12
  std::int32_t day = 0;    // 1..31
  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// Whether the date names a day of the Gregorian calendar (years 1 to 9999).
KELVARO_EXPORT bool IsCalendarDay(const CalendarDate& date);

enum class Sex : std::uint8_t { kMale, kFemale, kNotSpecified };

enum class EyeColour : std::uint8_t {
  kBlack,
  kBlue,
  kBrown,
  kGrey,
  kGreen,
  kHazel,
  kMaroon,
  kPink,
  kDichromatic,
  kUnknown
};

enum class LengthUnit : std::uint8_t { kInches, kCentimetres };

struct Height {
  std::int32_t value = 0;
  LengthUnit unit = LengthUnit::kInches;
  friend bool operator==(const Height&, const Height&) = default;
};

// One of the ten weight classes of a card: bounds in pounds and in kilograms, -1 for no upper
// bound.
struct WeightRange {
  std::int32_t code = 0;  // 0..9
  std::int32_t minPounds = 0;
  std::int32_t maxPounds = -1;
  std::int32_t minKilograms = 0;
  std::int32_t maxKilograms = -1;
  friend bool operator==(const WeightRange&, const WeightRange&) = default;
};

struct DocumentField {
  std::string id;        // the element id ("DCS") or the boarding pass item number ("11")
  std::string name;      // readable: "Family name"
  std::string value;     // as the payload holds it; fixed-width items without their padding
  std::string subfile;   // a card's subfile type ("DL", "ID", "ZV"); empty on a boarding pass
  std::int32_t leg = 0;  // a boarding pass's leg, 1..4; 0 for items of the whole pass or a card
  // A name, number, address or date of birth of the holder: what masking hides.
  bool personal = false;
  // Typed forms, where the layout gives the item a type.
  std::optional<CalendarDate> date;
  std::optional<std::int32_t> dayOfYear;  // a Julian date whose year the pass leaves open
  std::optional<Sex> sex;
  std::optional<Height> height;
  std::optional<EyeColour> eyeColour;
  std::optional<WeightRange> weightRange;
  std::optional<std::int32_t> pounds;
  std::vector<std::uint8_t> bytes;  // security data, kept as it came
  friend bool operator==(const DocumentField&, const DocumentField&) = default;
};

// What the reading of a document checks.
enum class DocumentCheck : std::uint8_t {
  kHeader,             // a card's header: issuer number, version, entry count in digits
  kDirectory,          // the subfile directory complete and well formed
  kSubfileBounds,      // every subfile's offset and length inside the payload
  kSubfileTypes,       // every subfile begins with its type, and a DL or ID subfile is there
  kSubfileEnds,        // every subfile ends with its terminator
  kElements,           // every data element begins with a three-character id
  kMandatoryElements,  // the elements the card's version requires are there
  kDates,              // every date is a day of the calendar
  kCodes,              // sex, eye colour, height and weight range hold codes the layout defines
  kLegs,               // a pass's leg count 1..4, every leg's mandatory items complete
  kSizes,              // a pass's hexadecimal section sizes well formed and agreeing with its data
  kSecurityData,       // what follows the last leg is security data of the length it gives
};

enum class DocumentProblemKind : std::uint8_t {
  kHeaderNotDigits,          // `id`: the header item
  kDirectoryCutShort,        // the payload ends inside the directory
  kDirectoryEntryMalformed,  // `id`: the entry's number, 1-based
  kNoSubfiles,
  kSubfileOutside,    // `id`: the subfile type
  kSubfileMisplaced,  // the data at its offset does not begin with its type
  kNoCardSubfile,
  kSubfileUnterminated,
  kElementMalformed,
  kMandatoryElementMissing,  // `id`: the element id
  kDateInvalid,              // `id`: the element id or item number
  kCodeInvalid,              // `id`: the element id
  kLegCountOutOfRange,
  kLegCutShort,         // `leg`: the leg
  kSizeNotHexadecimal,  // `id`: the size item, `leg`: its leg
  kSizePastSection,     // a section's size runs past the data or the section holding it
  kItemCutShort,        // `id`: an item its section's size cuts in two
  kTrailingData,        // bytes after the last leg that are not security data
  kSecurityLengthMismatch,
};

struct DocumentProblem {
  DocumentCheck check = DocumentCheck::kHeader;
  DocumentProblemKind kind = DocumentProblemKind::kHeaderNotDigits;
  std::string id;
  std::int32_t leg = 0;
  friend bool operator==(const DocumentProblem&, const DocumentProblem&) = default;
};

struct Document {
  DocumentKind kind = DocumentKind::kAamva;
  // A card's AAMVA version (1..); a pass's version number item, absent when it has none.
  std::optional<std::int32_t> version;
  std::string issuer;  // a card's issuer identification number; empty on a pass
  std::optional<std::int32_t> jurisdictionVersion;  // a card's, from version 2 on
  std::vector<DocumentField> fields;                // in payload order
  std::vector<DocumentCheck> checked;
  std::vector<DocumentProblem> problems;  // the checks that failed; empty when all passed
  // With a reference date, for a card: whether it has expired on that day, and the holder's age
  // in whole years then. Absent without a reference date or a valid date to compare.
  std::optional<bool> expired;
  std::optional<std::int32_t> age;
  friend bool operator==(const Document&, const Document&) = default;
};

// The document the payload holds, or nothing when it is neither a card nor a boarding pass. A
// payload that fails a check is still read as far as it goes; the problems say which.
KELVARO_EXPORT std::optional<Document> ReadDocument(
    std::span<const std::uint8_t> payload, const std::optional<CalendarDate>& referenceDate = {});

}  // namespace kelvaro
