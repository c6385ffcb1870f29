#include "text/number_text.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace velmora::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every value a record, a file or a hostile server may hold becomes a JSON number that fits, or null.
TEST(NumberTextTest, JsonNumbersAreShortestOrFixedAndNullWhereNoneFits) {
  struct Case {
    double value;
    const char* shortest;
    const char* fixed1;
    const char* fixed3;
  };
  const Case cases[] = {
      {89.5, "89.5", "89.5", "89.500"},
      {0.1, "0.1", "0.1", "0.100"},
      {-273.15, "-273.15", "-273.1", "-273.150"},
      {1e62, "1e+62", "null", "null"},  // 63 digits and a decimal do not fit
      {1e20, "1e+20", "100000000000000000000.0", "100000000000000000000.000"},
      {-1e300, "-1e+300", "null", "null"},
      {kInf, "null", "null", "null"},
      {-kInf, "null", "null", "null"},
      {kNaN, "null", "null", "null"},
      {-kNaN, "null", "null", "null"},
      {-0.0, "-0", "0.0", "0.000"},
      {-0.0004, "-4e-04", "0.0", "0.000"},
      {-0.0005, "-5e-04", "0.0", "-0.001"},
      {5e-324, "5e-324", "0.0", "0.000"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "null", "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonNumber(c.value), c.shortest) << c.value;
    EXPECT_EQ(JsonFixed(c.value, 1), c.fixed1) << c.value;
    EXPECT_EQ(JsonFixed(c.value, 3), c.fixed3) << c.value;
  }
}

// A float is written as the float it is, not as the double it widens to.
TEST(NumberTextTest, FloatsAreTheirOwnShortest) {
  EXPECT_EQ(JsonNumber(0.1F), "0.1");
  EXPECT_EQ(JsonNumber(static_cast<double>(0.1F)), "0.10000000149011612");
  EXPECT_EQ(JsonNumber(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(ShortestText(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Outside JSON the text forms keep infinities and NaN, and give none only where the text does not fit.
TEST(NumberTextTest, TextFormsGiveNoneOnlyWhereTheyDoNotFit) {
  EXPECT_EQ(ShortestText(-kInf), "-inf");
  EXPECT_EQ(PrecisionText(1e62, std::chars_format::general, 15), "1e+62");
  EXPECT_EQ(PrecisionText(-1e-7, std::chars_format::general, 3), "-1e-07");
  EXPECT_EQ(PrecisionText(1e62, std::chars_format::fixed, 1), std::nullopt);
  EXPECT_EQ(PrecisionText(1.0, std::chars_format::fixed, 70), std::nullopt);
  EXPECT_EQ(PrecisionText(1.0, std::chars_format::fixed, 61)->size(), kMaxNumberChars - 1);
}

}  // namespace
}  // namespace velmora::text
