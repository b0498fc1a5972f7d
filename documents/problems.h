// Noting a failed check on a document being read.
#pragma once

#include <string>

#include "kelvaro/document.h"

namespace kelvaro::documents {

inline void AddProblem(Document& document, DocumentCheck check, DocumentProblemKind kind,
                       std::string id = {}, std::int32_t leg = 0) {
  document.problems.push_back(DocumentProblem{check, kind, std::move(id), leg});
}

// `text` without the spaces that pad a fixed-width item.
inline std::string WithoutPadding(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

}  // namespace kelvaro::documents
