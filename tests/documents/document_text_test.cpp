// The shared "Name: value" lines of a document and its masking.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "documents/document_text.h"
#include "kelvaro/document.h"
#include "tests/documents/document_writer.h"

namespace {

using kelvaro::Document;

Document Read(const std::string& payload, const std::optional<kelvaro::CalendarDate>& day = {}) {
  std::optional<Document> document = kelvaro::testing::ReadPayload(payload, day);
  EXPECT_TRUE(document.has_value());
  return document.value_or(Document{});
}

const std::string kCard = kelvaro::testing::CardPayload(4, "636000",
                                                        {{"DL",
                                                          {{"DCS", "ROE"},
                                                           {"DAC", "RICHARD"},
                                                           {"DBB", "07041970"},
                                                           {"DBA", "07042029"},
                                                           {"DBC", "1"},
                                                           {"DAU", "072 in"},
                                                           {"DAG", "9 ELM AVE"},
                                                           {"DAK", "750010000"},
                                                           {"DAQ", "T7654321"},
                                                           {"DCE", "4"},
                                                           {"DDH", "07041988"}}},
                                                         {"ZV", {{"ZVA", "SECRET"}}}});

TEST(DocumentText, ACardAsLinesWithExpiryAgeAndProblems) {
  EXPECT_EQ(kelvaro::DocumentFieldLines(Read(kCard, kelvaro::CalendarDate{2026, 7, 3})),
            "Document: driver's licence or ID card (AAMVA version 4)\n"
            "Issuer: 636000\n"
            "Family name: ROE\n"
            "First name: RICHARD\n"
            "Date of birth: 1970-07-04\n"
            "Expiry date: 2029-07-04\n"
            "Sex: male\n"
            "Height: 72 in\n"
            "Street: 9 ELM AVE\n"
            "Postal code: 750010000\n"
            "Licence number: T7654321\n"
            "Weight range: 161-190 lb (71-86 kg)\n"
            "Under 18 until: 1988-07-04\n"
            "Jurisdiction element ZVA: SECRET\n"
            "Expired: no\n"
            "Age: 55\n"
            "Problem: DCA: required element missing\n"
            "Problem: DCB: required element missing\n"
            "Problem: DCD: required element missing\n"
            "Problem: DAD: required element missing\n"
            "Problem: DBD: required element missing\n"
            "Problem: DAY: required element missing\n"
            "Problem: DAI: required element missing\n"
            "Problem: DAJ: required element missing\n"
            "Problem: DCF: required element missing\n"
            "Problem: DCG: required element missing\n"
            "Problem: DDE: required element missing\n"
            "Problem: DDF: required element missing\n"
            "Problem: DDG: required element missing\n");
}

TEST(DocumentText, MaskingHidesNamesNumbersAddressesAndBirthDates) {
  const Document masked = kelvaro::MaskPersonalData(Read(kCard, kelvaro::CalendarDate{2026, 7, 3}));
  const std::string lines = kelvaro::DocumentFieldLines(masked);
  for (const char* hidden :
       {"ROE", "RICHARD", "1970", "9 ELM", "750010000", "T7654321", "1988", "SECRET"}) {
    EXPECT_EQ(lines.find(hidden), std::string::npos) << hidden;
  }
  for (const char* shown : {"Family name: *\n", "Date of birth: *\n", "Expiry date: 2029-07-04\n",
                            "Sex: male\n", "Height: 72 in\n", "Age: 55\n"}) {
    EXPECT_NE(lines.find(shown), std::string::npos) << shown;
  }
  for (const auto& field : masked.fields) {
    if (field.personal) {
      EXPECT_FALSE(field.date.has_value()) << field.id;
    }
  }
}

TEST(DocumentText, APassOfSeveralLegsNamesTheLegOfEachItem) {
  using kelvaro::testing::PassLeg;
  const PassLeg first{"PNR0001", "YUL", "YYZ", "AC", "0401", "123", "J", "001A", "0007", "0", ""};
  PassLeg second = first;
  second.from = "YYZ";
  second.to = "YVR";
  const Document pass = Read(kelvaro::testing::PassPayload("POE/EDGAR", {first, second}));
  const std::string lines = kelvaro::DocumentFieldLines(kelvaro::MaskPersonalData(pass));
  EXPECT_NE(lines.find("Passenger name: *\nElectronic ticket indicator: E\n"
                       "Booking reference (leg 1): *\nFrom (leg 1): YUL\n"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("From (leg 2): YYZ\nTo (leg 2): YVR\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("Date of flight (leg 2): day 123\n"), std::string::npos) << lines;
}

TEST(DocumentText, IsoDatesAreReadOnlyWhenTheyNameADay) {
  EXPECT_EQ(kelvaro::ParseIsoDate("2024-02-29"), (kelvaro::CalendarDate{2024, 2, 29}));
  for (const char* text : {"2023-02-29", "2024-13-01", "2024-1-01", "2024/01/01", "20240101",
                           "0000-01-01", "2024-01-01x", "abcd-ef-gh"}) {
    EXPECT_EQ(kelvaro::ParseIsoDate(text), std::nullopt) << text;
  }
  EXPECT_EQ(kelvaro::IsoDate({987, 6, 5}), "0987-06-05");
}

}  // namespace
