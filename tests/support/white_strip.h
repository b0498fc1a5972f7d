// Long white PNG strips, one bit a pixel and compressed as deflate allows, written at test time:
// a few kilobytes that declare tens of millions of pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro::testing {

std::vector<std::uint8_t> WhiteStripPng(std::uint32_t width, std::uint32_t height);

}  // namespace kelvaro::testing
