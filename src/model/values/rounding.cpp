/*
 * Turns doubles into whole numbers and dashboard texts. Every conversion to int64 first passes
 * FitsInt64, and a value that does not fit becomes an empty optional instead of a cast.
 * RoundToDecimals and PatternNumberText scale by a power of ten from a seven-entry table, so
 * `decimals` must lie in 0..6, or at() throws std::out_of_range.
 */
#include "values/rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "text/number_text.h"

namespace velmora {
namespace {

// 2^63 as a double: every whole double from -2^63 up to below 2^63 converts to int64 exactly.
constexpr double kInt64Limit = 9223372036854775808.0;

// Rejects NaN and infinities as well as magnitudes of 2^63 and up, since casting those to int64 is
// undefined.
bool FitsInt64(double value) {
  return std::isfinite(value) && value >= -kInt64Limit && value < kInt64Limit;
}

}  // namespace

std::optional<std::int64_t> RoundHalfEven(double value) {
  if (!FitsInt64(value)) {
    return std::nullopt;
  }
  double whole = std::floor(value);
  const double fraction = value - whole;
  // Worked through: 2.5 gives whole 2, fraction 0.5 and an even whole, so the result is 2; 3.5
  // becomes 4; -2.5 floors to -3, and fmod(-3, 2) is -1, so the result is -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
    whole += 1.0;
  }
  // The cast below needs the range, so the result is checked again after the increment, not just
  // the input.
  if (!FitsInt64(whole)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(whole);
}

std::optional<std::int64_t> TruncateTowardZero(double value) {
  if (!FitsInt64(value)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(std::trunc(value));
}

// Saturates rather than wraps: 5000000000 becomes 2147483647.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string WholeNumberText(std::int64_t value) {
  return std::to_string(value);
}

std::string GeneralNumberText(double value) {
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "INF" : "-INF";
  }
  if (value == 0.0) {
    return "0";  // also for -0.0, which a rounded tiny negative becomes
  }
  // to_chars, unlike printf, never asks the C locale, so a comma never stands in for the point.
  std::string text = text::PrecisionText(value, std::chars_format::general, 15).value_or("");
  std::replace(text.begin(), text.end(), 'e', 'E');
  // "%G" writes exponents as "E-05"; the dashboard's general form drops the sign of positive exponents
  // and the leading zeros.
  const auto e = text.find('E');
  if (e == std::string::npos) {
    return text;
  }
  std::string mantissa = text.substr(0, e);
  std::string_view exponent(text);
  exponent.remove_prefix(e + 1);
  std::string sign;
  // Trace: 1e-5 formats as "1E-05", the sign is kept and the zero dropped, giving "1E-5"; 1.5e20
  // gives "1.5E+20" and becomes "1.5E20".
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
    if (exponent.front() == '-') {
      sign = "-";
    }
    exponent.remove_prefix(1);
  }
  // Keeps at least one digit, so an exponent made only of zeros is not emptied.
  while (exponent.size() > 1 && exponent.front() == '0') {
    exponent.remove_prefix(1);
  }
  return mantissa + "E" + sign + std::string(exponent);
}

namespace {

constexpr std::array<double, 7> kPowersOfTen = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};

}  // namespace

std::optional<double> RoundToDecimals(double value, int decimals) {
  const double scale = kPowersOfTen.at(static_cast<std::size_t>(decimals));
  const auto whole = RoundHalfEven(value * scale);
  if (!whole) {
    return std::nullopt;
  }
  return static_cast<double>(*whole) / scale;
}

std::optional<std::string> PatternNumberText(double value, int integer_digits, int decimals) {
  const double scale = kPowersOfTen.at(static_cast<std::size_t>(decimals));
  // This rounds halves away from zero, unlike RoundToDecimals, which rounds them to even.
  const double scaled = std::round(value * scale);  // halves away from zero
  if (!FitsInt64(scaled)) {
    return std::nullopt;
  }
  const auto units = static_cast<std::int64_t>(scaled);
  const std::uint64_t magnitude =
      units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  const auto divisor = static_cast<std::uint64_t>(scale);
  std::string whole = std::to_string(magnitude / divisor);
  if (whole.size() < static_cast<std::size_t>(integer_digits)) {
    whole.insert(0, static_cast<std::size_t>(integer_digits) - whole.size(), '0');
  }
  // A tiny negative such as -0.0004 with 3 decimals rounds to 0 units and so gets no "-".
  std::string text = (units < 0 ? "-" : "") + whole;
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % divisor);
    // Zero-pads the remainder: 0.05 with 3 decimals leaves 50, which becomes "050". Example:
    // -3.14159 with 2 integer digits and 3 decimals gives -3142 units, then "03" and "142", so the
    // result is "-03.142".
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += '.';
    text += fraction;
  }
  return text;
}

}  // namespace velmora
