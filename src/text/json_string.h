#pragma once

#include <string>
#include <string_view>

namespace velmora::text {

// A JSON string, quotes included, of any bytes, so that every message parses whatever a simulator, a
// server, a publisher or a file held: a byte that is not part of valid UTF-8 becomes U+FFFD, and control
// characters (C0, DEL and C1) are escaped, so that none reaches a terminal or a page raw.
std::string JsonString(std::string_view text);
void AppendJsonString(std::string& json, std::string_view text);

}  // namespace velmora::text
