/*
 * Formats numbers with std::to_chars into a stack buffer of kMaxNumberChars characters. A result
 * that does not fit becomes nullopt instead of partial text. The precision form also strips the
 * minus sign from finite results that contain no non-zero digit. The JSON forms map non-finite
 * values, and any value that gives no text, to null.
 */
#include "text/number_text.h"

#include <algorithm>
#include <cmath>

namespace velmora::text {
namespace {

template <typename... Format>
std::optional<std::string> Checked(Format... format) {
  char text[kMaxNumberChars];
  // to_chars reports errc::value_too_large when the buffer is too short, and end is then not
  // usable, so the string is built only on success.
  const auto [end, error] = std::to_chars(text, text + sizeof text, format...);
  if (error != std::errc{}) {
    return std::nullopt;
  }
  return std::string(text, end);
}

// "-0.00" and "-0e+00" say nothing a plain zero does not, and read as a sign where there is none.
void DropSignOfZero(std::string& text) {
  // A minus sign with no digit 1 to 9 anywhere means the value rounded to zero: -0.001 with two
  // fixed decimals gives "-0.00", which becomes "0.00".
  if (text.starts_with('-') &&
      std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; })) {
    text.erase(0, 1);
  }
}

}  // namespace

std::optional<std::string> ShortestText(double value) {
  return Checked(value);
}

std::optional<std::string> ShortestText(float value) {
  return Checked(value);
}

std::optional<std::string> PrecisionText(double value, std::chars_format format, int precision) {
  auto text = Checked(value, format, precision);
  // Finite values only: "-inf" has no digit 1 to 9 either, and it must keep its sign.
  if (text && std::isfinite(value)) {
    DropSignOfZero(*text);
  }
  return text;
}

std::string JsonNumber(double value) {
  // Non-finite values are screened out first, because ShortestText would give "inf" or "nan",
  // which JSON cannot parse.
  return std::isfinite(value) ? ShortestText(value).value_or("null") : "null";
}

std::string JsonNumber(float value) {
  return std::isfinite(value) ? ShortestText(value).value_or("null") : "null";
}

std::string JsonFixed(double value, int decimals) {
  return std::isfinite(value) ? PrecisionText(value, std::chars_format::fixed, decimals).value_or("null")
                              : "null";
}

}  // namespace velmora::text
