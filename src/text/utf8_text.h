#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::text {

// The length of the UTF-8 sequence that starts `text` (1 to 4), or 0 when it does not start one: a
// sequence longer than it needs, a surrogate or a code point past U+10FFFF starts none.
std::size_t Utf8SequenceLength(std::string_view text);

bool IsUtf8(std::string_view text);

// Whether `text` holds a control character: C0, DEL or C1 (U+0080 to U+009F, as UTF-8 or as one byte).
bool HasControlCharacter(std::string_view text);

// Text from a file or a peer as a terminal or a log may show it: control characters and bytes that are
// not UTF-8 become "\xNN" (C1 characters "\u00NN"), so that no escape sequence reaches the terminal and
// one line stays one line. Everything else is left as it is.
std::string EscapedControls(std::string_view text);

}  // namespace velmora::text
