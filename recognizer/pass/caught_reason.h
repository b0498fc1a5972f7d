// The reason of an exception that a guard turns into one failed attempt, kept so that the
// failure can be told from a refusal.
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

inline constexpr std::string_view kUnknownException = "unknown exception";

// Only inside a handler: the what() of the exception being handled when it is a std::exception,
// else kUnknownException; empty when no memory is left to keep it in.
std::string CaughtReason() noexcept;

}  // namespace kelvaro
