// Whole-chain round trips: symbols drawn from the zint encoder's module rows, saved as bitmap,
// GIF and JPEG files, must come back from `kelvaro-cli --payload` as exactly the encoded bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/raster_image.h"
#include "tests/support/gif_writer.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::Bytes;
using testing::DrawRequest;
using testing::DrawSymbol;
using testing::EncodePdf417;
using testing::SymbolRequest;

// A status of -1 means that the program did not exit normally; it cannot be confused with a real
// exit status, which lies between 0 and 255.
struct CliResult {
  int status = -1;
  std::string out;
};

// Runs the command through the shell, which empties outputFile before each run, so one file can
// serve several calls. The arguments are not quoted, so paths must be free of spaces and shell
// characters. Error output is discarded and standard input is empty.
CliResult RunCli(const std::string& arguments, const std::string& outputFile) {
  const std::string command =
      std::string(KELVARO_CLI) + " " + arguments + " >" + outputFile + " 2>/dev/null </dev/null";
  const int raw = std::system(command.c_str());
  // Binary mode and a whole-buffer copy keep zero bytes and line ends as the program wrote them,
  // which the exact payload comparison depends on.
  std::ifstream in(outputFile, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contents.str()};
}

enum class Content { kText, kMixedText, kDigits, kBytes };

// The same content, length and seed give the same bytes, since the generator is seeded here and
// its output is reduced with a plain remainder.
std::vector<std::uint8_t> MakeContent(Content content, std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::string mixed = "Kelvaro reads PDF417, e.g. BOARDING pass #12; a.b@c-d/e: (x) \"q\"!";
  std::vector<std::uint8_t> data(length);
  for (std::size_t i = 0; i < length; ++i) {
    switch (content) {
      case Content::kText:
        // 27 covers the 26 letters and the space, and stops short of the literal's closing zero.
        data[i] = static_cast<std::uint8_t>("ABCDEFGHIJKLMNOPQRSTUVWXYZ "[random() % 27]);
        break;
      case Content::kMixedText:
        data[i] = static_cast<std::uint8_t>(mixed[random() % mixed.size()]);
        break;
      case Content::kDigits:
        data[i] = static_cast<std::uint8_t>('0' + random() % 10);
        break;
      case Content::kBytes:
        data[i] = static_cast<std::uint8_t>(random() % 256);
        break;
    }
  }
  return data;
}

struct RoundTrip {
  const char* name;
  Content content;
  std::size_t length;
  std::int32_t columns;
  std::int32_t securityLevel;
  std::int32_t moduleWidth;
  std::int32_t rowModules;  // row height in modules
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// The seed comes from the length, 12 giving 12 * 31 + 7 = 379, so cases of different length draw
// from different sequences. One drawn raster feeds all three formats, so a failure in just one of
// them points at that format's writing or loading.
TEST_P(RoundTripTest, PayloadComesBackFromEveryFileFormat) {
  const RoundTrip& trip = GetParam();
  const std::vector<std::uint8_t> data =
      MakeContent(trip.content, trip.length, static_cast<std::uint32_t>(trip.length * 31 + 7));
  SymbolRequest request;
  request.data = data;
  request.columns = trip.columns;
  request.securityLevel = trip.securityLevel;
  const testing::ModuleRows symbol = EncodePdf417(request);
  // Row height and margin are given in modules and scaled to pixels here: 2 px modules with
  // rowModules 3 make rows 6 px high and a margin of 8 px.
  const Picture raster = DrawSymbol(
      symbol,
      DrawRequest{trip.moduleWidth, trip.moduleWidth * trip.rowModules, 4 * trip.moduleWidth});

  QTemporaryDir dir;
  const QImage image = testing::ImageFromPicture(raster);
  const std::string output = dir.filePath("payload.bin").toStdString();
  for (const char* format : {"bmp", "gif", "jpg"}) {
    const QString file = dir.filePath(QString("symbol.") + format);
    // Qt cannot write GIF; the test's own writer does.
    const bool saved = std::string(format) == "gif" ? testing::WriteGif(raster, file.toStdString())
                                                    : image.save(file, nullptr, 90);
    // Fatal, so the program is never run on a file that was not written.
    ASSERT_TRUE(saved) << format;
    const CliResult result = RunCli("--payload " + file.toStdString(), output);
    EXPECT_EQ(result.status, 0) << trip.name << " as " << format;
    // Both sides are strings with a known length, so zero bytes inside the payload are compared
    // too.
    EXPECT_EQ(result.out, std::string(data.begin(), data.end())) << trip.name << " as " << format;
  }
}

// The cases together cover every security level from 0 to 8 and the extremes of 1 and 30 data
// columns. The names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Symbols, RoundTripTest,
    ::testing::Values(RoundTrip{"text_1col", Content::kText, 12, 1, 2, 2, 3},
                      RoundTrip{"mixed_text", Content::kMixedText, 120, 6, 3, 2, 3},
                      RoundTrip{"digits", Content::kDigits, 200, 5, 4, 2, 3},
                      RoundTrip{"bytes_short", Content::kBytes, 1, 2, 0, 3, 6},
                      RoundTrip{"bytes", Content::kBytes, 300, 10, 5, 2, 3},
                      RoundTrip{"bytes_wide", Content::kBytes, 1000, 30, 2, 2, 4},
                      RoundTrip{"text_level8", Content::kText, 40, 8, 8, 2, 3},
                      RoundTrip{"mixed_wide_modules", Content::kMixedText, 60, 4, 1, 4, 2},
                      RoundTrip{"level7_mid", Content::kBytes, 150, 12, 7, 2, 5},
                      RoundTrip{"digits_narrow", Content::kDigits, 44, 3, 6, 2, 5}),
    [](const ::testing::TestParamInfo<RoundTrip>& trip) { return std::string(trip.param.name); });

TEST(RoundTrip, SymbolLowerThanTheScanStepIsFoundOnlyByTheExtendedSearch) {
  // Three rows of 2 px (6 px) plus a 4 px margin: below half the scan row step once framed, so
  // the twenty attempts refuse it and the finer rows of the extended search read it.
  SymbolRequest request;
  request.data = Bytes("LOW");
  request.columns = 2;
  request.securityLevel = 0;
  request.rows = 3;
  const Picture raster = DrawSymbol(EncodePdf417(request), DrawRequest{2, 2, 2});
  // Guards the premise of the test: 3 rows of 2 px and two margins of 2 px make 10, and 10 + 20 =
  // 30 stays below 40. Drawing the symbol taller would fail here instead of quietly testing
  // something else.
  ASSERT_LT(raster.height + 20, 40);
  QTemporaryDir dir;
  const QString file = dir.filePath("low.bmp");
  ASSERT_TRUE(testing::ImageFromPicture(raster).save(file));
  // This refusal gives the next run its meaning: if --exact already read the symbol, the success
  // below would say nothing about the extended search.
  EXPECT_EQ(RunCli("--exact " + file.toStdString(), dir.filePath("out").toStdString()).status, 1);
  const CliResult extended =
      RunCli("--payload " + file.toStdString(), dir.filePath("out").toStdString());
  EXPECT_EQ(extended.status, 0);
  EXPECT_EQ(extended.out, "LOW");
}

}  // namespace
}  // namespace kelvaro
