#pragma once

#include <cstdint>
#include <string>

namespace velmora::text {

// A colour as six lower-case hexadecimal digits, red, green, blue ("1e90ff"), as HTML and the page take it
// after a "#".
std::string HexColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace velmora::text
