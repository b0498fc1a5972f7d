// Documents through the whole chain: their bytes drawn as libzint symbols, read back from the
// picture, and the library result's document the same as the payload's own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kelvaro/kelvaro.h"
#include "tests/documents/document_writer.h"
#include "tests/support/zint_symbol.h"

namespace {

using kelvaro::CalendarDate;
using kelvaro::Document;
using kelvaro::testing::CardPayload;
using kelvaro::testing::FirstLegConditional;
using kelvaro::testing::LegConditional;
using kelvaro::testing::PassLeg;
using kelvaro::testing::PassPayload;
using kelvaro::testing::ReadPayload;

std::vector<kelvaro::ReadResult> ReadPicture(const std::string& payload,
                                             const kelvaro::ReadOptions& options) {
  kelvaro::testing::SymbolRequest request;
  request.data = kelvaro::testing::Bytes(payload);
  request.columns = 8;
  const kelvaro::Picture raster =
      kelvaro::testing::DrawSymbol(kelvaro::testing::EncodePdf417(request), {});
  const kelvaro::PictureView view{raster.pixels.data(), raster.width, raster.height,
                                  static_cast<std::ptrdiff_t>(raster.stride),
                                  kelvaro::PixelFormat::kBgrBottomUp};
  return kelvaro::ReadBarcodes(view, options);
}

const kelvaro::testing::Elements kCard = {
    {"DAQ", "K0123456789"}, {"DCS", "TESTER"},     {"DAC", "ALEX"},    {"DAD", "B"},
    {"DCA", "C"},           {"DCB", "NONE"},       {"DCD", "NONE"},    {"DBD", "2021/06/01"},
    {"DBB", "19751103"},    {"DBA", "20260601"},   {"DBC", "9"},       {"DAY", "HAZ"},
    {"DAU", "180 cm"},      {"DAG", "10 KING ST"}, {"DAI", "TORONTO"}, {"DAJ", "ON"},
    {"DAK", "M5V 1A1"},     {"DCF", "ON0001"},     {"DCG", "CAN"},     {"DDE", "N"},
    {"DDF", "N"},           {"DDG", "N"},          {"DCE", "5"}};

TEST(DocumentPictures, ACardReadFromItsPictureGivesItsFields) {
  const std::string payload =
      CardPayload(9, "636012", {{"DL", kCard}, {"ZO", {{"ZOA", "SAMPLE"}}}}, 1);
  kelvaro::ReadOptions options;
  options.referenceDate = CalendarDate{2026, 12, 19};
  const std::vector<kelvaro::ReadResult> results = ReadPicture(payload, options);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].status, kelvaro::ReadStatus::kRead);
  ASSERT_TRUE(results[0].document.has_value());
  const Document& card = *results[0].document;
  EXPECT_EQ(card, ReadPayload(payload, options.referenceDate));
  EXPECT_EQ(card.version, 9);
  EXPECT_EQ(card.fields[1].value, "TESTER");
  EXPECT_EQ(card.fields[9].date, (CalendarDate{2026, 6, 1}));
  EXPECT_EQ(card.expired, true);
  EXPECT_EQ(card.age, 51);
  // The issue date was written with slashes: the one problem, found in the picture as well.
  ASSERT_EQ(card.problems.size(), 1u);
  EXPECT_EQ(card.problems[0].id, "DBD");
  EXPECT_EQ(card.fields.back().subfile, "ZO");
}

TEST(DocumentPictures, CardsOfEveryVersionReadFromTheirPictures) {
  for (int version = 1; version <= 10; ++version) {
    SCOPED_TRACE(version);
    const bool first = version == 1;
    const std::string payload = CardPayload(version, "636000",
                                            {{"DL",
                                              {{first ? "DAB" : "DCS", "TESTER"},
                                               {first          ? "DAC"
                                                : version <= 3 ? "DCT"
                                                               : "DAC",
                                                "ALEX"},
                                               {"DBB", first ? "19751103" : "11031975"},
                                               {"DBA", first ? "20310101" : "01012031"}}},
                                             {"ZV", {{"ZVA", "X"}}}},
                                            version);
    kelvaro::ReadOptions options;
    options.referenceDate = CalendarDate{2026, 11, 3};
    const std::vector<kelvaro::ReadResult> results = ReadPicture(payload, options);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].document.has_value());
    const Document& card = *results[0].document;
    EXPECT_EQ(card, ReadPayload(payload, options.referenceDate));
    EXPECT_EQ(card.version, version);
    ASSERT_EQ(card.fields.size(), 5u);
    EXPECT_EQ(card.fields[0].value, "TESTER");
    EXPECT_EQ(card.fields[2].date, (CalendarDate{1975, 11, 3}));
    EXPECT_EQ(card.age, 51);
    EXPECT_EQ(card.expired, false);
  }
}

TEST(DocumentPictures, APassOfThreeLegsReadFromItsPicture) {
  const auto leg = [](const std::string& from, const std::string& to,
                      const std::string& conditional) {
    return PassLeg{"XK9Q2LM", from, to, "LH", "0400", "015", "C", "004D", "0150", "3", conditional};
  };
  const std::string payload = PassPayload(
      "SMITH/JOHN MR",
      {leg("FRA", "JFK", FirstLegConditional('7', "0OW7014BLH 2220123456001", "220240555123400")),
       leg("JFK", "SFO", LegConditional("220240555123500UA UA MILES0000000001 ")),
       leg("SFO", "FRA", "")},
      "^160" + std::string(96, 'S'));
  const std::vector<kelvaro::ReadResult> results = ReadPicture(payload, {});
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].document.has_value());
  const Document& pass = *results[0].document;
  EXPECT_EQ(pass, ReadPayload(payload));
  EXPECT_TRUE(pass.problems.empty());
  EXPECT_EQ(pass.version, 7);
  EXPECT_EQ(pass.fields.back().bytes.size(), 96u);
  EXPECT_EQ(pass.expired, std::nullopt);
}

TEST(DocumentPictures, APayloadThatIsNoDocumentHasNone) {
  const std::vector<kelvaro::ReadResult> results = ReadPicture("PLAIN LABEL 12345", {});
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].status, kelvaro::ReadStatus::kRead);
  EXPECT_FALSE(results[0].document.has_value());
}

}  // namespace
