/*
 * Turns three colour channels into six lower-case hex digits, writing each byte as its high nibble
 * and then its low nibble.
 */
#include "text/color_text.h"

namespace velmora::text {

std::string HexColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(6);
  for (const std::uint8_t part : {red, green, blue}) {
    // For example, 30 is 0x1E, so 30 >> 4 picks '1' and 30 & 0xF picks 'e'.
    text += kHex[part >> 4];
    text += kHex[part & 0xF];
  }
  return text;
}

}  // namespace velmora::text
