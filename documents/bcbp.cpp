// A pass is a run of fixed-width items whose optional parts are framed by sizes in hexadecimal:
// a size that does not agree with the data ends the reading of what it frames, since every item
// after it would be read from the wrong place.
#include "documents/bcbp.h"

#include <algorithm>
#include <span>
#include <string>

#include "documents/calendar.h"
#include "documents/problems.h"

namespace kelvaro::documents {

namespace {

constexpr std::size_t kUniqueMandatorySize = 23;
constexpr std::size_t kLegMandatorySize = 37;
constexpr std::int32_t kMostLegs = 4;
constexpr char kVersionMarker = '>';
constexpr char kSecurityMarker = '^';

enum class ItemType : std::uint8_t { kText, kDayOfYear, kYearDigitAndDay };

struct Item {
  std::string_view id;  // the item number
  std::string_view name;
  std::size_t width = 0;
  ItemType type = ItemType::kText;
  bool personal = false;
};

constexpr bool kPersonal = true;

constexpr Item kUniqueMandatory[] = {
    {"1", "Format code", 1},
    {"5", "Number of legs", 1},
    {"11", "Passenger name", 20, ItemType::kText, kPersonal},
    {"253", "Electronic ticket indicator", 1},
};

constexpr Item kConditionalSize{"6", "Size of conditional items", 2};

constexpr Item kLegMandatory[] = {
    {"7", "Booking reference", 7, ItemType::kText, kPersonal},
    {"26", "From", 3},
    {"38", "To", 3},
    {"42", "Operating carrier", 3},
    {"43", "Flight number", 5},
    {"46", "Date of flight", 3, ItemType::kDayOfYear},
    {"71", "Compartment", 1},
    {"104", "Seat", 4},
    {"107", "Check-in sequence number", 5},
    {"113", "Passenger status", 1},
    kConditionalSize,
};

constexpr Item kUniqueConditional[] = {
    {"15", "Passenger description", 1},
    {"12", "Source of check-in", 1},
    {"14", "Source of boarding pass issuance", 1},
    {"22", "Date of issue of boarding pass", 4, ItemType::kYearDigitAndDay},
    {"16", "Document type", 1},
    {"21", "Boarding pass issuer", 3},
    {"23", "Baggage tag number", 13, ItemType::kText, kPersonal},
    {"31", "First non-consecutive baggage tag number", 13, ItemType::kText, kPersonal},
    {"32", "Second non-consecutive baggage tag number", 13, ItemType::kText, kPersonal},
};

constexpr Item kLegConditional[] = {
    {"142", "Airline numeric code", 3},
    {"143", "Document form and serial number", 10, ItemType::kText, kPersonal},
    {"18", "Selectee indicator", 1},
    {"108", "International documentation verification", 1},
    {"19", "Marketing carrier", 3},
    {"20", "Frequent flyer airline", 3},
    {"236", "Frequent flyer number", 16, ItemType::kText, kPersonal},
    {"89", "ID/AD indicator", 1},
    {"118", "Free baggage allowance", 3},
    {"254", "Fast track", 1},
};

bool IsUpperLetters(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::optional<std::size_t> HexSize(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    std::size_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::size_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::size_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::size_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

class PassReader {
 public:
  explicit PassReader(Document& pass) : pass_(pass) {}

  // Reads `items` from the front of `section` as far as it holds them; the mandatory ones are
  // kept even when blank, the conditional ones only when they hold something.
  void ReadItems(std::string_view& section, std::span<const Item> items, std::int32_t leg,
                 bool mandatory) {
    for (const Item& item : items) {
      if (section.empty()) return;
      const std::string_view text = section.substr(0, std::min(item.width, section.size()));
      section.remove_prefix(text.size());
      if (text.size() < item.width) {
        AddProblem(pass_, DocumentCheck::kSizes, DocumentProblemKind::kItemCutShort,
                   std::string(item.id), leg);
      }
      if (!mandatory && text.find_first_not_of(' ') == std::string_view::npos) continue;
      AddItem(item, text, leg);
    }
  }

  void AddItem(const Item& item, std::string_view text, std::int32_t leg) {
    DocumentField field;
    field.id = std::string(item.id);
    field.name = std::string(item.name);
    field.value = WithoutPadding(text);
    field.leg = leg;
    field.personal = item.personal;
    if (item.type == ItemType::kDayOfYear || item.type == ItemType::kYearDigitAndDay) {
      const std::string_view day =
          item.type == ItemType::kDayOfYear || text.size() < 4 ? text : text.substr(1);
      field.dayOfYear = ParseDayOfYear(day);
      if (!field.dayOfYear) {
        AddProblem(pass_, DocumentCheck::kDates, DocumentProblemKind::kDateInvalid, field.id, leg);
      }
    }
    pass_.fields.push_back(std::move(field));
  }

  // A two-digit hexadecimal size at the front of `section`, taken off it; the size is read but
  // not yet checked against what it frames.
  std::optional<std::size_t> TakeSize(std::string_view& section, const Item& item,
                                      std::int32_t leg) {
    if (section.size() < 2) {
      AddProblem(pass_, DocumentCheck::kSizes, DocumentProblemKind::kItemCutShort,
                 std::string(item.id), leg);
      section = {};
      return std::nullopt;
    }
    const std::optional<std::size_t> size = HexSize(section.substr(0, 2));
    if (!size) {
      AddProblem(pass_, DocumentCheck::kSizes, DocumentProblemKind::kSizeNotHexadecimal,
                 std::string(item.id), leg);
    }
    AddItem(item, section.substr(0, 2), leg);
    section.remove_prefix(2);
    return size;
  }

  // `size` bytes of `section` taken off its front, or what there is when it holds fewer.
  std::string_view TakeSection(std::string_view& section, std::size_t size, const Item& sizeItem,
                               std::int32_t leg) {
    if (size > section.size()) {
      AddProblem(pass_, DocumentCheck::kSizes, DocumentProblemKind::kSizePastSection,
                 std::string(sizeItem.id), leg);
      size = section.size();
    }
    const std::string_view taken = section.substr(0, size);
    section.remove_prefix(size);
    return taken;
  }

  void ReadRest(std::string_view rest, std::string_view id, std::string_view name,
                std::int32_t leg) {
    if (rest.empty()) return;
    AddItem(Item{id, name, rest.size()}, rest, leg);
  }

  // Leg `leg`'s conditional items: for the first, the version and the items of the whole pass;
  // for every leg its own items, then what is left for the airline's own use.
  void ReadConditional(std::string_view section, std::int32_t leg) {
    constexpr Item kVersion{"9", "Version number", 1};
    constexpr Item kUniqueSize{"10", "Size of conditional items of the pass", 2};
    constexpr Item kLegSize{"17", "Size of conditional items of the leg", 2};
    if (leg == 1) {
      // Without the version marker the first leg's conditional part is the airline's alone.
      if (section.empty() || section[0] != kVersionMarker) {
        ReadRest(section, "4", "For individual airline use", leg);
        return;
      }
      section.remove_prefix(1);
      if (section.empty()) {
        AddProblem(pass_, DocumentCheck::kSizes, DocumentProblemKind::kItemCutShort,
                   std::string(kVersion.id));
        return;
      }
      if (section[0] >= '0' && section[0] <= '9') pass_.version = section[0] - '0';
      AddItem(kVersion, section.substr(0, 1), 0);
      section.remove_prefix(1);
      const std::optional<std::size_t> uniqueSize = TakeSize(section, kUniqueSize, 0);
      if (!uniqueSize) return;
      std::string_view unique = TakeSection(section, *uniqueSize, kUniqueSize, 0);
      ReadItems(unique, kUniqueConditional, 0, false);
      ReadRest(unique, "", "Further conditional items of the pass", 0);
    }
    if (section.empty()) return;
    const std::optional<std::size_t> legSize = TakeSize(section, kLegSize, leg);
    if (!legSize) return;
    std::string_view own = TakeSection(section, *legSize, kLegSize, leg);
    ReadItems(own, kLegConditional, leg, false);
    ReadRest(own, "", "Further conditional items of the leg", leg);
    ReadRest(section, "4", "For individual airline use", leg);
  }

  void ReadSecurityData(std::string_view rest) {
    constexpr Item kType{"28", "Type of security data", 1};
    constexpr Item kLength{"29", "Length of security data", 2};
    if (rest.empty()) return;
    if (rest[0] != kSecurityMarker) {
      AddProblem(pass_, DocumentCheck::kSecurityData, DocumentProblemKind::kTrailingData);
      return;
    }
    rest.remove_prefix(1);
    if (rest.empty()) {
      AddProblem(pass_, DocumentCheck::kSecurityData, DocumentProblemKind::kSecurityLengthMismatch);
      return;
    }
    AddItem(kType, rest.substr(0, 1), 0);
    rest.remove_prefix(1);
    const std::optional<std::size_t> length = TakeSize(rest, kLength, 0);
    if (!length) return;
    if (*length != rest.size()) {
      AddProblem(pass_, DocumentCheck::kSecurityData, DocumentProblemKind::kSecurityLengthMismatch);
    }
    DocumentField data;
    data.id = "30";
    data.name = "Security data";
    const std::string_view bytes = rest.substr(0, std::min(*length, rest.size()));
    data.bytes.assign(bytes.begin(), bytes.end());
    pass_.fields.push_back(std::move(data));
  }

 private:
  Document& pass_;
};

}  // namespace

std::optional<Document> ReadBoardingPass(std::string_view payload) {
  // A first leg whose airports are letters and whose flight date is digits, at their places.
  if (payload.size() < kUniqueMandatorySize + kLegMandatorySize || payload[0] != 'M' ||
      payload[1] < '1' || payload[1] > '9' || !IsUpperLetters(payload.substr(30, 6)) ||
      !DigitsValue(payload.substr(44, 3))) {
    return std::nullopt;
  }
  Document pass;
  pass.kind = DocumentKind::kBoardingPass;
  pass.checked = {DocumentCheck::kLegs, DocumentCheck::kSizes, DocumentCheck::kDates,
                  DocumentCheck::kSecurityData};
  PassReader reader(pass);
  std::string_view rest = payload;
  reader.ReadItems(rest, kUniqueMandatory, 0, true);
  const std::int32_t legs = payload[1] - '0';
  if (legs > kMostLegs) {
    AddProblem(pass, DocumentCheck::kLegs, DocumentProblemKind::kLegCountOutOfRange);
  }
  for (std::int32_t leg = 1; leg <= legs; ++leg) {
    if (rest.size() < kLegMandatorySize) {
      AddProblem(pass, DocumentCheck::kLegs, DocumentProblemKind::kLegCutShort, {}, leg);
      return pass;
    }
    std::string_view mandatory = rest.substr(0, kLegMandatorySize);
    rest.remove_prefix(kLegMandatorySize);
    const std::optional<std::size_t> size = HexSize(mandatory.substr(kLegMandatorySize - 2));
    reader.ReadItems(mandatory, kLegMandatory, leg, true);
    if (!size) {
      AddProblem(pass, DocumentCheck::kSizes, DocumentProblemKind::kSizeNotHexadecimal, "6", leg);
      return pass;
    }
    const bool whole = *size <= rest.size();
    reader.ReadConditional(reader.TakeSection(rest, *size, kConditionalSize, leg), leg);
    if (!whole) return pass;
  }
  reader.ReadSecurityData(rest);
  return pass;
}

}  // namespace kelvaro::documents
