// One iconv converter a call, opened on the set's name in the C library and closed on every path.
#include "decoder/character_set_multibyte.h"

#include <iconv.h>

#include <memory>

namespace kelvaro {

namespace {

struct MultiByteSet {
  std::int32_t designator;
  const char* iconvName;
  // The legacy sets have no single bytes in 0x80..0x9F nor private-use characters; the C library
  // lets a few such bytes through as controls or private-use points, which would be no text.
  bool legacy;
};

constexpr MultiByteSet kSets[] = {
    {20, "SHIFT_JIS", true}, {25, "UTF-16BE", false}, {28, "BIG5", true},
    {29, "EUC-CN", true},    {30, "EUC-KR", true},    {31, "GBK", true},
    {32, "GB18030", false},  {33, "UTF-16LE", false}, {34, "UTF-32BE", false},
    {35, "UTF-32LE", false},
};

const MultiByteSet* SetFor(std::int32_t designator) {
  for (const MultiByteSet& set : kSets) {
    if (set.designator == designator) return &set;
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};

// The code points of well-formed UTF-8 (as iconv writes it) that a legacy set never yields.
bool HasForeignPoint(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<std::uint8_t>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;  // U+0080..U+009F
    }
    // U+E000..U+F8FF: EE xx xx and EF 80..A3 xx.
    if (lead == 0xEE) return true;
    if (lead == 0xEF && i + 1 < utf8.size() && static_cast<std::uint8_t>(utf8[i + 1]) <= 0xA3) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsMultiByteSet(std::int32_t designator) {
  return SetFor(designator) != nullptr;
}

std::optional<std::string> MultiByteAsUtf8(std::span<const std::uint8_t> bytes,
                                           std::int32_t designator) {
  const MultiByteSet* set = SetFor(designator);
  if (set == nullptr) return std::nullopt;
  if (bytes.empty()) return std::string();
  const iconv_t opened = iconv_open("UTF-8", set->iconvName);
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, ConverterCloser> converter(opened);

  // Four bytes of UTF-8 for every input byte is more than any of these sets needs.
  std::string out(bytes.size() * 4 + 4, '\0');
  // iconv takes its input through a non-const pointer but does not write to it.
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  if (iconv(opened, &in, &inLeft, &next, &outLeft) == static_cast<std::size_t>(-1)) {
    return std::nullopt;  // EILSEQ, a sequence cut at the end (EINVAL), or no room (E2BIG)
  }
  if (inLeft != 0 ||
      iconv(opened, nullptr, nullptr, &next, &outLeft) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  if (set->legacy && HasForeignPoint(out)) return std::nullopt;
  return out;
}

}  // namespace kelvaro
