#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::league {

// A car's name is repeated in every key of its car on every viewer's page and in the relay's log, so the
// league takes only short, printable ones.
inline constexpr std::size_t kMaxCarNameBytes = 64;

// Whether `name` may name a car: one topic level, UTF-8 without control characters, at most
// kMaxCarNameBytes bytes.
bool IsCarName(std::string_view name);

}  // namespace velmora::league
