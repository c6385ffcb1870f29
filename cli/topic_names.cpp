#include "topic_names.h"

#include <cstdint>
#include <optional>

namespace velmora::cli {
namespace {

// The code point that starts `text`, taking its bytes off; nullopt for bytes that are not UTF-8 (a
// stray continuation byte, a sequence cut short or too long, a surrogate, beyond U+10FFFF).
std::optional<char32_t> TakeCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
  if (length == 0 || text.size() < length) {
    return std::nullopt;
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t kFewest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kFewest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  text.remove_prefix(length);
  return code;
}

bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace

std::string CarNameProblem(std::string_view name) {
  if (name.empty()) {
    return "is empty";
  }
  if (name.size() > kMaxCarNameBytes) {
    return "is longer than " + std::to_string(kMaxCarNameBytes) + " bytes";
  }
  for (std::string_view rest = name; !rest.empty();) {
    const auto code = TakeCodePoint(rest);
    if (!code) {
      return "is not valid UTF-8";
    }
    if (IsControl(*code)) {
      return "holds a control character";
    }
    if (*code == '/' || *code == '+' || *code == '#') {
      return "holds '/', '+' or '#'";
    }
  }
  return {};
}

std::string TopicPrefixProblem(std::string_view prefix) {
  if (prefix.starts_with('$')) {
    return "starts with '$', which brokers keep for their own topics";
  }
  for (;;) {
    const auto slash = prefix.find('/');
    if (std::string problem = CarNameProblem(prefix.substr(0, slash)); !problem.empty()) {
      return "has a level that " + problem;
    }
    if (slash == std::string_view::npos) {
      return {};
    }
    prefix.remove_prefix(slash + 1);
  }
}

}  // namespace velmora::cli
