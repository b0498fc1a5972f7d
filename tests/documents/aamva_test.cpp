// Driver's licences and ID cards of every version, written for the tests from the layouts, read
// into typed fields; fictitious holders.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "documents/document_text.h"
#include "kelvaro/document.h"
#include "tests/documents/document_writer.h"

namespace {

using kelvaro::CalendarDate;
using kelvaro::Document;
using kelvaro::DocumentField;
using kelvaro::DocumentKind;
using kelvaro::testing::CardPayload;
using kelvaro::testing::CardSubfile;
using kelvaro::testing::Elements;
using kelvaro::testing::ReadPayload;

const DocumentField* Find(const Document& document, const std::string& id) {
  const auto found = std::find_if(document.fields.begin(), document.fields.end(),
                                  [&](const DocumentField& field) { return field.id == id; });
  return found == document.fields.end() ? nullptr : &*found;
}

std::string Shown(const Document& document, const std::string& id) {
  const DocumentField* field = Find(document, id);
  return field == nullptr ? "(absent)" : kelvaro::ShownValue(*field);
}

std::string ProblemLines(const Document& document) {
  std::string lines;
  for (const auto& problem : document.problems) lines += kelvaro::ProblemText(problem) + "\n";
  return lines;
}

// The holder, born on 29 February 1980, with dates written in `order` ("MDY" or "YMD").
struct Holder {
  std::string birth, issue, expiry;
};
const Holder kUsDates{"02291980", "01152022", "01152030"};
const Holder kCanadianDates{"19800229", "20220115", "20300115"};

Elements Version1Elements(const Holder& dates) {
  return {{"DAQ", "D1234567"}, {"DAA", "DOE,JANE,Q"},  {"DAB", "DOE"},
          {"DAC", "JANE"},     {"DAG", "1 MAIN ST"},   {"DAI", "ANYTOWN"},
          {"DAJ", "VA"},       {"DAK", "221010000  "}, {"DAL", "2 SIDE RD"},
          {"DAR", "C"},        {"DBA", dates.expiry},  {"DBB", dates.birth},
          {"DBC", "F"},        {"DBD", dates.issue},   {"DAU", "507"},
          {"DAY", "BLU"},      {"DBK", "123456789"}};
}

Elements Version2Elements(const Holder& dates, const std::string& country) {
  return {{"DCA", "D"},       {"DCB", "NONE"},       {"DCD", "NONE"},      {"DBA", dates.expiry},
          {"DCS", "DOE"},     {"DCT", "JANE,QUINN"}, {"DBD", dates.issue}, {"DBB", dates.birth},
          {"DBC", "2"},       {"DAY", "BLU"},        {"DAU", "065 in"},    {"DAG", "1 MAIN ST"},
          {"DAI", "ANYTOWN"}, {"DAJ", "VA"},         {"DAK", "221010000"}, {"DAQ", "D1234567"},
          {"DCF", "DOC0001"}, {"DCG", country}};
}

Elements LaterElements(const Holder& dates, const std::string& country) {
  return {{"DCA", "D"},         {"DCB", "NONE"},    {"DCD", "NONE"},  {"DBA", dates.expiry},
          {"DCS", "DOE"},       {"DAC", "JANE"},    {"DAD", "QUINN"}, {"DBD", dates.issue},
          {"DBB", dates.birth}, {"DBC", "2"},       {"DAY", "BLU"},   {"DAU", "165 cm"},
          {"DAG", "1 MAIN ST"}, {"DAI", "ANYTOWN"}, {"DAJ", "VA"},    {"DAK", "221010000"},
          {"DAQ", "D1234567"},  {"DCF", "DOC0001"}, {"DCG", country}, {"DDE", "N"},
          {"DDF", "N"},         {"DDG", "T"},       {"DCE", "3"},     {"DAW", "140"}};
}

TEST(AamvaCard, EveryVersionGivesItsFieldsWithTypedDatesExpiryAndAge) {
  struct Case {
    int version;
    std::string issuer;
    std::string country;  // DCG, empty for version 1
  };
  const CalendarDate day{2026, 12, 19};
  for (const Case& c :
       {Case{1, "636000", ""}, Case{2, "636000", "USA"}, Case{3, "636014", "USA"},
        Case{4, "636015", "USA"}, Case{5, "636012", "CAN"}, Case{6, "636028", "CAN"},
        Case{7, "636020", "USA"}, Case{8, "604428", "CAN"}, Case{9, "636026", "USA"},
        Case{10, "636000", "USA"}, Case{10, "636012", "CAN"}}) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " " + c.issuer);
    // The first version wrote every date year first; later ones the U.S. way outside Canada.
    const Holder& dates = c.version == 1 || c.country == "CAN" ? kCanadianDates : kUsDates;
    const Elements elements = c.version == 1   ? Version1Elements(dates)
                              : c.version <= 3 ? Version2Elements(dates, c.country)
                                               : LaterElements(dates, c.country);
    const std::optional<Document> card =
        ReadPayload(CardPayload(c.version, c.issuer, {{"DL", elements}}, 3), day);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->kind, DocumentKind::kAamva);
    EXPECT_EQ(card->version, c.version);
    EXPECT_EQ(card->issuer, c.issuer);
    EXPECT_EQ(card->jurisdictionVersion, c.version == 1 ? std::nullopt : std::optional(3));
    EXPECT_EQ(ProblemLines(*card), "");
    ASSERT_EQ(card->fields.size(), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(card->fields[i].id, elements[i].first);
      EXPECT_EQ(card->fields[i].subfile, "DL");
      EXPECT_FALSE(card->fields[i].name.empty());
    }
    EXPECT_EQ(Shown(*card, "DBB"), "1980-02-29");
    EXPECT_EQ(Shown(*card, "DBD"), "2022-01-15");
    EXPECT_EQ(Shown(*card, "DBA"), "2030-01-15");
    EXPECT_EQ(Shown(*card, "DAQ"), "D1234567");
    EXPECT_EQ(Shown(*card, "DBC"), "female");
    EXPECT_EQ(Shown(*card, "DAY"), "blue");
    EXPECT_EQ(card->expired, false);
    EXPECT_EQ(card->age, 46);
  }
}

TEST(AamvaCard, VersionsNameTheirOwnElements) {
  // The ids that changed meaning after the first version, and those each side alone defines.
  struct Case {
    int version;
    std::string id;
    std::string name;
  };
  for (const Case& c :
       {Case{1, "DAA", "Full name"}, Case{1, "DAL", "Residence street"}, Case{1, "DAR", "Class"},
        Case{1, "DBG", "Medical codes"}, Case{1, "DBN", "Alias full name"},
        Case{3, "DCT", "Given names"}, Case{4, "DAD", "Middle names"},
        Case{9, "DBG", "Alias given name"}, Case{10, "DBN", "Alias family name"},
        Case{9, "DAL", "Unknown element DAL"}, Case{2, "DAA", "Unknown element DAA"}}) {
    SCOPED_TRACE(std::to_string(c.version) + " " + c.id);
    const std::optional<Document> card =
        ReadPayload(CardPayload(c.version, "636000", {{"DL", {{c.id, "X"}}}}));
    ASSERT_TRUE(card.has_value());
    ASSERT_EQ(card->fields.size(), 1u);
    EXPECT_EQ(card->fields[0].name, c.name);
  }
}

TEST(AamvaCard, TypedElementsTakeTheLayoutsCodesAndNothingElse) {
  struct Case {
    std::string id;
    std::string value;
    std::string shown;  // "" when the value is not a code of the layout
  };
  for (const Case& c : {
           Case{"DBC", "1", "male"},
           Case{"DBC", "2", "female"},
           Case{"DBC", "9", "not specified"},
           Case{"DBC", "M", ""},  // a letter only in the first version
           Case{"DBC", "3", ""},
           Case{"DAU", "070 in", "70 in"},
           Case{"DAU", "178 cm", "178 cm"},
           Case{"DAU", "5-10", ""},
           Case{"DAY", "BRO", "brown"},
           Case{"DAY", "HAZ", "hazel"},
           Case{"DAY", "DIC", "dichromatic"},
           Case{"DAY", "UNK", "unknown"},
           Case{"DAY", "bro", ""},
           Case{"DCE", "0", "0-70 lb (0-31 kg)"},
           Case{"DCE", "4", "161-190 lb (71-86 kg)"},
           Case{"DCE", "9", "321 lb or more (146 kg or more)"},
           Case{"DCE", "A", ""},
           Case{"DAW", "185", "185 lb"},
           Case{"DAW", "1850", ""},
           Case{"DBB", "12311999", "1999-12-31"},
           Case{"DBB", "02292001", ""},  // 2001 is not a leap year
           Case{"DBB", "13011999", ""},
           Case{"DBB", "1231999", ""},
       }) {
    SCOPED_TRACE(c.id + " " + c.value);
    const std::optional<Document> card =
        ReadPayload(CardPayload(9, "636000", {{"DL", {{c.id, c.value}}}}));
    ASSERT_TRUE(card.has_value());
    const bool problem = std::any_of(card->problems.begin(), card->problems.end(),
                                     [&](const auto& p) { return p.id == c.id; });
    EXPECT_EQ(problem, c.shown.empty());
    // A value that is not a code stays as the payload has it, untyped.
    EXPECT_EQ(Shown(*card, c.id), c.shown.empty() ? c.value : c.shown);
  }
}

TEST(AamvaCard, DatesFollowTheCountryThenTheIssuer) {
  struct Case {
    std::string issuer;
    std::string country;  // empty: no DCG element
    std::string birth;
    std::string iso;  // "" when the date does not read in the order the card implies
  };
  for (const Case& c :
       {Case{"636000", "USA", "06151990", "1990-06-15"},
        Case{"636000", "CAN", "19900615", "1990-06-15"},  // the element decides
        Case{"636012", "", "19900615", "1990-06-15"},     // Ontario
        Case{"604432", "", "19900615", "1990-06-15"},     // Alberta
        Case{"636015", "", "06151990", "1990-06-15"},     // Texas
        Case{"636015", "", "19900615", ""}, Case{"636012", "USA", "19900615", ""}}) {
    SCOPED_TRACE(c.issuer + " " + c.country + " " + c.birth);
    Elements elements{{"DBB", c.birth}};
    if (!c.country.empty()) elements.push_back({"DCG", c.country});
    const std::optional<Document> card = ReadPayload(CardPayload(8, c.issuer, {{"DL", elements}}));
    ASSERT_TRUE(card.has_value());
    const DocumentField* birth = Find(*card, "DBB");
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(birth->date ? kelvaro::IsoDate(*birth->date) : "", c.iso);
    EXPECT_EQ(birth->value, c.birth);
  }
}

TEST(AamvaCard, JurisdictionSubfilesAndUnknownElementsAreKeptAsTheyAre) {
  const std::string payload = CardPayload(10, "636000",
                                          {{"DL", LaterElements(kUsDates, "USA")},
                                           {"ZV", {{"ZVA", "01"}, {"ZVB", "FREE TEXT 42"}}},
                                           {"ZX", {{"DBB", "not a date"}}}});
  const std::optional<Document> card = ReadPayload(payload);
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(ProblemLines(*card), "");
  std::vector<std::string> jurisdiction;
  for (const DocumentField& field : card->fields) {
    if (field.subfile.starts_with('Z')) {
      jurisdiction.push_back(field.subfile + " " + field.id + " " + field.name + " = " +
                             field.value + (field.personal ? " (personal)" : ""));
      EXPECT_FALSE(field.date.has_value());
    }
  }
  // In a jurisdiction's subfile even a standard id is the jurisdiction's own.
  EXPECT_EQ(jurisdiction,
            (std::vector<std::string>{"ZV ZVA Jurisdiction element ZVA = 01 (personal)",
                                      "ZV ZVB Jurisdiction element ZVB = FREE TEXT 42 (personal)",
                                      "ZX DBB Jurisdiction element DBB = not a date (personal)"}));
}

TEST(AamvaCard, AnIdCardNeedsNoDrivingElements) {
  Elements elements = LaterElements(kUsDates, "USA");
  std::erase_if(elements, [](const auto& e) {
    return e.first == "DCA" || e.first == "DCB" || e.first == "DCD";
  });
  const std::optional<Document> idCard = ReadPayload(CardPayload(10, "636000", {{"ID", elements}}));
  ASSERT_TRUE(idCard.has_value());
  EXPECT_EQ(ProblemLines(*idCard), "");
  const std::optional<Document> licence =
      ReadPayload(CardPayload(10, "636000", {{"DL", elements}}));
  ASSERT_TRUE(licence.has_value());
  EXPECT_EQ(ProblemLines(*licence),
            "DCA: required element missing\nDCB: required element missing\n"
            "DCD: required element missing\n");
}

TEST(AamvaCard, ElementsEndedByALineFeedBeforeTheTerminatorReadAlike) {
  std::string payload = CardPayload(10, "636000", {{"DL", {{"DCS", "DOE"}, {"DAC", "JANE"}}}});
  // Lengthen the subfile by the extra line feed and the directory by nothing else.
  const std::size_t terminator = payload.rfind('\r');
  payload.insert(terminator, "\n");
  const std::size_t lengthAt = payload.find("DL", 21) + 6;
  const std::size_t length = std::stoul(payload.substr(lengthAt, 4)) + 1;
  payload.replace(lengthAt, 4, kelvaro::testing::Digits(length, 4));
  const std::optional<Document> card = ReadPayload(payload);
  ASSERT_TRUE(card.has_value());
  ASSERT_EQ(card->fields.size(), 2u);
  EXPECT_EQ(card->fields[1].value, "JANE");
  EXPECT_TRUE(std::none_of(card->problems.begin(), card->problems.end(), [](const auto& p) {
    return p.check != kelvaro::DocumentCheck::kMandatoryElements;
  })) << ProblemLines(*card);
}

TEST(AamvaCard, ExpiryAndAgeAreToldForTheReferenceDay) {
  const std::string payload = CardPayload(10, "636000", {{"DL", LaterElements(kUsDates, "USA")}});
  struct Case {
    std::optional<CalendarDate> day;
    std::optional<bool> expired;
    std::optional<int> age;
  };
  for (const Case& c :
       {Case{std::nullopt, std::nullopt, std::nullopt}, Case{CalendarDate{2030, 1, 14}, false, 49},
        Case{CalendarDate{2030, 1, 15}, true, 49},   // not valid on the day itself
        Case{CalendarDate{2027, 2, 28}, false, 46},  // birthday on 29 February
        Case{CalendarDate{2027, 3, 1}, false, 47}, Case{CalendarDate{2028, 2, 29}, false, 48},
        Case{CalendarDate{1979, 1, 1}, false, std::nullopt}}) {
    SCOPED_TRACE(c.day ? kelvaro::IsoDate(*c.day) : "no day");
    const std::optional<Document> card = ReadPayload(payload, c.day);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->expired, c.expired);
    EXPECT_EQ(card->age, c.age);
  }
  // Without a valid expiry date or birth date there is nothing to tell.
  const std::optional<Document> undated =
      ReadPayload(CardPayload(10, "636000", {{"DL", {{"DBA", "99999999"}, {"DBB", "00000000"}}}}),
                  CalendarDate{2026, 1, 1});
  ASSERT_TRUE(undated.has_value());
  EXPECT_EQ(undated->expired, std::nullopt);
  EXPECT_EQ(undated->age, std::nullopt);
}

TEST(AamvaCard, PayloadsThatAreNoCardAreLeftAlone) {
  for (const std::string& payload :
       {std::string(), std::string("@"), std::string("@\n\x1e\rAAMVA6360000101DL00290010"),
        std::string("ANSI 636000100102DL"), std::string("Hello, world"),
        std::string("@\n\x1e\rANSI", 9)}) {
    EXPECT_FALSE(ReadPayload(payload).has_value()) << payload;
  }
}

}  // namespace
