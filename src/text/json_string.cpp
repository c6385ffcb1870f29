#include "text/json_string.h"

#include "text/utf8_text.h"

namespace velmora::text {
namespace {

void AppendEscaped(std::string& json, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  json += "\\u00";
  json += kHex[(code >> 4) & 0xF];
  json += kHex[code & 0xF];
}

// U+0080 to U+009F, the C1 controls: in UTF-8 a lead byte 0xC2 and a second byte below 0xA0.
bool IsC1Control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) < 0xA0;
}

}  // namespace

void AppendJsonString(std::string& json, std::string_view text) {
  json += '"';
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    // Only the one bad byte is replaced and dropped, so the byte after it gets its own chance to
    // start a valid sequence.
    if (length == 0) {
      json += "\\uFFFD";
      text.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = text.substr(0, length);
    text.remove_prefix(length);
    if (IsC1Control(sequence)) {
      AppendEscaped(json, static_cast<unsigned char>(sequence[1]));
      continue;
    }
    // A validated multi-byte sequence cannot contain a quote, a backslash or an ASCII control, so
    // it goes in unchanged.
    if (length > 1) {
      json += sequence;
      continue;
    }
    const char c = sequence.front();
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          AppendEscaped(json, static_cast<unsigned char>(c));
        } else {
          json += c;
        }
    }
  }
  json += '"';
}

std::string JsonString(std::string_view text) {
  std::string json;
  // The two extra bytes are for the quotes; escapes can still grow the string past this.
  json.reserve(text.size() + 2);
  AppendJsonString(json, text);
  return json;
}

}  // namespace velmora::text
