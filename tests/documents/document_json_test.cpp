// The JSON of a document: every typed form beside its value, open bounds as null, masking.
#include <gtest/gtest.h>

#include "cli/document_json.h"

namespace {

using kelvaro::Document;
using kelvaro::DocumentField;

// The typed forms stay unset, so each test adds the one it needs. The name differs from the id,
// which would show the two being swapped in the output.
DocumentField Field(const std::string& id, const std::string& value, bool personal = false) {
  DocumentField field;
  field.id = id;
  field.name = "N" + id;
  field.value = value;
  field.subfile = "DL";
  field.personal = personal;
  return field;
}

TEST(DocumentJson, TypedFormsProblemsExpiryAndAge) {
  Document card;
  card.version = 10;
  card.issuer = "636000";
  card.jurisdictionVersion = 1;
  DocumentField birth = Field("DBB", "01311990", true);
  // Year, month, day: the JSON has it as "1990-01-31", whatever order the value uses.
  birth.date = kelvaro::CalendarDate{1990, 1, 31};
  DocumentField sex = Field("DBC", "9");
  sex.sex = kelvaro::Sex::kNotSpecified;
  DocumentField height = Field("DAU", "178 cm");
  height.height = kelvaro::Height{178, kelvaro::LengthUnit::kCentimetres};
  DocumentField eyes = Field("DAY", "GRY");
  eyes.eyeColour = kelvaro::EyeColour::kGrey;
  DocumentField range = Field("DCE", "9");
  // Code 9 with pounds from 321 and kilograms from 146. The -1 stands for an open upper bound and
  // must come out as null, not as a number.
  range.weightRange = kelvaro::WeightRange{9, 321, -1, 146, -1};
  DocumentField weight = Field("DAW", "200");
  weight.pounds = 200;
  // Fields are written in this order. The two personal ones stand at the ends, so that everything
  // between them is the same text with and without masking. The quote and line break in the last
  // value test the escaping.
  card.fields = {birth, sex, height, eyes, range, weight, Field("ZVA", "a\"b\n", true)};
  card.checked = {kelvaro::DocumentCheck::kDates};
  // No field here has the id DBA: a problem is written from its own id and leg, even if the
  // element is not among the fields.
  card.problems = {
      {kelvaro::DocumentCheck::kDates, kelvaro::DocumentProblemKind::kDateInvalid, "DBA", 0}};
  // Both are set by hand and written as given; the age is not worked out from the birth date.
  card.expired = true;
  card.age = 36;
  const std::string common =
      "{\"id\":\"DBC\",\"name\":\"NDBC\",\"value\":\"9\",\"subfile\":\"DL\",\"personal\":false,"
      "\"sex\":\"not specified\"},"
      "{\"id\":\"DAU\",\"name\":\"NDAU\",\"value\":\"178 cm\",\"subfile\":\"DL\","
      "\"personal\":false,\"height\":{\"value\":178,\"unit\":\"cm\"}},"
      "{\"id\":\"DAY\",\"name\":\"NDAY\",\"value\":\"GRY\",\"subfile\":\"DL\",\"personal\":false,"
      "\"eyeColour\":\"grey\"},"
      "{\"id\":\"DCE\",\"name\":\"NDCE\",\"value\":\"9\",\"subfile\":\"DL\",\"personal\":false,"
      "\"weightRange\":{\"code\":9,\"pounds\":[321,null],\"kilograms\":[146,null]}},"
      "{\"id\":\"DAW\",\"name\":\"NDAW\",\"value\":\"200\",\"subfile\":\"DL\",\"personal\":false,"
      "\"pounds\":200},";
  // Shared by both outputs, which fixes that masking leaves checks, problems, expiry and age
  // alone.
  const std::string tail =
      "],\"checked\":[\"dates\"],\"problems\":[{\"check\":\"dates\",\"id\":\"DBA\",\"leg\":0,"
      "\"text\":\"DBA: not a valid date\"}],\"expired\":true,\"age\":36}";
  EXPECT_EQ(kelvaro::cli::DocumentJson(card, false),
            "{\"kind\":\"aamva\",\"version\":10,\"issuer\":\"636000\",\"jurisdictionVersion\":1,"
            "\"fields\":[{\"id\":\"DBB\",\"name\":\"NDBB\",\"value\":\"01311990\","
            "\"subfile\":\"DL\",\"personal\":true,\"date\":\"1990-01-31\"}," +
                common +
                "{\"id\":\"ZVA\",\"name\":\"NZVA\",\"value\":\"a\\\"b\\n\",\"subfile\":\"DL\","
                "\"personal\":true}" +
                tail);
  // Masking turns the value into "*" and drops the date member, while the name and the personal
  // flag stay.
  EXPECT_EQ(kelvaro::cli::DocumentJson(card, true),
            "{\"kind\":\"aamva\",\"version\":10,\"issuer\":\"636000\",\"jurisdictionVersion\":1,"
            "\"fields\":[{\"id\":\"DBB\",\"name\":\"NDBB\",\"value\":\"*\","
            "\"subfile\":\"DL\",\"personal\":true}," +
                common +
                "{\"id\":\"ZVA\",\"name\":\"NZVA\",\"value\":\"*\",\"subfile\":\"DL\","
                "\"personal\":true}" +
                tail);
  // No document is the bare word null, so the member holding it is still valid JSON.
  EXPECT_EQ(kelvaro::cli::DocumentJson(std::nullopt, false), "null");
}

// A pass has "leg" where a card has "subfile". An unset version is written as null, but unset
// expiry and age are left out.
TEST(DocumentJson, APassHasLegsAndSecurityBytesButNoCardMembers) {
  Document pass;
  pass.kind = kelvaro::DocumentKind::kBoardingPass;
  DocumentField day;
  day.id = "46";
  day.name = "Date of flight";
  // The zeros stay in the value, while the typed number beside it is a plain 7.
  day.value = "007";
  day.leg = 2;
  day.dayOfYear = 7;
  DocumentField security;
  security.id = "30";
  security.name = "Security data";
  // The leading zero byte checks that each byte gives two digits: "00AB". The value is empty, and
  // leg 0 is written out and not omitted.
  security.bytes = {0x00, 0xAB};
  pass.fields = {day, security};
  EXPECT_EQ(kelvaro::cli::DocumentJson(pass, false),
            "{\"kind\":\"bcbp\",\"version\":null,\"fields\":["
            "{\"id\":\"46\",\"name\":\"Date of flight\",\"value\":\"007\",\"leg\":2,"
            "\"personal\":false,\"dayOfYear\":7},"
            "{\"id\":\"30\",\"name\":\"Security data\",\"value\":\"\",\"leg\":0,"
            "\"personal\":false,\"hex\":\"00AB\"}],\"checked\":[],\"problems\":[]}");
}

}  // namespace
