// Broken cards and passes: each is still read as far as it goes, and says which check failed;
// nothing is made up for what is missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/document_text.h"
#include "kelvaro/document.h"
#include "tests/documents/document_writer.h"

namespace {

using kelvaro::Document;
using kelvaro::testing::CardPayload;
using kelvaro::testing::Elements;
using kelvaro::testing::FirstLegConditional;
using kelvaro::testing::LegConditional;
using kelvaro::testing::PassLeg;
using kelvaro::testing::PassPayload;
using kelvaro::testing::ReadPayload;

// 22 elements that read without a problem, dates in the order month, day, year. The field counts
// in the cases below rest on this number, so adding an element here changes them.
const Elements kComplete = {
    {"DCA", "D"},         {"DCB", "NONE"},      {"DCD", "NONE"}, {"DBA", "01152030"},
    {"DCS", "ROE"},       {"DAC", "RICHARD"},   {"DAD", "NONE"}, {"DBD", "01152022"},
    {"DBB", "07041970"},  {"DBC", "1"},         {"DAY", "GRN"},  {"DAU", "072 in"},
    {"DAG", "9 ELM AVE"}, {"DAI", "SOMEWHERE"}, {"DAJ", "TX"},   {"DAK", "750010000"},
    {"DAQ", "T7654321"},  {"DCF", "0001"},      {"DCG", "USA"},  {"DDE", "N"},
    {"DDF", "N"},         {"DDG", "N"}};

// Works on its own copy, so kComplete stays whole for the other cases. An id that is not in the
// list changes nothing, and the case would then test an unbroken card.
Elements With(Elements elements, const std::string& id, const std::string& value) {
  for (auto& element : elements) {
    if (element.first == id) element.second = value;
  }
  return elements;
}

Elements Without(Elements elements, const std::string& id) {
  std::erase_if(elements, [&](const auto& element) { return element.first == id; });
  return elements;
}

// Must stay below kComplete: namespace-scope objects of one source file are initialized in the
// order they are defined. It reads as 23 fields, 22 from DL and one from ZT.
const std::string kCard = CardPayload(10, "636015", {{"DL", kComplete}, {"ZT", {{"ZTA", "1"}}}});
// Version 10: the header takes 21 bytes, then the directory: DL at 21, ZT at 31.
constexpr std::size_t kDlEntry = 21;
// An entry is a two-letter type, four digits of offset and four of length, so entry + 2 is the
// offset and entry + 6 the length. The directory ends at 41, where the DL subfile starts.
constexpr std::size_t kZtEntry = 31;

// Overwrites as many bytes as the text has, so the length and all later positions stay as they
// were and the damage is confined to that spot.
std::string Replaced(std::string payload, std::size_t at, const std::string& text) {
  return payload.replace(at, text.size(), text);
}

// One leg takes the 37 characters after the 23 of the pass. With a single leg its flight day is
// therefore at 44 and its size at 58, the positions the cases overwrite.
PassLeg Leg(const std::string& conditional = {}) {
  return PassLeg{"PNR0001", "YUL",  "YYZ",  "AC", "0401",     "123",
                 "J",       "001A", "0007", "0",  conditional};
}

// Six items in 11 characters, so the size written before them is "0B". The last is a carrier
// padded to three places.
const std::string kPassItems = "1WW6123BAC ";
// Two items, 142 with three characters and 143 with ten. Cut to five characters, "01424", it
// leaves 143 with just "24".
const std::string kLegItems = "0142412345678";

// There are two ways to break a document here. Replaced damages finished text, so sizes and
// offsets no longer fit; a fresh CardPayload or PassPayload with an odd value keeps the framing
// right, so that just the value is at fault.
TEST(BrokenDocuments, EachReportsItsProblemAndKeepsWhatItCouldRead) {
  struct Case {
    std::string name;
    std::string payload;
    std::vector<std::string> problems;  // ProblemText of each, in order
    // Tells a reader that stops too early from one that goes on: a field whose value fails its
    // check still counts.
    std::size_t fields;                 // how many fields were still read
  };
  // A card has 22 DL fields and one in ZT: losing ZT leaves 22, losing DL leaves 1. A pass with
  // one bare leg has 15, 4 of the pass and 11 of the leg; five legs give 4 + 5 * 11 = 59, so the
  // leg above the limit is read too. Both inner sections add version, size, six pass items, size
  // and two leg items, which makes 26. When the pass items' size is "FF", reading goes on to the
  // end of the leg: 15 + 2 + 6 = 23.
  const Case cases[] = {
      {"the card as written", kCard, {}, 23},
      // The first entry is whole, and points past the data that is left.
      {"directory cut short",
       kCard.substr(0, 35),
       {"subfile DL: its offset and length run past the end of the data",
        "directory: the data ends inside the subfile directory"},
       0},
      {"subfile offset past the end",
       Replaced(kCard, kDlEntry + 2, "9999"),
       {"subfile DL: its offset and length run past the end of the data"},
       1},
      {"subfile length past the end",
       Replaced(kCard, kZtEntry + 6, "0999"),
       {"subfile ZT: its offset and length run past the end of the data",
        "subfile ZT: does not end with a segment terminator"},
       23},
      // What is left of its one element is too short for an id.
      {"data cut inside the last subfile",
       kCard.substr(0, kCard.size() - 3),
       {"subfile ZT: its offset and length run past the end of the data",
        "subfile ZT: does not end with a segment terminator",
        "a data element without a three-character id"},
       22},
      {"offset pointing at another subfile",
       Replaced(kCard, kZtEntry + 2, "0041"),
       {"subfile ZT: not found at its offset"},
       22},
      {"offset inside the directory",
       Replaced(kCard, kDlEntry + 2, "0021"),
       {"subfile DL: not found at its offset"},
       1},
      {"malformed directory entry",
       Replaced(kCard, kZtEntry + 2, "00X1"),
       {"directory: entry 2 is not a type, an offset and a length"},
       22},
      {"no card subfile",
       CardPayload(10, "636015", {{"ZT", {{"ZTA", "1"}}}}),
       {"directory: no DL or ID subfile"},
       1},
      {"no entries",
       CardPayload(10, "636015", {}),
       {"directory: no subfile listed", "directory: no DL or ID subfile"},
       0},
      {"issuer not in digits",
       Replaced(kCard, 9, "63601X"),
       {"header: the issuer number is not in digits"},
       23},
      {"entry count not in digits",
       Replaced(kCard, 19, "0X"),
       {"header: the number of entries is not in digits"},
       0},
      {"impossible birth date",
       CardPayload(10, "636015", {{"DL", With(kComplete, "DBB", "02301970")}}),
       {"DBB: not a valid date"},
       22},
      {"expiry date in the Canadian order on a U.S. card",
       CardPayload(10, "636015", {{"DL", With(kComplete, "DBA", "20300115")}}),
       {"DBA: not a valid date"},
       22},
      {"sex and eye colour outside their codes",
       CardPayload(10, "636015", {{"DL", With(With(kComplete, "DBC", "X"), "DAY", "PUR")}}),
       {"DBC: not a value the layout defines", "DAY: not a value the layout defines"},
       22},
      {"family name missing",
       CardPayload(10, "636015", {{"DL", Without(kComplete, "DCS")}}),
       {"DCS: required element missing"},
       21},
      {"element without an id",
       CardPayload(10, "636015", {{"DL", With(kComplete, "DCG", "USA\nX")}}),
       {"a data element without a three-character id"},
       22},

      {"the pass as written",
       PassPayload("POE/EDGAR", {Leg(FirstLegConditional('6', kPassItems, kLegItems))}),
       {},
       26},
      {"leg size not hexadecimal",
       Replaced(PassPayload("POE/EDGAR", {Leg()}), 58, "0G"),
       {"item 6 (leg 1): not a hexadecimal size"},
       15},
      {"leg size past the end",
       Replaced(PassPayload("POE/EDGAR", {Leg()}), 58, "FF"),
       {"item 6 (leg 1): the size runs past the data it frames"},
       15},
      {"pass items' size past the leg's",
       PassPayload("POE/EDGAR", {Leg(">6FF" + kPassItems)}),
       {"item 10: the size runs past the data it frames"},
       23},
      {"version marker alone",
       PassPayload("POE/EDGAR", {Leg(">")}),
       {"item 9: cut short by the end of its section"},
       15},
      {"leg items' size not hexadecimal",
       PassPayload("POE/EDGAR", {Leg(">600ZZ" + kLegItems)}),
       {"item 17 (leg 1): not a hexadecimal size"},
       18},
      {"an item cut by its section's size",
       PassPayload("POE/EDGAR",
                   {Leg(FirstLegConditional('6', kPassItems, kLegItems.substr(0, 5)))}),
       {"item 143 (leg 1): cut short by the end of its section"},
       26},
      {"second leg missing",
       "M2" + PassPayload("POE/EDGAR", {Leg()}).substr(2),
       {"leg 2: the data ends inside its mandatory items"},
       15},
      {"five legs",
       PassPayload("POE/EDGAR", {Leg(), Leg(), Leg(), Leg(), Leg()}),
       {"the number of legs is above 4"},
       59},
      {"flight day out of range",
       Replaced(PassPayload("POE/EDGAR", {Leg()}), 44, "367"),
       {"46 (leg 1): not a valid date"},
       15},
      {"issue day out of range",
       PassPayload("POE/EDGAR", {Leg(FirstLegConditional('6', "1WW6000BAC ", ""))}),
       {"22: not a valid date"},
       24},
      {"trailing bytes",
       PassPayload("POE/EDGAR", {Leg()}) + "XYZ",
       {"data after the last leg that is not security data"},
       15},
      {"security data shorter than its length",
       PassPayload("POE/EDGAR", {Leg()}, "^10AABC"),
       {"security data: its length does not agree with the data"},
       18},
      {"security data longer than its length",
       PassPayload("POE/EDGAR", {Leg()}, "^102ABC"),
       {"security data: its length does not agree with the data"},
       18},
      {"security length not hexadecimal",
       PassPayload("POE/EDGAR", {Leg()}, "^1G2AB"),
       {"item 29: not a hexadecimal size"},
       17},
  };
  for (const Case& c : cases) {
    // Names the case in every failure below, since all of them share the same lines.
    SCOPED_TRACE(c.name);
    const std::optional<Document> document = ReadPayload(c.payload);
    // Damage must not turn a card or pass into no document at all. A failure here ends the whole
    // test, as the lines below use the value, so later cases do not run.
    ASSERT_TRUE(document.has_value());
    std::vector<std::string> problems;
    for (const auto& problem : document->problems) {
      problems.push_back(kelvaro::ProblemText(problem));
      // Every failed check is one the reading says it made.
      EXPECT_NE(std::find(document->checked.begin(), document->checked.end(), problem.check),
                document->checked.end());
    }
    // Compares the order as well: problems are listed as the reading meets them, for example the
    // subfile before its elements.
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(document->fields.size(), c.fields);
  }
}

TEST(BrokenDocuments, EveryCutOfACardOrPassStaysDefined) {
  // Each prefix either is no document or reads with problems (but the pass without its optional
  // security data), and none makes up a field: every value is a piece of the payload.
  const std::string pass = PassPayload(
      "POE/EDGAR",
      {Leg(FirstLegConditional('6', kPassItems, kLegItems, "AIR")), Leg(LegConditional(kLegItems))},
      "^104SIGN");
  // The card has two subfiles; the pass has two legs, airline data and security data, so the cuts
  // fall inside each kind of section.
  for (const std::string& whole : {kCard, pass}) {
    // Stops before the full length, because the whole text has to read without problems and is
    // checked after the loop.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const std::string cut = whole.substr(0, length);
      const std::optional<Document> document = ReadPayload(cut);
      // Short prefixes, such as the empty one, are not recognized, and that is a valid outcome.
      if (!document) continue;
      if (document->problems.empty()) {
        // A cut just before "^" leaves a complete pass. The card has no "^", so find gives npos,
        // which no length equals: a card prefix without problems fails here.
        EXPECT_EQ(length, whole.find('^'));
      }
      for (const auto& field : document->fields) {
        // Searches the cut text and not the whole one, so a value completed from beyond the cut
        // would be caught.
        EXPECT_NE(cut.find(field.value), std::string::npos) << length << " " << field.id;
      }
    }
    const std::optional<Document> document = ReadPayload(whole);
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->problems.empty());
  }
}

}  // namespace
