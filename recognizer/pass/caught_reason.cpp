// The handled exception's own text, without letting a second failure out of the handler.
#include "recognizer/pass/caught_reason.h"

#include <exception>

namespace kelvaro {

std::string CaughtReason() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      return std::string(kUnknownException);
    }
  } catch (...) {
    return {};
  }
}

}  // namespace kelvaro
