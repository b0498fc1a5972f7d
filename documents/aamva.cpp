// A card is read through its directory only: where the directory and the data disagree, the
// disagreement is reported and the subfile is read no further than the directory vouches for.
#include "documents/aamva.h"

#include <algorithm>
#include <array>
#include <string>

#include "documents/aamva_elements.h"
#include "documents/calendar.h"
#include "documents/problems.h"

namespace kelvaro::documents {

namespace {

constexpr std::string_view kHeaderStart = "@\n\x1e\rANSI ";
constexpr char kElementSeparator = '\n';
constexpr char kSegmentTerminator = '\r';
constexpr std::size_t kDirectoryEntrySize = 10;

// Canadian issuers write their dates year first; every other issuer of the list is American.
constexpr std::array<std::string_view, 13> kCanadianIssuers = {
    "604426", "604428", "604429", "604432", "604433", "604434", "636012",
    "636013", "636016", "636017", "636028", "636044", "636048"};

struct Subfile {
  std::string type;
  std::string_view data;  // after the type, up to the terminator
};

bool IsIdCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A fixed-width run of digits at `position`, or nothing (also when the payload ends first).
std::optional<std::int32_t> DigitsAt(std::string_view payload, std::size_t position,
                                     std::size_t width) {
  if (position + width > payload.size()) return std::nullopt;
  return DigitsValue(payload.substr(position, width));
}

std::optional<std::int32_t> HeaderNumber(Document& card, std::string_view payload,
                                         std::size_t position, std::size_t width,
                                         const char* item) {
  const std::optional<std::int32_t> value = DigitsAt(payload, position, width);
  if (!value) AddProblem(card, DocumentCheck::kHeader, DocumentProblemKind::kHeaderNotDigits, item);
  return value;
}

std::optional<Subfile> LocateSubfile(Document& card, std::string_view payload,
                                     std::size_t directoryEnd, std::string_view entry) {
  Subfile subfile{std::string(entry.substr(0, 2)), {}};
  const auto offset = static_cast<std::size_t>(*DigitsValue(entry.substr(2, 4)));
  const auto length = static_cast<std::size_t>(*DigitsValue(entry.substr(6, 4)));
  if (offset >= payload.size() || offset + length > payload.size()) {
    AddProblem(card, DocumentCheck::kSubfileBounds, DocumentProblemKind::kSubfileOutside,
               subfile.type);
    if (offset >= payload.size()) return std::nullopt;
  }
  std::string_view data = payload.substr(offset, std::min(length, payload.size() - offset));
  if (offset < directoryEnd || !data.starts_with(subfile.type)) {
    AddProblem(card, DocumentCheck::kSubfileTypes, DocumentProblemKind::kSubfileMisplaced,
               subfile.type);
    return std::nullopt;
  }
  if (offset + length > payload.size() || data.back() != kSegmentTerminator) {
    AddProblem(card, DocumentCheck::kSubfileEnds, DocumentProblemKind::kSubfileUnterminated,
               subfile.type);
  }
  data.remove_prefix(2);
  subfile.data = data.substr(0, data.find(kSegmentTerminator));
  return subfile;
}

DateOrder DateOrderOf(const Document& card, std::int32_t version) {
  if (version <= 1) return DateOrder::kYearMonthDay;
  for (const DocumentField& field : card.fields) {
    if (field.id == "DCG" && field.subfile.size() == 2 && !field.subfile.starts_with('Z')) {
      if (field.value == "CAN") return DateOrder::kYearMonthDay;
      if (field.value == "USA") return DateOrder::kMonthDayYear;
    }
  }
  const bool canadian = std::find(kCanadianIssuers.begin(), kCanadianIssuers.end(), card.issuer) !=
                        kCanadianIssuers.end();
  return canadian ? DateOrder::kYearMonthDay : DateOrder::kMonthDayYear;
}

std::optional<Height> ParseHeight(std::string_view text) {
  if (text.size() < 5 || text.size() > 6) return std::nullopt;
  const std::optional<std::int32_t> value = DigitsValue(text.substr(0, 3));
  if (!value || (text.size() == 6 && text[3] != ' ')) return std::nullopt;
  const std::string_view unit = text.substr(text.size() - 2);
  if (unit == "in" || unit == "IN") return Height{*value, LengthUnit::kInches};
  if (unit == "cm" || unit == "CM") return Height{*value, LengthUnit::kCentimetres};
  return std::nullopt;
}

std::optional<EyeColour> ParseEyeColour(std::string_view text) {
  struct Code {
    std::string_view code;
    EyeColour colour;
  };
  constexpr Code kCodes[] = {{"BLK", EyeColour::kBlack},       {"BLU", EyeColour::kBlue},
                             {"BRO", EyeColour::kBrown},       {"GRY", EyeColour::kGrey},
                             {"GRN", EyeColour::kGreen},       {"HAZ", EyeColour::kHazel},
                             {"MAR", EyeColour::kMaroon},      {"PNK", EyeColour::kPink},
                             {"DIC", EyeColour::kDichromatic}, {"UNK", EyeColour::kUnknown}};
  for (const Code& code : kCodes) {
    if (code.code == text) return code.colour;
  }
  return std::nullopt;
}

std::optional<WeightRange> ParseWeightRange(std::string_view text) {
  constexpr std::array<WeightRange, 10> kRanges = {{{0, 0, 70, 0, 31},
                                                    {1, 71, 100, 32, 45},
                                                    {2, 101, 130, 46, 59},
                                                    {3, 131, 160, 60, 70},
                                                    {4, 161, 190, 71, 86},
                                                    {5, 191, 220, 87, 100},
                                                    {6, 221, 250, 101, 113},
                                                    {7, 251, 280, 114, 127},
                                                    {8, 281, 320, 128, 145},
                                                    {9, 321, -1, 146, -1}}};
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return kRanges[static_cast<std::size_t>(text[0] - '0')];
}

std::optional<Sex> ParseSex(std::string_view text, std::int32_t version) {
  if (text == "1") return Sex::kMale;
  if (text == "2") return Sex::kFemale;
  if (text == "9") return Sex::kNotSpecified;
  // The first version let issuers write the letter.
  if (version <= 1 && text == "M") return Sex::kMale;
  if (version <= 1 && text == "F") return Sex::kFemale;
  return std::nullopt;
}

// The typed form of a known element; a value that does not fit its type is a problem.
void TypeField(Document& card, DocumentField& field, ElementType type, std::int32_t version,
               DateOrder order) {
  bool valid = true;
  switch (type) {
    case ElementType::kText:
      return;
    case ElementType::kDate:
      field.date = ParseEightDigitDate(field.value, order);
      if (!field.date)
        AddProblem(card, DocumentCheck::kDates, DocumentProblemKind::kDateInvalid, field.id);
      return;
    case ElementType::kSex:
      field.sex = ParseSex(field.value, version);
      valid = field.sex.has_value();
      break;
    case ElementType::kHeight:
      field.height = ParseHeight(field.value);
      // The first version left the height's form to the issuer.
      valid = field.height.has_value() || version <= 1;
      break;
    case ElementType::kEyeColour:
      field.eyeColour = ParseEyeColour(field.value);
      valid = field.eyeColour.has_value();
      break;
    case ElementType::kWeightRange:
      field.weightRange = ParseWeightRange(field.value);
      valid = field.weightRange.has_value();
      break;
    case ElementType::kPounds:
      if (field.value.size() <= 3) field.pounds = DigitsValue(field.value);
      valid = field.pounds.has_value();
      break;
  }
  if (!valid) AddProblem(card, DocumentCheck::kCodes, DocumentProblemKind::kCodeInvalid, field.id);
}

void ReadElements(Document& card, const Subfile& subfile) {
  std::string_view rest = subfile.data;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(kElementSeparator), rest.size());
    const std::string_view element = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (element.empty()) continue;
    if (element.size() < 3 || !std::all_of(element.begin(), element.begin() + 3, IsIdCharacter)) {
      // Its first bytes may be a piece of a value: the problem does not repeat them.
      AddProblem(card, DocumentCheck::kElements, DocumentProblemKind::kElementMalformed);
      continue;
    }
    DocumentField field;
    field.id = std::string(element.substr(0, 3));
    field.value = WithoutPadding(element.substr(3));
    field.subfile = subfile.type;
    card.fields.push_back(std::move(field));
  }
}

void NameAndTypeFields(Document& card, std::int32_t version) {
  const DateOrder order = DateOrderOf(card, version);
  for (DocumentField& field : card.fields) {
    const ElementInfo* info =
        field.subfile.starts_with('Z') ? nullptr : FindElement(version, field.id);
    if (info == nullptr) {
      // What an element the layout does not define holds is not known: masking hides it too.
      field.name = (field.subfile.starts_with('Z') ? "Jurisdiction element " : "Unknown element ") +
                   field.id;
      field.personal = true;
      continue;
    }
    field.name = std::string(info->name);
    field.personal = info->personal;
    TypeField(card, field, info->type, version, order);
  }
}

void CheckMandatoryElements(Document& card, std::int32_t version,
                            const std::vector<std::string>& cardSubfiles) {
  for (const std::string& type : cardSubfiles) {
    for (const MandatoryElement& element : MandatoryElements(version)) {
      if (element.dlOnly && type != "DL") continue;
      const bool present = std::any_of(card.fields.begin(), card.fields.end(), [&](const auto& f) {
        return f.subfile == type && f.id == element.id;
      });
      if (!present) {
        AddProblem(card, DocumentCheck::kMandatoryElements,
                   DocumentProblemKind::kMandatoryElementMissing, std::string(element.id));
      }
    }
  }
}

}  // namespace

std::optional<Document> ReadAamva(std::string_view payload) {
  if (!payload.starts_with(kHeaderStart)) return std::nullopt;
  Document card;
  card.kind = DocumentKind::kAamva;
  card.checked = {DocumentCheck::kHeader,
                  DocumentCheck::kDirectory,
                  DocumentCheck::kSubfileBounds,
                  DocumentCheck::kSubfileTypes,
                  DocumentCheck::kSubfileEnds,
                  DocumentCheck::kElements,
                  DocumentCheck::kMandatoryElements,
                  DocumentCheck::kDates,
                  DocumentCheck::kCodes};
  std::size_t position = kHeaderStart.size();
  if (HeaderNumber(card, payload, position, 6, "issuer number"))
    card.issuer = payload.substr(position, 6);
  position += 6;
  const std::optional<std::int32_t> version = HeaderNumber(card, payload, position, 2, "version");
  position += 2;
  if (!version) return card;
  card.version = version;
  if (*version >= 2) {
    card.jurisdictionVersion = HeaderNumber(card, payload, position, 2, "jurisdiction version");
    position += 2;
  }
  const std::optional<std::int32_t> entries =
      HeaderNumber(card, payload, position, 2, "number of entries");
  position += 2;
  if (!entries) return card;
  if (*entries == 0) {
    AddProblem(card, DocumentCheck::kDirectory, DocumentProblemKind::kNoSubfiles);
  }

  const std::size_t directoryEnd =
      position + static_cast<std::size_t>(*entries) * kDirectoryEntrySize;
  std::vector<std::string> cardSubfiles;
  bool cardListed = false;
  for (std::int32_t i = 0; i < *entries; ++i, position += kDirectoryEntrySize) {
    if (position + kDirectoryEntrySize > payload.size()) {
      AddProblem(card, DocumentCheck::kDirectory, DocumentProblemKind::kDirectoryCutShort);
      break;
    }
    const std::string_view entry = payload.substr(position, kDirectoryEntrySize);
    if (!IsIdCharacter(entry[0]) || !IsIdCharacter(entry[1]) || !DigitsValue(entry.substr(2, 4)) ||
        !DigitsValue(entry.substr(6, 4))) {
      AddProblem(card, DocumentCheck::kDirectory, DocumentProblemKind::kDirectoryEntryMalformed,
                 std::to_string(i + 1));
      continue;
    }
    const bool cardType = entry.starts_with("DL") || entry.starts_with("ID");
    cardListed = cardListed || cardType;
    const std::optional<Subfile> subfile = LocateSubfile(card, payload, directoryEnd, entry);
    if (!subfile) continue;
    if (cardType) cardSubfiles.push_back(subfile->type);
    ReadElements(card, *subfile);
  }
  if (!cardListed) {
    AddProblem(card, DocumentCheck::kSubfileTypes, DocumentProblemKind::kNoCardSubfile);
  }
  NameAndTypeFields(card, *version);
  CheckMandatoryElements(card, *version, cardSubfiles);
  return card;
}

void SetCardStatusOn(Document& card, const CalendarDate& day) {
  const auto dateOf = [&](std::string_view id) -> std::optional<CalendarDate> {
    for (const DocumentField& field : card.fields) {
      if (field.id == id && !field.subfile.starts_with('Z') && field.date) return field.date;
    }
    return std::nullopt;
  };
  // A card is no longer valid on its expiry date itself.
  if (const std::optional<CalendarDate> expiry = dateOf("DBA")) card.expired = day >= *expiry;
  if (const std::optional<CalendarDate> birth = dateOf("DBB"); birth && day >= *birth) {
    card.age = YearsBetween(*birth, day);
  }
}

}  // namespace kelvaro::documents
