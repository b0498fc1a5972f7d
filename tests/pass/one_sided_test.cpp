// The one-sided attempt on zint symbols whose stop side is missing: the compact form, and whole
// symbols cut off on the right. A picture it reads must give the encoder's payload; a cut the
// check codewords cannot cover must be refused.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "decoder/decode_codewords.h"
#include "recognizer/pass/one_sided_pass.h"
#include "recognizer/pass/recognition_pass.h"
#include "recognizer/read/side_row_indicators.h"
#include "tests/support/read_fixtures.h"

namespace kelvaro {
namespace {

using testing::DrawRequest;
using testing::ModuleRows;

struct SymbolCase {
  std::int32_t columns;
  std::int32_t securityLevel;
  std::int32_t moduleWidth;
  std::int32_t rowHeightModules;
  std::int32_t payload;  // bytes
  bool compact = false;
};

struct Picture {
  std::vector<std::uint8_t> data;
  ModuleRows symbol;
  DrawRequest draw;
  Raster raster;
};

Picture Draw(const SymbolCase& c) {
  const std::string words = "One side of a PDF417 symbol, 0123456789, tells its extent; ";
  std::string text;
  while (static_cast<std::int32_t>(text.size()) < c.payload) text += words;
  text.resize(static_cast<std::size_t>(c.payload));
  Picture p;
  p.data = testing::Bytes(text);
  testing::SymbolRequest request{p.data, c.columns, c.securityLevel};
  request.compact = c.compact;
  p.symbol = testing::EncodePdf417(request);
  p.draw = DrawRequest{c.moduleWidth, c.moduleWidth * c.rowHeightModules, 20};
  p.raster = testing::DrawSymbol(p.symbol, p.draw);
  return p;
}

// Everything from `modules` modules into the symbol on is blanked.
void CutAfter(Picture& p, std::int32_t modules) {
  const std::int32_t from = p.draw.margin + modules * p.draw.moduleWidth;
  for (std::int32_t y = 0; y < p.raster.height; ++y) {
    for (std::int32_t x = std::max(from, 0); x < p.raster.width; ++x) {
      std::uint8_t* px =
          p.raster.pixels.data() + static_cast<std::size_t>(y * p.raster.stride + 3 * x);
      px[0] = px[1] = px[2] = 255;
    }
  }
}

// The first `modules` modules of the symbol are blanked.
void CutBefore(Picture& p, std::int32_t modules) {
  for (std::int32_t y = 0; y < p.raster.height; ++y) {
    for (std::int32_t x = 0; x < p.draw.margin + modules * p.draw.moduleWidth; ++x) {
      std::uint8_t* px =
          p.raster.pixels.data() + static_cast<std::size_t>(y * p.raster.stride + 3 * x);
      px[0] = px[1] = px[2] = 255;
    }
  }
}

enum class Outcome { kRead, kRefused, kWrong };

constexpr std::int32_t kFramed = 10;  // the white frame PlaceFramedPicture lays around it

struct Reading {
  Outcome outcome = Outcome::kRefused;
  PassStatus pass = PassStatus::kThrew;
  std::int32_t decoded = -1;
  bool compact = false;
  std::int32_t rightEnd = 0;  // of the outline, in the picture's columns
};

Reading ReadOneSided(const Picture& p) {
  PDF417 object;
  testing::PlaceFramedPicture(object, p.raster);
  Reading reading;
  reading.pass = RecognitionPassOneSided(object, 20, 15);
  if (reading.pass != PassStatus::kRead) return reading;
  reading.compact = object.outline.compactForm;
  reading.rightEnd =
      std::max(object.outline.edgePoints[5].x, object.outline.edgePoints[7].x) - kFramed;
  DecodedSymbol text;
  reading.decoded = DecodeCodewords(object.matrix, text);
  if (reading.decoded < 0) return reading;
  const auto& content = text.payload;
  const bool same = std::equal(content.begin(), content.end(), p.data.begin(), p.data.end());
  reading.outcome = same ? Outcome::kRead : Outcome::kWrong;
  return reading;
}

::testing::Message Describe(const Picture& p) {
  return ::testing::Message() << (p.symbol.width < 17 * p.symbol.columns + 69 ? "compact, " : "")
                              << "columns " << p.symbol.columns << " rows " << p.symbol.rows
                              << " level " << p.symbol.securityLevel << ", " << p.draw.moduleWidth
                              << " px a module";
}

TEST(OneSidedPass, ReadsCompactSymbolsTheTwoSidedPassCannot) {
  for (const SymbolCase& c : {
           SymbolCase{1, 2, 2, 3, 10, true},
           SymbolCase{2, 3, 3, 3, 30, true},
           SymbolCase{3, 4, 2, 4, 60, true},
           SymbolCase{4, 2, 4, 3, 80, true},
           SymbolCase{5, 5, 2, 3, 40, true},
           SymbolCase{6, 6, 3, 2, 90, true},
           SymbolCase{8, 7, 2, 3, 50, true},
           SymbolCase{10, 8, 2, 2, 30, true},
           SymbolCase{12, 2, 3, 3, 300, true},
           SymbolCase{15, 3, 2, 4, 250, true},
           SymbolCase{18, 4, 2, 3, 400, true},
           SymbolCase{20, 5, 3, 3, 200, true},
           SymbolCase{24, 6, 2, 3, 300, true},
           SymbolCase{27, 7, 2, 2, 200, true},
           SymbolCase{30, 2, 2, 3, 700, true},
           SymbolCase{30, 8, 2, 2, 100, true},
       }) {
    const Picture p = Draw(c);
    SCOPED_TRACE(Describe(p));
    PDF417 twoSided;
    testing::PlaceFramedPicture(twoSided, p.raster);
    EXPECT_NE(RecognitionPass(twoSided, 20, 15), PassStatus::kRead);

    const Reading reading = ReadOneSided(p);
    EXPECT_EQ(reading.pass, PassStatus::kRead);
    EXPECT_GE(reading.decoded, 0);
    EXPECT_EQ(reading.outcome, Outcome::kRead);
    // Its side on its closing bar, the symbol's last module.
    EXPECT_TRUE(reading.compact);
    EXPECT_NEAR(reading.rightEnd, p.draw.margin + p.symbol.width * c.moduleWidth - 1,
                c.moduleWidth);
  }
}

TEST(OneSidedPass, ReadsWholeSymbolsAsTheTwoSidedPassDoes) {
  for (const SymbolCase& c : {SymbolCase{1, 0, 2, 3, 20}, SymbolCase{4, 3, 3, 3, 80},
                              SymbolCase{12, 5, 2, 3, 200}, SymbolCase{30, 4, 2, 2, 300}}) {
    const Picture p = Draw(c);
    SCOPED_TRACE(Describe(p));
    EXPECT_EQ(ReadOneSided(p).outcome, Outcome::kRead);
  }
}

struct CutCase {
  SymbolCase symbol;
  std::int32_t modulesLost;  // from the right end of the symbol
  bool readable;             // the check codewords cover the data cells lost
};

TEST(OneSidedPass, ReadsCutSymbolsWhileTheCheckCodewordsCoverTheLoss) {
  // A whole symbol ends in 17 modules of right indicator and 18 of stop pattern.
  for (const CutCase& c : {
           CutCase{{4, 4, 2, 3, 40}, 9, true},          // half the stop pattern
           CutCase{{4, 4, 2, 3, 40}, 18, true},         // the stop pattern
           CutCase{{4, 4, 2, 3, 40}, 35, true},         // and the right indicator
           CutCase{{6, 5, 3, 3, 60}, 35 + 8, true},     // half a data column
           CutCase{{6, 5, 2, 3, 60}, 35 + 17, true},    // a data column
           CutCase{{10, 6, 2, 3, 100}, 35 + 34, true},  // two of ten columns at level 6
           CutCase{{3, 2, 2, 3, 80}, 35 + 17, false},   // a third of the data at level 2
           CutCase{{5, 3, 2, 3, 200}, 35 + 34, false},  // two of five columns at level 3
           CutCase{{2, 1, 3, 3, 60}, 35 + 17, false},   // half the data
       }) {
    Picture p = Draw(c.symbol);
    SCOPED_TRACE(Describe(p) << ", " << c.modulesLost << " modules cut");
    CutAfter(p, p.symbol.width - c.modulesLost);
    PDF417 twoSided;
    testing::PlaceFramedPicture(twoSided, p.raster);
    EXPECT_NE(RecognitionPass(twoSided, 20, 15), PassStatus::kRead);
    const Reading reading = ReadOneSided(p);
    EXPECT_EQ(reading.outcome, c.readable ? Outcome::kRead : Outcome::kRefused)
        << "pass " << PassCode(reading.pass) << " decoded " << reading.decoded;
    if (reading.pass != PassStatus::kRead) continue;
    EXPECT_FALSE(reading.compact);
    // Cut within the right indicator or the stop pattern: the side where the ink ends, after
    // the last data column and not past the cut.
    if (c.modulesLost > 35) continue;
    const std::int32_t mw = c.symbol.moduleWidth;
    const std::int32_t cut = p.draw.margin + (p.symbol.width - c.modulesLost) * mw;
    EXPECT_LE(reading.rightEnd, cut + mw);
    EXPECT_GE(reading.rightEnd, p.draw.margin + (p.symbol.width - 35) * mw - mw);
  }
}

TEST(OneSidedPass, ReadsFromTheStopSideWhenTheStartSideIsLost) {
  // A whole symbol begins with 17 modules of start pattern and 17 of left indicator; the first
  // data column holds the length descriptor, which no check codeword can stand in for.
  for (const CutCase& c : {
           CutCase{{4, 4, 2, 3, 40}, 9, true},         // half the start pattern
           CutCase{{4, 4, 3, 3, 40}, 17, true},        // the start pattern
           CutCase{{6, 5, 2, 3, 60}, 34, true},        // and the left indicator
           CutCase{{3, 2, 2, 4, 30}, 30, true},        // most of the left indicator
           CutCase{{6, 6, 2, 3, 60}, 34 + 17, false},  // the first data column
       }) {
    Picture p = Draw(c.symbol);
    SCOPED_TRACE(Describe(p) << ", " << c.modulesLost << " modules cut on the left");
    CutBefore(p, c.modulesLost);
    PDF417 twoSided;
    testing::PlaceFramedPicture(twoSided, p.raster);
    EXPECT_NE(RecognitionPass(twoSided, 20, 15), PassStatus::kRead);
    const Reading reading = ReadOneSided(p);
    EXPECT_EQ(reading.outcome, c.readable ? Outcome::kRead : Outcome::kRefused)
        << "pass " << PassCode(reading.pass) << " decoded " << reading.decoded;
  }
}

// Cuts every few modules across whole and compact symbols: each picture is read right or
// refused, never read wrong.
TEST(OneSidedPass, NeverGivesAWrongPayloadOnCutOrCompactSymbols) {
  // Whole symbols cut on the right, on the left, compact ones cut on the right.
  std::array<std::array<std::int32_t, 3>, 3> outcomes{};
  for (const SymbolCase& c :
       {SymbolCase{2, 2, 2, 3, 30}, SymbolCase{5, 4, 2, 3, 100}, SymbolCase{8, 6, 3, 3, 150},
        SymbolCase{3, 8, 2, 2, 20}, SymbolCase{12, 3, 2, 3, 300}, SymbolCase{3, 3, 2, 3, 40, true},
        SymbolCase{7, 5, 2, 3, 120, true}, SymbolCase{14, 6, 2, 2, 200, true}}) {
    const Picture whole = Draw(c);
    // On the right from inside the first data column to past the right end; on the left from
    // the start pattern into the third data column.
    std::vector<std::pair<bool, std::int32_t>> cuts;
    for (std::int32_t keep = 17 * 3 - 5; keep <= whole.symbol.width + 2; keep += 3) {
      cuts.emplace_back(false, keep);
    }
    for (std::int32_t lost = 1; lost < 17 * 5 && !c.compact; lost += 4)
      cuts.emplace_back(true, lost);
    for (const auto& [left, modules] : cuts) {
      Picture p = whole;
      if (left) {
        CutBefore(p, modules);
      } else {
        CutAfter(p, modules);
      }
      const Reading reading = ReadOneSided(p);
      const std::size_t kind = c.compact ? 2 : left ? 1 : 0;
      ++outcomes[kind][static_cast<std::size_t>(reading.outcome)];
      switch (reading.outcome) {
        case Outcome::kRead:
        case Outcome::kRefused:
          break;
        case Outcome::kWrong:
          ADD_FAILURE() << Describe(p) << ", cut " << (left ? "before " : "after ") << modules
                        << " modules";
          break;
      }
    }
  }
  const char* const kinds[] = {"whole, cut on the right", "whole, cut on the left",
                               "compact, cut on the right"};
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    std::cout << kinds[k] << ": " << outcomes[k][0] << " read, " << outcomes[k][1] << " refused, "
              << outcomes[k][2] << " wrong\n";
  }
}

// The left indicators of a symbol of `rows` rows, `columns` data columns and level `level`, each
// read on `lines` scan lines.
IndicatorTally Indicators(std::int32_t rows, std::int32_t columns, std::int32_t level,
                          std::int32_t lines) {
  IndicatorTally tally;
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t base = 30 * (r / 3);
    const std::int32_t info = r % 3 == 0   ? (rows - 1) / 3
                              : r % 3 == 1 ? 3 * level + (rows - 1) % 3
                                           : columns - 1;
    tally.lines[static_cast<std::size_t>(r % 3)][static_cast<std::size_t>(base + info)] = lines;
  }
  return tally;
}

// The same for the right indicators, kept as the reading keeps them.
IndicatorTally RightIndicators(std::int32_t rows, std::int32_t columns, std::int32_t level,
                               std::int32_t lines) {
  IndicatorTally tally;
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t base = 30 * (r / 3);
    const std::int32_t info = r % 3 == 0   ? columns - 1
                              : r % 3 == 1 ? (rows - 1) / 3
                                           : 3 * level + (rows - 1) % 3;
    tally.lines[static_cast<std::size_t>(r % 3)][static_cast<std::size_t>(base + info)] = lines;
  }
  return AsLeftTally(tally);
}

TEST(VoteIndicatorDimensions, TakesTheSizeOnlyWhenRowsAgree) {
  struct Case {
    const char* name;
    IndicatorTally tally;
    IndicatorDimensions expected;
  };
  IndicatorTally oneLineEach = Indicators(9, 4, 2, 1);
  IndicatorTally columnsOnce = Indicators(9, 4, 2, 3);
  columnsOnce.lines[2][30 + 3] = 0;  // rows 5 and 8 unread: only row 2 tells the columns
  columnsOnce.lines[2][60 + 3] = 0;
  IndicatorTally outvoted = Indicators(9, 4, 2, 3);
  outvoted.lines[2][60 + 3] = 0;
  outvoted.lines[2][60 + 6] = 3;  // row 8 read as seven columns, rows 2 and 5 as four
  IndicatorTally split = outvoted;
  split.lines[2][3] = 0;  // row 2 unread: one row for each count
  IndicatorTally strayOnce = Indicators(12, 4, 2, 3);
  strayOnce.lines[2][30 + 9] = 1;  // a misreading on a single line does not count
  IndicatorTally badLevel = Indicators(9, 4, 2, 3);
  badLevel.lines[1] = {};
  badLevel.lines[1][3 * 9] = 3;  // level 9 does not exist
  for (const Case& c : {
           Case{"clean", Indicators(9, 4, 2, 3), {4, 9, 2}},
           Case{"right indicators", RightIndicators(17, 6, 5, 3), {6, 17, 5}},
           Case{"right indicators, four rows", RightIndicators(4, 2, 1, 2), {2, 4, 1}},
           Case{"three rows, one row of columns", Indicators(3, 30, 8, 2), {30, 3, 8}},
           Case{"ninety rows", Indicators(90, 1, 0, 2), {1, 90, 0}},
           Case{"each read once", oneLineEach, {}},
           Case{"columns from one row of three", columnsOnce, {}},
           Case{"a misread row outvoted", outvoted, {4, 9, 2}},
           Case{"rows split on the columns", split, {}},
           Case{"a stray single line", strayOnce, {4, 12, 2}},
           Case{"level out of range", badLevel, {}},
       }) {
    SCOPED_TRACE(c.name);
    const IndicatorDimensions d = VoteIndicatorDimensions(c.tally);
    EXPECT_EQ(d.columnCount, c.expected.columnCount);
    EXPECT_EQ(d.rowCount, c.expected.rowCount);
    EXPECT_EQ(d.ecLevel, c.expected.ecLevel);
  }
}

TEST(CompleteColumnBoundaries, KeepsBoundariesAtTheirSpacingAndExtendsThem) {
  // Start side at x = 10, rows horizontal between y = 100 (end B) and y = 40 (end A), 34 px a
  // codeword; the grid found three boundaries, the third 20 px off.
  PDF417 object;
  object.outline.edgePoints[1] = {10, 100};
  object.outline.edgePoints[3] = {10, 40};
  object.outline.edgePoints[4] = {300, 100};
  object.outline.edgePoints[6] = {300, 40};
  const EdgeLines lines = testing::EdgeLinesFromCorners(object);
  for (std::size_t b = 0; b < 3; ++b) {
    const double x = 10 + 34.0 * static_cast<double>(b + 1) + (b == 2 ? 20.0 : 0.0);
    object.columnEnds.columnEndsB[b] = {x, 100};
    object.columnEnds.columnEndsA[b] = {x, 40};
  }
  CompleteColumnBoundaries(object.outline, object.columnEnds, lines, 34.0, 3, 6);
  for (std::size_t b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    EXPECT_DOUBLE_EQ(object.columnEnds.columnEndsB[b].x, 10 + 34.0 * static_cast<double>(b + 1));
    EXPECT_DOUBLE_EQ(object.columnEnds.columnEndsB[b].y, 100);
    EXPECT_DOUBLE_EQ(object.columnEnds.columnEndsA[b].x, 10 + 34.0 * static_cast<double>(b + 1));
    EXPECT_DOUBLE_EQ(object.columnEnds.columnEndsA[b].y, 40);
  }
  // None found: one codeword at a time along the edge lines, toward the stop side.
  CompleteColumnBoundaries(object.outline, object.columnEnds, lines, 30.0, 0, 2);
  EXPECT_DOUBLE_EQ(object.columnEnds.columnEndsB[1].x, 70);
  EXPECT_DOUBLE_EQ(object.columnEnds.columnEndsA[1].x, 70);
}

}  // namespace
}  // namespace kelvaro
