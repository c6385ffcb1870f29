/*
 * Validates UTF-8 one sequence at a time and uses that check to find and escape control
 * characters. Utf8SequenceLength is the only decoder. IsUtf8, HasControlCharacter and
 * EscapedControls all step through the text by its result, and they treat 0 as one bad byte to
 * reject, report or skip. The characters looked for are C0 controls, DEL and C1 controls. C1
 * counts both as its two-byte UTF-8 form and as a lone byte 0x80 to 0x9F.
 */
#include "text/utf8_text.h"

#include <array>

namespace velmora::text {
namespace {

bool IsC0OrDel(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// A C1 control as UTF-8: U+0080 to U+009F are C2 80 to C2 9F.
bool IsC1(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

void AppendHex(std::string& out, const char* lead, unsigned char byte) {
  constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += lead;
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // The second byte's range keeps the sequence the shortest one, below U+110000 and off the surrogates.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // ASCII is always a complete one-byte sequence and needs no range checks.
  if (lead < 0x80) {
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only encode code points below U+0080, which is
  // an overlong form.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 needs a second byte of at least A0 to rule out overlong three-byte forms. ED allows at
    // most 9F, which keeps out the surrogates U+D800 to U+DFFF.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 needs at least 90, because anything lower fits in three bytes. F4 allows at most 8F,
    // which keeps the code point below U+110000. Lead bytes F5 and up fall to the else branch.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, just like a bad continuation
  // byte.
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      return false;
    }
    text.remove_prefix(length);
  }
  return true;
}

bool HasControlCharacter(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    // An invalid byte counts as a control when it is at most 0x9F; since ASCII is always valid,
    // this catches lone C1 bytes 0x80 to 0x9F. When length is 0, substr gives an empty view, which
    // IsC1 rejects.
    if ((length == 1 && IsC0OrDel(lead)) || (length == 0 && lead <= 0x9F) || IsC1(text.substr(0, length))) {
      return true;
    }
    // An invalid byte advances by one, so a valid sequence right after it is still read as a
    // whole.
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return false;
}

std::string EscapedControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 0 || (length == 1 && IsC0OrDel(lead))) {
      // ESC becomes \x1b, and a lone 0xFF, which starts no sequence, becomes \xff.
      AppendHex(out, "\\x", lead);
      text.remove_prefix(1);
    } else if (IsC1(text.substr(0, length))) {
      AppendHex(out, "\\u00", static_cast<unsigned char>(text[1]));
      text.remove_prefix(length);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace velmora::text
