// The data elements of a card, by version: each id's readable name, its type and whether it is
// personal, and the elements a version requires.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvaro::documents {

enum class ElementType : std::uint8_t {
  kText,
  kDate,
  kSex,
  kHeight,
  kEyeColour,
  kWeightRange,
  kPounds,
};

struct ElementInfo {
  std::string_view id;
  std::string_view name;
  ElementType type = ElementType::kText;
  bool personal = false;
};

// The element's description in `version`, or nothing for an id that version does not define
// (a jurisdiction's own, or one unknown).
const ElementInfo* FindElement(std::int32_t version, std::string_view id);

// The ids a version requires in a DL subfile; an ID subfile needs them without `dlOnly`.
struct MandatoryElement {
  std::string_view id;
  bool dlOnly = false;
};
std::span<const MandatoryElement> MandatoryElements(std::int32_t version);

}  // namespace kelvaro::documents
