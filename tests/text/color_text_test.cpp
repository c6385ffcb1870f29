/*
 * Checks that HexColor writes red, green and blue as two zero-padded lower-case hex digits each,
 * so 1 becomes "01" in "0120a0".
 */
#include "text/color_text.h"

#include <gtest/gtest.h>

namespace velmora::text {
namespace {

TEST(ColorTextTest, SixLowerCaseDigitsRedGreenBlue) {
  struct Case {
    std::uint8_t red, green, blue;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, "000000"},
      {255, 255, 255, "ffffff"},
      {0x1e, 0x90, 0xff, "1e90ff"},
      {1, 0x20, 0xa0, "0120a0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexColor(c.red, c.green, c.blue), c.text);
  }
}

}  // namespace
}  // namespace velmora::text
