/*
 * Checks car names and topic prefixes and returns a short problem text, empty when the text is
 * acceptable. A prefix is split at each '/', and each level is checked as a car name.
 */
#include "topic_names.h"

#include "text/utf8_text.h"

namespace velmora::cli {

std::string CarNameProblem(std::string_view name) {
  if (name.empty()) {
    return "is empty";
  }
  if (name.size() > kMaxCarNameBytes) {
    return "is longer than " + std::to_string(kMaxCarNameBytes) + " bytes";
  }
  // The name is walked one UTF-8 sequence at a time, so each test sees a whole character; a
  // sequence length of 0 means the bytes are not valid UTF-8.
  for (std::string_view rest = name; !rest.empty();) {
    const std::size_t length = text::Utf8SequenceLength(rest);
    if (length == 0) {
      return "is not valid UTF-8";
    }
    const std::string_view character = rest.substr(0, length);
    if (text::HasControlCharacter(character)) {
      return "holds a control character";
    }
    if (character == "/" || character == "+" || character == "#") {
      return "holds '/', '+' or '#'";
    }
    rest.remove_prefix(length);
  }
  return {};
}

std::string TopicPrefixProblem(std::string_view prefix) {
  if (prefix.starts_with('$')) {
    return "starts with '$', which brokers keep for their own topics";
  }
  for (;;) {
    const auto slash = prefix.find('/');
    // A leading, trailing or doubled '/' gives an empty level, so "cars//a" and an empty prefix
    // are refused with "has a level that is empty".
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
