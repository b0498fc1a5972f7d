// Boarding passes written for the tests from the layout: one to four legs, the conditional items
// of the pass and of each leg, security data; fictitious passengers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/document_text.h"
#include "kelvaro/document.h"
#include "tests/documents/document_writer.h"

namespace {

using kelvaro::Document;
using kelvaro::DocumentField;
using kelvaro::testing::FirstLegConditional;
using kelvaro::testing::LegConditional;
using kelvaro::testing::PassLeg;
using kelvaro::testing::PassPayload;
using kelvaro::testing::ReadPayload;

// "leg id=value" a field, in payload order.
std::vector<std::string> Items(const Document& pass) {
  // The value comes from ShownValue and not from field.value, so these lists pin the form a reader
  // sees: a day as "day 350", raw bytes as hex. Leg 0 marks an item of the whole pass.
  std::vector<std::string> items;
  for (const DocumentField& field : pass.fields) {
    items.push_back(std::to_string(field.leg) + " " + field.id + "=" + kelvaro::ShownValue(field));
  }
  return items;
}

TEST(BoardingPass, TheSamplePassGivesItsMandatoryItems) {
  // Exactly 60 characters: 23 for the pass and 37 for its one leg, whose last two, "00", say that
  // no conditional items follow.
  const std::optional<Document> pass =
      ReadPayload("M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100");
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(pass->kind, kelvaro::DocumentKind::kBoardingPass);
  // The version stands in the conditional items, and this pass has none.
  EXPECT_EQ(pass->version, std::nullopt);
  EXPECT_TRUE(pass->problems.empty());
  // The name fills its 20 characters, so the E after it is the electronic ticket indicator and
  // the booking reference is the seven characters that follow.
  EXPECT_EQ(Items(*pass), (std::vector<std::string>{
                              "0 1=M", "0 5=1", "0 11=KELVARO/TEST", "0 253=E", "1 7=1A2B3C",
                              "1 26=LHR", "1 38=AMS", "1 42=KL", "1 43=0123", "1 46=day 350",
                              "1 71=Y", "1 104=012A", "1 107=0001", "1 113=1", "1 6=00"}));
  // The indexes follow the list above: 9 is the flight date, 2 the name, 4 the booking reference,
  // 5 the departure airport. A change of field order breaks them too.
  EXPECT_EQ(pass->fields[9].dayOfYear, 350);
  EXPECT_TRUE(pass->fields[2].personal);
  EXPECT_TRUE(pass->fields[4].personal);
  EXPECT_FALSE(pass->fields[5].personal);
}

// An empty conditional gives the leg a size of "00", as the third leg of the next test shows.
PassLeg Leg(const std::string& from, const std::string& to, const std::string& day,
            const std::string& conditional = {}) {
  return PassLeg{"ABC123", from, to, "KL", "1234", day, "Y", "023C", "0042", "1", conditional};
}

TEST(BoardingPass, ConditionalItemsAndSecurityDataOfSeveralLegs) {
  // 37 characters, so item 10 is "25" in hex. "6349" is read as day 349: its first digit is not
  // part of the day.
  const std::string passItems =
      std::string("0") + "W" + "W" + "6349" + "B" + "KL " + "0074123456001" + "0074123456010";
  // 42 characters, "2A" in hex. The lone blank after "0" is an empty item and gives no field: leg
  // 1 has no 108 below, while leg 2, with "2" in that place, has one.
  const std::string firstLegItems = std::string("074") + "2412345678" + "0" + " " + "KL " + "KL " +
                                    "1234567890      " + "0" + "20K" + "N";
  // 18 characters, so item 17 of this leg is "12"; its item 6 is "14", since it also counts the
  // two digits of item 17.
  const std::string secondLegItems = std::string("074") + "2412345679" + "1" + "2" + "AF ";
  // The escape \xFF ends at the S, which is no hex digit; a text starting with A to F would be
  // drawn into it.
  const std::string signature = "\x01\x02\xFFSIGNED";
  const std::string payload = PassPayload(
      "DOE/JANE MS",
      {Leg("AMS", "CDG", "350", FirstLegConditional('6', passItems, firstLegItems, "AIRLINE")),
       Leg("CDG", "NCE", "351", LegConditional(secondLegItems)), Leg("NCE", "AMS", "001")},
      "^1" + kelvaro::testing::Hex2(signature.size()) + signature, 'E');
  const std::optional<Document> pass = ReadPayload(payload);
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(pass->version, 6);
  for (const auto& problem : pass->problems) ADD_FAILURE() << kelvaro::ProblemText(problem);
  const std::vector<std::string> items = Items(*pass);
  // Skips the 4 pass items and the 11 mandatory items of leg 1, so the list starts at the version,
  // item 9.
  const std::vector<std::string> conditional(items.begin() + 15, items.end());
  EXPECT_EQ(conditional,
            (std::vector<std::string>{
                "0 9=6", "0 10=" + kelvaro::testing::Hex2(passItems.size()), "0 15=0", "0 12=W",
                "0 14=W", "0 22=day 349", "0 16=B", "0 21=KL", "0 23=0074123456001",
                "0 31=0074123456010", "1 17=" + kelvaro::testing::Hex2(firstLegItems.size()),
                "1 142=074", "1 143=2412345678", "1 18=0", "1 19=KL", "1 20=KL", "1 236=1234567890",
                "1 89=0", "1 118=20K", "1 254=N", "1 4=AIRLINE",
                // The second leg's items stop after the marketing carrier, as its size says.
                "2 7=ABC123", "2 26=CDG", "2 38=NCE", "2 42=KL", "2 43=1234", "2 46=day 351",
                "2 71=Y", "2 104=023C", "2 107=0042", "2 113=1",
                "2 6=" + kelvaro::testing::Hex2(2 + secondLegItems.size()),
                "2 17=" + kelvaro::testing::Hex2(secondLegItems.size()), "2 142=074",
                "2 143=2412345679", "2 18=1", "2 108=2", "2 19=AF", "3 7=ABC123", "3 26=NCE",
                "3 38=AMS", "3 42=KL", "3 43=1234", "3 46=day 1", "3 71=Y", "3 104=023C",
                "3 107=0042", "3 113=1", "3 6=00", "0 28=1",
                "0 29=" + kelvaro::testing::Hex2(signature.size()), "0 30=0102FF5349474E4544"}));
  EXPECT_EQ(pass->fields.back().bytes,
            std::vector<std::uint8_t>(signature.begin(), signature.end()));
}

TEST(BoardingPass, OneToFourLegs) {
  for (std::size_t count = 1; count <= 4; ++count) {
    std::vector<PassLeg> legs;
    for (std::size_t i = 0; i < count; ++i) {
      // Only the first leg can carry the version, so it alone gets conditional items, with both
      // inner sizes "00". Days 100 to 103 keep their three digits.
      legs.push_back(Leg("AAA", "BBB", std::to_string(100 + i),
                         i == 0 ? FirstLegConditional('5', "", "") : ""));
    }
    const std::optional<Document> pass = ReadPayload(PassPayload("ROE/RICHARD", legs));
    ASSERT_TRUE(pass.has_value()) << count;
    EXPECT_TRUE(pass->problems.empty()) << count;
    EXPECT_EQ(pass->version, 5);
    EXPECT_EQ(pass->fields.back().leg, static_cast<int>(count));
    // A single leg ends with its empty item 17. With more legs the last one has no conditional
    // items, so its size, item 6, comes last.
    EXPECT_EQ(pass->fields.back().id, count == 1 ? "17" : "6");
  }
}

TEST(BoardingPass, AFirstLegWithoutTheVersionMarkerHoldsAirlineDataAlone) {
  // The section does not start with ">", so all of it becomes item 4, and its leading "00" is not
  // taken for a size.
  const std::optional<Document> pass =
      ReadPayload(PassPayload("ROE/RICHARD", {Leg("AAA", "BBB", "100", "00123XYZ")}));
  ASSERT_TRUE(pass.has_value());
  EXPECT_TRUE(pass->problems.empty());
  EXPECT_EQ(pass->version, std::nullopt);
  EXPECT_EQ(Items(*pass).back(), "1 4=00123XYZ");
}

TEST(BoardingPass, TextThatMerelyStartsLikeAPassIsNone) {
  const std::string pass = "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100";
  // In turn: one character short of 60, a wrong format code, no legs, a lower-case airport, a day
  // with a letter, and a long sentence starting with "M1". A day in digits but out of range is
  // different: that text is still a pass, with a problem.
  for (const std::string& payload :
       {pass.substr(0, 59), std::string("N") + pass.substr(1), "M0" + pass.substr(2),
        pass.substr(0, 30) + "lhr" + pass.substr(33), pass.substr(0, 44) + "3X0" + pass.substr(47),
        std::string("M1 is a motorway, and this sentence is long enough to pass for one.")}) {
    EXPECT_FALSE(ReadPayload(payload).has_value()) << payload;
  }
}

}  // namespace
