#pragma once

#include <charconv>
#include <optional>
#include <string>

namespace velmora::text {

// Numbers as text for the wire, files and screens: to_chars's forms, independent of the C locale, and
// checked, so that a value too long for the form gives no text instead of a buffer's stale bytes. No form
// gives more than kMaxNumberChars characters; a fixed form of a huge value (1e62 with a decimal) is too
// long and gives none.
inline constexpr std::size_t kMaxNumberChars = 64;

// The shortest text that reads back as the same value ("89.5", "1e+62", "inf", "nan").
std::optional<std::string> ShortestText(double value);
std::optional<std::string> ShortestText(float value);
// `precision` digits after the point (fixed) or significant digits (general, scientific). A value that
// rounds to zero reads "0.0", not "-0.0".
std::optional<std::string> PrecisionText(double value, std::chars_format format, int precision);

// JSON numbers: JSON has no infinities or NaN, so those and whatever gives no text above are null.
std::string JsonNumber(double value);
std::string JsonNumber(float value);
std::string JsonFixed(double value, int decimals);

}  // namespace velmora::text
