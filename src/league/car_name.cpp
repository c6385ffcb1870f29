/*
 * Checks a car name: byte length, one topic level, valid UTF-8, no control characters.
 */
#include "league/car_name.h"

#include "league/broker_url.h"
#include "text/utf8_text.h"

namespace velmora::league {

bool IsCarName(std::string_view name) {
  return name.size() <= kMaxCarNameBytes && IsTopicLevel(name) && text::IsUtf8(name) &&
         !text::HasControlCharacter(name);
}

}  // namespace velmora::league
