#include "text/json_string.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmora::text {
namespace {

TEST(JsonStringTest, AnyBytesBecomeAValidJsonString) {
  struct Case {
    std::string bytes;
    const char* json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"4", R"("4")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"tab\tend\r\n", R"("tab\tend\r\n")"},
      {std::string("nul\0bell\x07", 9), R"("nul\u0000bell\u0007")"},
      {"esc\x1B[2Jdel\x7F", R"("esc\u001b[2Jdel\u007f")"},
      {"\xC2\x85next\xC2\x9B", R"("\u0085next\u009b")"},  // C1 controls, a terminal's too
      {"\xC2\xA0\xC3\xA9t\xC3\xA9", "\"\xC2\xA0\xC3\xA9t\xC3\xA9\""},
      {"\xF0\x9F\x8F\x81", "\"\xF0\x9F\x8F\x81\""},
      {"a\xFF"
       "b",
       R"("a\uFFFDb")"},
      {"\xC3", R"("\uFFFD")"},                                // cut short
      {"\xC0\xAF", R"("\uFFFD\uFFFD")"},                      // overlong
      {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},            // a surrogate
      {"\xF4\x90\x80\x80", R"("\uFFFD\uFFFD\uFFFD\uFFFD")"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    const std::string json = JsonString(c.bytes);
    EXPECT_EQ(json, c.json) << c.bytes;
    // Checks the result with a separate JSON parser, not only against the expected text.
    EXPECT_TRUE(nlohmann::json::accept(json)) << c.bytes;
  }
}

// Escaping hides nothing: valid text reads back exactly as it was.
TEST(JsonStringTest, ValidTextReadsBackUnchanged) {
  std::string every_character;
  // All 128 ASCII values, control characters and 0x7F included.
  for (int c = 0; c < 0x80; ++c) {
    every_character += static_cast<char>(c);
  }
  every_character += "\xC2\x80\xC2\x9F\xC2\xA0\xE2\x80\xA8\xEF\xBF\xBF\xF4\x8F\xBF\xBF";
  // Writing after "[1," checks that appending keeps the text already there, and parsed[1] is the
  // appended string.
  std::string appended = "[1,";
  AppendJsonString(appended, every_character);
  appended += "]";
  const auto parsed = nlohmann::json::parse(appended);
  EXPECT_EQ(parsed[1].get<std::string>(), every_character);
  EXPECT_EQ(nlohmann::json::parse(JsonString(every_character)).get<std::string>(), every_character);
}

}  // namespace
}  // namespace velmora::text
