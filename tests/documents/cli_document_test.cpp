// kelvaro-cli's documents as a user meets them: --fields, the JSON document, --mask and --date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/documents/document_writer.h"
#include "tests/support/cli_run.h"
#include "tests/support/gif_writer.h"
#include "tests/support/zint_symbol.h"

namespace {

using kelvaro::testing::CliRun;
using kelvaro::testing::Jq;

// The path of the program comes from the build. Options and pictures go in as one string,
// separated by blanks, so a test can pass several pictures at once.
CliRun RunCli(const std::string& arguments) {
  return kelvaro::testing::RunCommand(std::string(KELVARO_CLI) + " " + arguments);
}

const std::string kBoardingPass = std::string(KELVARO_SAMPLES_DIR) + "/boarding-pass.gif";

// A GIF of a symbol holding `payload`, in this test process's own folder.
std::string SymbolPicture(const std::string& name, const std::string& payload) {
  // Tests that ask for the same name write to the same path. That works for "card.gif" because
  // each of them draws kCard.
  const std::filesystem::path dir = kelvaro::testing::ProcessTempPath("documents");
  std::filesystem::create_directories(dir);
  kelvaro::testing::SymbolRequest request;
  request.data = kelvaro::testing::Bytes(payload);
  request.columns = 8;
  const std::string path = (dir / name).string();
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and so cannot stand in
  // a function that returns a string.
  EXPECT_TRUE(kelvaro::testing::WriteGif(
      kelvaro::testing::DrawSymbol(kelvaro::testing::EncodePdf417(request), {}), path));
  return path;
}

// Birth on 1 March 1990 and expiry on 1 March 2030 fall on the same day of the year, so one
// reference day tests both limits. The masking and verbose tests search for the name, address and
// numbers given here, so a change must be made there too.
const std::string kCard = kelvaro::testing::CardPayload(
    10, "636000",
    {{"DL", {{"DCA", "D"},         {"DCB", "NONE"},    {"DCD", "NONE"}, {"DBA", "03012030"},
             {"DCS", "DOE"},       {"DAC", "JANE"},    {"DAD", "NONE"}, {"DBD", "03012022"},
             {"DBB", "03011990"},  {"DBC", "2"},       {"DAY", "BRO"},  {"DAU", "064 in"},
             {"DAG", "1 MAIN ST"}, {"DAI", "ANYTOWN"}, {"DAJ", "VA"},   {"DAK", "221010000"},
             {"DAQ", "A01234567"}, {"DCF", "DD0001"},  {"DCG", "USA"},  {"DDE", "N"},
             {"DDF", "N"},         {"DDG", "N"}}}});

TEST(CliDocuments, TheSampleBoardingPassGivesItsFields) {
  const CliRun run = RunCli("--fields " + kBoardingPass);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The full output is compared, so the order and wording of the names and the absence of further
  // lines are fixed as well.
  EXPECT_EQ(run.out,
            "Document: boarding pass (IATA BCBP)\n"
            "Format code: M\n"
            "Number of legs: 1\n"
            "Passenger name: KELVARO/TEST\n"
            "Electronic ticket indicator: E\n"
            "Booking reference: 1A2B3C\n"
            "From: LHR\n"
            "To: AMS\n"
            "Operating carrier: KL\n"
            "Flight number: 0123\n"
            "Date of flight: day 350\n"
            "Compartment: Y\n"
            "Seat: 012A\n"
            "Check-in sequence number: 0001\n"
            "Passenger status: 1\n"
            "Size of conditional items: 00\n");
}

TEST(CliDocuments, TheSampleBoardingPassInJson) {
  const CliRun run = RunCli("--json " + kBoardingPass);
  EXPECT_EQ(run.status, 0);
  const std::string document = ".symbols[0].document";
  // jq writes null as an empty CSV column, hence the two commas: the pass has no version.
  EXPECT_EQ(Jq(run.out, document + " | [.kind, .version, (.problems | length)] | @csv"),
            "\"bcbp\",,0\n");
  // JSON carries the value as it stands in the payload, "350", where --fields shows "day 350"; the
  // number is in dayOfYear.
  EXPECT_EQ(Jq(run.out, document + " | [.fields[] | .id + \"=\" + .value] | join(\" \")"),
            "1=M 5=1 11=KELVARO/TEST 253=E 7=1A2B3C 26=LHR 38=AMS 42=KL 43=0123 46=350 71=Y "
            "104=012A 107=0001 113=1 6=00\n");
  EXPECT_EQ(
      Jq(run.out, document + " | .fields[] | select(.id == \"46\") | [.leg, .dayOfYear] | @csv"),
      "1,350\n");
  EXPECT_EQ(Jq(run.out, document + " | [.fields[] | select(.personal) | .name] | @csv"),
            "\"Passenger name\",\"Booking reference\"\n");
}

TEST(CliDocuments, MaskHidesPersonalFieldsInFieldsAndJson) {
  const std::string card = SymbolPicture("card.gif", kCard);
  // The day is fixed so that the age does not depend on when the test runs: on 19 December 2026
  // the birthday in March has passed, which gives 36.
  const CliRun fields = RunCli("--fields --mask --date 2026-12-19 " + card);
  EXPECT_EQ(fields.status, 0);
  // "1990" stands for the birth date in whatever form it might be printed. The age is still shown.
  for (const char* hidden :
       {"DOE", "JANE", "1990", "1 MAIN", "ANYTOWN", "221010000", "A01234567", "DD0001"}) {
    EXPECT_EQ(fields.out.find(hidden), std::string::npos) << hidden;
  }
  EXPECT_NE(fields.out.find("Family name: *\nFirst name: *\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Expiry date: 2030-03-01\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("Expired: no\nAge: 36\n"), std::string::npos) << fields.out;

  // Two pictures give two JSON documents, and jq runs its filter once for each, so the expected
  // text has two lines. "unique" folds the masked values of each into a single "*".
  const CliRun json = RunCli("--json --mask " + card + " " + kBoardingPass);
  EXPECT_EQ(json.status, 0);
  // The payload itself is not a document field: --json still carries it, as without --mask.
  EXPECT_EQ(Jq(json.out,
               "[.symbols[0].document.fields[] | select(.personal) | .value] | unique "
               "| @csv"),
            "\"*\"\n\"*\"\n");
  // The typed date would give away what the masked value hides, so it is left out altogether. The
  // expiry date is not personal and keeps its own.
  EXPECT_EQ(Jq(json.out, ".symbols[0].document.fields[] | select(.id == \"DBB\") | has(\"date\")"),
            "false\n");
  EXPECT_EQ(Jq(json.out, ".symbols[0].document.fields[] | select(.id == \"DBA\") | .date"),
            "2030-03-01\n");
}

TEST(CliDocuments, TheReferenceDayDecidesExpiryAndAge) {
  const std::string card = SymbolPicture("card.gif", kCard);
  struct Case {
    std::string date;
    std::string expected;  // expired, age
  };
  // The day before the limit gives not expired and 39; the day itself already counts as expired
  // and as the 40th birthday. A day before the birth gives no age, an empty CSV column.
  for (const Case& c : {Case{"2030-02-28", "false,39"}, Case{"2030-03-01", "true,40"},
                        Case{"1989-01-01", "false,"}}) {
    const CliRun run = RunCli("--json --date " + c.date + " " + card);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Jq(run.out, ".symbols[0].document | [.expired, .age] | @csv"), c.expected + "\n")
        << c.date;
  }
  // Without --date, today: a card that expired long ago has expired.
  const std::string old = SymbolPicture(
      "old.gif", kelvaro::testing::CardPayload(10, "636000", {{"DL", {{"DBA", "01012001"}}}}));
  // The card holds nothing but its expiry date, so this answer does not wait for the other
  // elements to be present.
  EXPECT_EQ(Jq(RunCli("--json " + old).out, ".symbols[0].document.expired"), "true\n");
}

TEST(CliDocuments, APictureWithoutADocumentSaysSoAndStaysRecognized) {
  const std::string label = SymbolPicture("label.gif", "PARCEL 0042 TO DOCK 7");
  const CliRun run = RunCli("--fields " + label + " " + kBoardingPass);
  // A picture without a document is not an error: the status stays 0, and the note goes to the
  // error stream, apart from the fields.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "kelvaro-cli: " + label + ": no document\n");
  // Position 0 means the output starts with this text. With several pictures each gets a heading,
  // and the one for the label has nothing under it.
  EXPECT_EQ(run.out.find("==> " + label + " <==\n==> " + kBoardingPass + " <==\nDocument: "), 0u)
      << run.out;
  EXPECT_EQ(Jq(RunCli("--json " + label).out, ".symbols[0].document"), "null\n");
}

TEST(CliDocuments, WrongUseOfTheDocumentOptions) {
  // The picture follows each of these, so in "--fields --date" the word after --date is a path and
  // not a day. The other two dates fail as 30 February and as a two-digit year.
  for (const char* arguments :
       {"--fields --json", "--fields --payload", "--text --fields", "--join --fields", "--mask",
        "--mask --payload", "--fields --date 2026-02-30", "--fields --date",
        "--fields --date=26-01-01"}) {
    const CliRun run = RunCli(std::string(arguments) + " " + kBoardingPass);
    // 64 is the customary exit status for wrong usage. The empty output shows that nothing was
    // printed before the refusal.
    EXPECT_EQ(run.status, 64) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
  }
  // The form with "=" is accepted when the day exists, so the refusal of "--date=26-01-01" is due
  // to its date.
  EXPECT_EQ(RunCli("--fields --date=2026-02-28 " + kBoardingPass).status, 0);
}

TEST(CliDocuments, VerboseReportsNothingOfTheDocument) {
  const std::string card = SymbolPicture("card.gif", kCard);
  const CliRun run = RunCli("--fields --verbose " + card);
  EXPECT_EQ(run.status, 0);
  // Proves that --verbose did write its report; without this the searches below would also pass on
  // an empty error stream.
  EXPECT_NE(run.err.find("attempt 0 "), std::string::npos) << run.err;
  for (const char* personal : {"DOE", "JANE", "A01234567", "MAIN"}) {
    EXPECT_EQ(run.err.find(personal), std::string::npos) << personal;
  }
}

}  // namespace
