// Random content held against an independent encoder: zint encodes 1 to 4 segments, each in its
// own character set, with text, digits and bytes mixed, Macro control blocks and every
// error-correction level; the drawn symbol must read back with exactly the encoded bytes, text
// and ECI marks. KELVARO_DIFF_SYMBOLS and KELVARO_DIFF_SEED ask for a longer or another run.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "tests/decoder/zint_codewords.h"
#include "tests/e2e/zint_differential_characters.h"
#include "tests/support/cli_run.h"
#include "tests/support/gif_writer.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

constexpr std::int32_t kBinary = 899;
constexpr std::int32_t kUtf16Be = 25;
constexpr std::int32_t kUtf8 = 26;
constexpr std::int32_t kUtf16Le = 33;
constexpr std::int32_t kUtf32Be = 34;
constexpr std::int32_t kUtf32Le = 35;
constexpr std::int32_t kIso646 = 170;

// Every designator of a set the reader knows, and binary; zint 2.11 refuses 1 and 2 (ISO 8859-1
// and cp437 by their older numbers), which tests/decoder/character_set_test.cpp covers.
constexpr std::int32_t kEcis[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,
                                  15, 16, 17, 18, 20, 21, 22, 23, 24, 25,  26,
                                  27, 28, 29, 30, 31, 32, 33, 34, 35, 170, 899};

std::int32_t EnvOr(const char* name, std::int32_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

struct Segment {
  std::int32_t eci = 0;  // 0: the first segment in the default set, no designator written
  std::string bytes;
  std::string utf8;
};

struct Case {
  std::vector<Segment> segments;
  bool unicodeInput = false;  // zint converts the UTF-8 itself rather than taking the bytes
  std::int32_t level = 0;
  std::int32_t columns = 0;
  std::int32_t macroIndex = 0;  // 1-based; 0: no control block
  std::int32_t macroCount = 0;
  std::string macroId;
};

std::string Hex(const std::string& bytes) {
  std::string out;
  char digits[4];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned>(static_cast<std::uint8_t>(byte)));
    out += digits;
  }
  return out;
}

void AppendUtf8(std::string& out, std::uint32_t point) {
  const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (point < 0x80) {
    put(point);
  } else if (point < 0x800) {
    put(0xC0 | point >> 6);
    put(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    put(0xE0 | point >> 12);
    put(0x80 | (point >> 6 & 0x3F));
    put(0x80 | (point & 0x3F));
  } else {
    put(0xF0 | point >> 18);
    put(0x80 | (point >> 12 & 0x3F));
    put(0x80 | (point >> 6 & 0x3F));
    put(0x80 | (point & 0x3F));
  }
}

// The code point in the byte order and width of a UTF designator.
std::string UtfBytes(std::uint32_t point, std::int32_t eci) {
  std::string out;
  const auto unit = [&out, eci](std::uint32_t value, int width) {
    const bool little = eci == kUtf16Le || eci == kUtf32Le;
    for (int k = 0; k < width; ++k) {
      const int shift = 8 * (little ? k : width - 1 - k);
      out.push_back(static_cast<char>(value >> shift & 0xFF));
    }
  };
  if (eci == kUtf8) {
    AppendUtf8(out, point);
  } else if (eci == kUtf32Be || eci == kUtf32Le) {
    unit(point, 4);
  } else if (point < 0x10000) {
    unit(point, 2);
  } else {
    unit(0xD800 + ((point - 0x10000) >> 10), 2);
    unit(0xDC00 + ((point - 0x10000) & 0x3FF), 2);
  }
  return out;
}

bool IsUtf(std::int32_t eci) {
  return eci == kUtf8 || eci == kUtf16Be || eci == kUtf16Le || eci == kUtf32Be || eci == kUtf32Le;
}

// ASCII that a set gives other meanings: JIS X 0201 has the yen sign and overline at backslash
// and tilde, and the ISO 646 invariant set has no national positions.
bool AsciiAllowed(std::int32_t eci, char c) {
  if (eci == 20) return c != '\\' && c != '~';
  if (eci == kIso646) return std::string_view("#$@[\\]^`{|}~").find(c) == std::string_view::npos;
  return true;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {
    for (const testing::SetCharacter& c : testing::kSetCharacters) characters_[c.eci].push_back(&c);
  }

  // A short segment of text in the set of `eci`, with characters beyond ASCII.
  Segment Sample(std::int32_t eci) {
    Segment segment;
    segment.eci = eci;
    AddAsciiFrom(segment, "Kelvaro 417", 11);
    for (int k = 0; k < 4; ++k) AddSetCharacter(segment);
    return segment;
  }

  Case Next() {
    Case test;
    const int segments = 1 + Below(4);
    std::size_t budget = LevelBudget(test.level = Below(9));
    // Binary has no text to hand over as UTF-8.
    test.unicodeInput = Below(2) == 0;
    for (int s = 0; s < segments; ++s) {
      Segment segment;
      segment.eci = s == 0 && Below(5) == 0 ? 0 : kEcis[Below(std::size(kEcis))];
      // Binary leaves the whole symbol without text: now and then is enough.
      if (segment.eci == kBinary && (test.unicodeInput || Below(3) != 0)) segment.eci = kUtf8;
      const int runs = 1 + Below(5);
      for (int r = 0; r < runs && segment.bytes.size() < budget; ++r) {
        AddRun(segment, test.unicodeInput);
      }
      if (segment.bytes.empty()) AddAscii(segment, 'A');  // zint refuses an empty segment
      budget -= std::min(budget, segment.bytes.size());
      test.segments.push_back(std::move(segment));
    }
    test.columns = Below(3) == 0 ? 0 : 1 + Below(30);
    if (Below(3) == 0) {
      test.macroCount = 2 + Below(8);
      test.macroIndex = 1 + Below(static_cast<std::size_t>(test.macroCount));
      for (int k = Below(4); k > 0; --k) {
        char triple[4];
        std::snprintf(triple, sizeof triple, "%03d", Below(900));
        test.macroId += triple;
      }
    }
    return test;
  }

 private:
  std::int32_t Below(std::size_t n) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random_));
  }

  static std::size_t LevelBudget(std::int32_t level) {
    return level <= 6 ? 260 : level == 7 ? 160 : 90;
  }

  void AddAscii(Segment& segment, char c) {
    if (!AsciiAllowed(segment.eci, c)) return;
    const std::int32_t eci = segment.eci;
    segment.bytes += IsUtf(eci) ? UtfBytes(static_cast<std::uint8_t>(c), eci) : std::string(1, c);
    segment.utf8.push_back(c);
  }

  void AddAsciiFrom(Segment& segment, std::string_view alphabet, int count) {
    for (int k = 0; k < count; ++k)
      AddAscii(segment, alphabet[static_cast<std::size_t>(Below(alphabet.size()))]);
  }

  // A character beyond ASCII; the default set of a segment without designator is ISO 8859-1.
  void AddSetCharacter(Segment& segment) {
    const std::int32_t eci = segment.eci;
    if (IsUtf(eci)) {
      // No surrogates, no private use or noncharacters of the first plane, and no U+FEFF: zint
      // takes a leading one in its UTF-8 input for a byte-order mark and drops it.
      static constexpr std::uint32_t kRanges[][2] = {{0xA0, 0x7FF},    {0x800, 0xD7FF},
                                                     {0xF900, 0xFDCF}, {0xFE00, 0xFEFE},
                                                     {0xFF00, 0xFFFD}, {0x10000, 0x10FFFD}};
      const auto& range = kRanges[Below(std::size(kRanges))];
      const auto point = range[0] + static_cast<std::uint32_t>(Below(range[1] - range[0] + 1));
      segment.bytes += UtfBytes(point, eci);
      AppendUtf8(segment.utf8, point);
      return;
    }
    const auto found = characters_.find(eci == 0 ? 3 : eci);
    if (found == characters_.end()) {  // ASCII and the ISO 646 invariant set have none
      AddAsciiFrom(segment, "ABCXYZ", 1);
      return;
    }
    const testing::SetCharacter* c =
        found->second[static_cast<std::size_t>(Below(found->second.size()))];
    segment.bytes += c->bytes;
    segment.utf8 += c->utf8;
  }

  // One run of a kind that steers the encoder into a compaction mode, latch or shift.
  void AddRun(Segment& segment, bool unicodeInput) {
    static constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz ";
    static constexpr std::string_view kMixed = "0123456789&\r\t,:#-./$+%*=^ ";
    static constexpr std::string_view kPunctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
    if (segment.eci == kBinary) {
      for (int k = 1 + Below(Below(4) == 0 ? 40 : 8); k > 0; --k) {
        segment.bytes.push_back(static_cast<char>(Below(256)));
      }
      return;
    }
    switch (Below(9)) {
      case 0:
        AddAsciiFrom(segment, kUpper, 1 + Below(12));
        break;
      case 1:
        AddAsciiFrom(segment, kLower, 1 + Below(12));
        break;
      case 2:  // a shift to upper case and back
        AddAsciiFrom(segment, kLower, 1 + Below(4));
        AddAsciiFrom(segment, kUpper, 1);
        AddAsciiFrom(segment, kLower, 1 + Below(4));
        break;
      case 3:
        AddAsciiFrom(segment, kMixed, 1 + Below(10));
        break;
      case 4:  // a single punctuation mark is a shift, several a latch
        AddAsciiFrom(segment, kPunctuation, Below(2) == 0 ? 1 : 2 + Below(6));
        AddAsciiFrom(segment, kUpper, 1 + Below(3));
        break;
      case 5:  // long enough for numeric compaction, or not
        AddAsciiFrom(segment, "0123456789", 1 + Below(Below(2) == 0 ? 12 : 60));
        break;
      case 6: {  // bytes: one alone is a shift, six make a group
        const int count = Below(3) == 0 ? 1 : 1 + Below(18);
        for (int k = 0; k < count; ++k) AddSetCharacter(segment);
        break;
      }
      case 7:  // ISO 8859-1 takes every byte; zint takes no C1 control as UTF-8 input
        if (segment.eci == 0 || segment.eci == 3) {
          for (int k = 1 + Below(14); k > 0; --k) {
            auto byte = static_cast<std::uint8_t>(Below(256));
            if (unicodeInput && byte >= 0x80 && byte < 0xA0)
              byte = static_cast<std::uint8_t>(byte + 0x20);
            segment.bytes.push_back(static_cast<char>(byte));
            AppendUtf8(segment.utf8, byte);
          }
        } else {
          AddSetCharacter(segment);
        }
        break;
      default:  // text with characters beyond ASCII between
        AddAsciiFrom(segment, kUpper, 1 + Below(5));
        AddSetCharacter(segment);
        AddAsciiFrom(segment, kLower, 1 + Below(5));
        break;
    }
  }

  std::mt19937_64 random_;
  std::map<std::int32_t, std::vector<const testing::SetCharacter*>> characters_;
};

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

std::vector<zint_seg> ZintSegments(const Case& test) {
  std::vector<zint_seg> segs;
  for (const Segment& segment : test.segments) {
    const std::string& data = test.unicodeInput ? segment.utf8 : segment.bytes;
    segs.push_back(zint_seg{reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())),
                            static_cast<int>(data.size()), segment.eci});
  }
  return segs;
}

// Throws std::runtime_error with the encoder's message when it refuses the case.
testing::ModuleRows Encode(const Case& test) {
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_PDF417;
  symbol->input_mode = test.unicodeInput ? UNICODE_MODE : DATA_MODE;
  symbol->option_1 = test.level;
  symbol->option_2 = test.columns;
  if (test.macroCount > 0) {
    symbol->structapp.index = test.macroIndex;
    symbol->structapp.count = test.macroCount;
    test.macroId.copy(symbol->structapp.id, sizeof symbol->structapp.id - 1);
  }
  const std::vector<zint_seg> segs = ZintSegments(test);
  const int status = ZBarcode_Encode_Segs(symbol.get(), segs.data(), static_cast<int>(segs.size()));
  if (status >= ZINT_ERROR) throw std::runtime_error(symbol->errtxt);
  // A designator of zint's own choosing would not be the case's.
  if (status == ZINT_WARN_USES_ECI) throw std::logic_error(symbol->errtxt);
  testing::ModuleRows rows;
  rows.rows = symbol->rows;
  rows.width = symbol->width;
  rows.modules.resize(static_cast<std::size_t>(rows.rows * rows.width));
  for (int r = 0; r < rows.rows; ++r) {
    for (int m = 0; m < rows.width; ++m) {
      rows.modules[static_cast<std::size_t>(r * rows.width + m)] =
          static_cast<std::uint8_t>((symbol->encoded_data[r][m >> 3] >> (m & 7)) & 1);
    }
  }
  return rows;
}

std::vector<std::int32_t> Codewords(const Case& test) {
  testing::EncodeRequest request;
  for (const Segment& segment : test.segments) {
    request.segments.push_back({test.unicodeInput ? segment.utf8 : segment.bytes, segment.eci});
  }
  request.rawBytes = !test.unicodeInput;
  request.securityLevel = test.level;
  request.columns = test.columns;
  request.structIndex = test.macroIndex;
  request.structCount = test.macroCount;
  request.structId = test.macroId;
  return testing::EncodeCodewords(request).codewords;
}

std::string Describe(const Case& test, const std::vector<std::int32_t>& codewords) {
  std::ostringstream out;
  out << (test.unicodeInput ? "UTF-8 input" : "byte input") << ", level " << test.level
      << ", columns " << test.columns;
  if (test.macroCount > 0) {
    out << ", Macro " << test.macroIndex << " of " << test.macroCount << " id '" << test.macroId
        << "'";
  }
  for (const Segment& segment : test.segments)
    out << "\n  ECI " << segment.eci << ": " << Hex(segment.bytes);
  out << "\n  codewords:";
  for (const std::int32_t codeword : codewords) out << ' ' << codeword;
  return out.str();
}

// Where the encoder put its ECIs and which modes, latches and shifts it used, to show that the
// run covers them all. The text sub-mode is followed only as far as its latches and shifts.
struct Coverage {
  std::set<std::string> seen;
  std::int32_t leftOut = 0;

  // True for the one case left out of the comparison (see PunctuationPadBeforeEci below).
  bool Add(const std::vector<std::int32_t>& codewords, std::int32_t level, bool macro) {
    seen.insert("level " + std::to_string(level));
    if (macro) seen.insert("Macro control block");
    std::int32_t mode = 900;
    TextState text;
    bool shifted = false;
    bool punctuation29 = false;  // the last text value was 29 in latched Punctuation
    bool padBeforeEci = false;
    const auto length = static_cast<std::size_t>(codewords.at(0));
    for (std::size_t i = 1; i < length; ++i) {
      const std::int32_t v = codewords[i];
      if (v == 900 || v == 901 || v == 902 || v == 924) {
        mode = v;
        text = TextState{};
        seen.insert("latch " + std::to_string(v));
      } else if (v == 913) {
        seen.insert("byte shift 913");
        text.DropPendingShift();
        shifted = true;
        ++i;
        continue;
      } else if (v == 927 || v == 926 || v == 925) {
        if (shifted) seen.insert("ECI after a byte shift");
        text.DropPendingShift();
        const std::size_t after = i + (v == 926 ? 3 : 2);
        const bool same = after < length && codewords[after] < 900;
        seen.insert(i == 1 ? std::string("ECI at the start")
                           : "ECI in a " + std::to_string(mode) + " run that " +
                                 (same ? "goes on" : "ends"));
        if (mode == 900 && same && text.subMode != 'A') seen.insert("ECI in text beyond Alpha");
        padBeforeEci = padBeforeEci || (mode == 900 && same && punctuation29);
        i = after - 1;
        shifted = punctuation29 = false;
        continue;
      } else if (v == 928) {
        break;
      } else if (mode == 900) {
        TextValue(text, v / 30);
        punctuation29 = text.subMode == 'P' && text.shiftedFrom == 0 && v % 30 == 29;
        TextValue(text, v % 30);
        shifted = false;
        continue;
      }
      shifted = false;
      punctuation29 = false;
    }
    return padBeforeEci;
  }

  struct TextState {
    char subMode = 'A';    // Alpha, Lower, Mixed, Punctuation
    char shiftedFrom = 0;  // the sub-mode to go back to after one shifted value
    // A shift left pending where the text is cut, as the pad value 29 is, shifts nothing.
    void DropPendingShift() {
      if (shiftedFrom != 0) subMode = shiftedFrom;
      shiftedFrom = 0;
    }
  };

  void TextValue(TextState& text, std::int32_t x) {
    char& subMode = text.subMode;
    if (text.shiftedFrom != 0) {
      subMode = subMode == 'P' && x == 29 ? 'A' : text.shiftedFrom;
      text.shiftedFrom = 0;
      return;
    }
    const auto to = [this, &text](char target, bool shift, const char* name) {
      seen.insert(std::string("text ") + name);
      if (shift) text.shiftedFrom = text.subMode;
      text.subMode = target;
    };
    switch (subMode) {
      case 'A':
        if (x == 27) to('L', false, "latch Lower");
        if (x == 28) to('M', false, "latch Mixed");
        if (x == 29) to('P', true, "shift Punctuation");
        break;
      case 'L':
        if (x == 27) to('A', true, "shift Alpha");
        if (x == 28) to('M', false, "latch Mixed");
        if (x == 29) to('P', true, "shift Punctuation");
        break;
      case 'M':
        if (x == 25) to('P', false, "latch Punctuation");
        if (x == 27) to('L', false, "latch Lower");
        if (x == 28) to('A', false, "latch Alpha");
        if (x == 29) to('P', true, "shift Punctuation");
        break;
      default:
        if (x == 29) to('A', false, "latch Alpha");
        break;
    }
  }
};

void RunSlice(std::uint64_t seed, std::int32_t symbols, Coverage& coverage) {
  Generator generator(seed);
  for (std::int32_t n = 0; n < symbols; ++n) {
    Case test = generator.Next();
    testing::ModuleRows rows;
    try {
      rows = Encode(test);
    } catch (const std::runtime_error&) {
      test.columns = 0;  // too many rows for the columns asked: let the encoder choose
      rows = Encode(test);
    }
    const Picture raster = testing::DrawSymbol(rows, {2, 6, 20});
    const std::vector<ReadResult> results =
        ReadBarcodes(PictureView{raster.pixels.data(), raster.width, raster.height, raster.stride,
                                 PixelFormat::kBgrBottomUp});
    const std::vector<std::int32_t> codewords = Codewords(test);
    const bool padBeforeEci = coverage.Add(codewords, test.level, test.macroCount > 0);
    std::string bytes;
    std::optional<std::string> text = std::string();
    std::vector<EciDesignator> ecis;
    for (const Segment& segment : test.segments) {
      if (segment.eci != 0) ecis.push_back(EciDesignator{segment.eci, bytes.size()});
      bytes += segment.bytes;
      if (segment.eci == kBinary) text.reset();
      if (text) *text += segment.utf8;
    }
    const std::string where = "symbol " + std::to_string(n) + " of seed " + std::to_string(seed) +
                              ": " + Describe(test, codewords);
    ASSERT_EQ(results.size(), 1u) << where;
    const ReadResult& result = results[0];
    ASSERT_EQ(result.status, ReadStatus::kRead) << where;
    // PunctuationPadBeforeEci: zint 2.11 pads a text run that ends latched in Punctuation before
    // an ECI with the value 29 and goes on after the ECI as if still in Punctuation. As the
    // codewords stand that 29 latches Alpha (as later zint versions mean it), and the reader keeps
    // to that; such a symbol is left out when it differs.
    const std::string payload(result.payload.begin(), result.payload.end());
    if (padBeforeEci && (payload != bytes || result.text != text || result.ecis != ecis)) {
      ++coverage.leftOut;
      continue;
    }
    EXPECT_EQ(Hex(payload), Hex(bytes)) << where;
    EXPECT_EQ(result.text, text) << where;
    EXPECT_EQ(result.ecis, ecis) << where;
    EXPECT_EQ(result.ecLevel, test.level) << where;
    EXPECT_EQ(result.macro.has_value(), test.macroCount > 0) << where;
    if (result.macro && test.macroCount > 0) {
      std::vector<std::int32_t> fileId;
      for (std::size_t k = 0; k + 3 <= test.macroId.size(); k += 3) {
        fileId.push_back(std::stoi(test.macroId.substr(k, 3)));
      }
      EXPECT_EQ(result.macro->segmentIndex, test.macroIndex - 1) << where;
      EXPECT_EQ(result.macro->segmentCount, test.macroCount) << where;
      EXPECT_EQ(result.macro->lastSegment, test.macroIndex == test.macroCount) << where;
      EXPECT_EQ(result.macro->fileId, fileId) << where;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Four slices, so that the test runner can take them side by side. zint 2.11 latches byte
// compaction again after every ECI that starts a segment, so an ECI between the groups of one
// byte run never comes from it: the hand-made sequences of tests/decoder hold those.
class ZintDifferential : public ::testing::TestWithParam<int> {};

TEST_P(ZintDifferential, ReadsBackExactlyWhatTheEncoderWrote) {
  const auto seed = static_cast<std::uint64_t>(EnvOr("KELVARO_DIFF_SEED", 20261219)) * 4 +
                    static_cast<std::uint64_t>(GetParam());
  const std::int32_t symbols = EnvOr("KELVARO_DIFF_SYMBOLS", 2000) / 4;
  Coverage coverage;
  RunSlice(seed, symbols, coverage);
  std::printf("seed %llu: %d symbols, %d left out as PunctuationPadBeforeEci\n",
              static_cast<unsigned long long>(seed), symbols, coverage.leftOut);
  if (HasFailure()) return;
  std::ostringstream seen;
  for (const std::string& kind : coverage.seen) seen << "\n  " << kind;
  for (const char* kind : {"latch 900",
                           "latch 901",
                           "latch 902",
                           "latch 924",
                           "byte shift 913",
                           "Macro control block",
                           "text latch Lower",
                           "text shift Alpha",
                           "text latch Mixed",
                           "text latch Punctuation",
                           "text shift Punctuation",
                           "text latch Alpha",
                           "ECI at the start",
                           "ECI in a 900 run that goes on",
                           "ECI in text beyond Alpha",
                           "ECI in a 900 run that ends",
                           "ECI after a byte shift",
                           "ECI in a 901 run that ends",
                           "ECI in a 924 run that ends",
                           "ECI in a 902 run that ends"}) {
    EXPECT_TRUE(coverage.seen.contains(kind)) << kind << " never occurred; seen:" << seen.str();
  }
  for (std::int32_t level = 0; level <= 8; ++level) {
    EXPECT_TRUE(coverage.seen.contains("level " + std::to_string(level))) << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, ZintDifferential, ::testing::Range(0, 4));

// The terminal tool prints the same text: --text and --json for a symbol in each set.
TEST(ZintDifferentialCli, TextOfEverySet) {
  const std::filesystem::path dir = testing::ProcessTempPath("sets");
  std::filesystem::create_directories(dir);
  Generator generator(20261219);
  for (const std::int32_t eci : kEcis) {
    Case test;
    test.segments = {generator.Sample(eci)};
    test.level = 2;
    const std::string picture = (dir / ("eci" + std::to_string(eci) + ".gif")).string();
    ASSERT_TRUE(testing::WriteGif(testing::DrawSymbol(Encode(test), {2, 6, 20}), picture));
    const std::string cli = std::string(KELVARO_CLI);
    const testing::CliRun text = testing::RunCommand(cli + " --text " + picture);
    const testing::CliRun json = testing::RunCommand(cli + " --json " + picture);
    const std::string where = "ECI " + std::to_string(eci) + ": " + Hex(test.segments[0].bytes);
    if (eci == kBinary) {
      EXPECT_NE(text.status, 0) << where;
      EXPECT_EQ(text.out, "") << where;
      EXPECT_NE(text.err.find("not text in a known character set"), std::string::npos) << where;
      EXPECT_EQ(testing::Jq(json.out, ".symbols[0].text"), "null\n") << where;
      continue;
    }
    EXPECT_EQ(text.status, 0) << where << text.err;
    EXPECT_EQ(text.out, test.segments[0].utf8 + "\n") << where;
    EXPECT_EQ(testing::Jq(json.out, ".symbols[0].text"), test.segments[0].utf8 + "\n") << where;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelvaro
