#pragma once

#include <string>
#include <string_view>

namespace velmora::cli {

// The longest car name, in bytes: the name is repeated in every topic and key of its car.
inline constexpr std::size_t kMaxCarNameBytes = 64;

// What is wrong with a car's name as one topic level (empty when nothing is): it is valid UTF-8 of
// 1 to 64 bytes, without '/', '+', '#' or a control character (C0, DEL or C1).
std::string CarNameProblem(std::string_view name);

// What is wrong with a topic prefix (empty when nothing is): levels as car names, joined by '/', the
// first not starting with '$', which brokers keep for their own topics.
std::string TopicPrefixProblem(std::string_view prefix);

}  // namespace velmora::cli
