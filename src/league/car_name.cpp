#include "league/car_name.h"

#include "league/broker_url.h"
#include "platform/utf8_text.h"

namespace velmora::league {

bool IsCarName(std::string_view name) {
  return name.size() <= kMaxCarNameBytes && IsTopicLevel(name) && platform::IsUtf8(name) &&
         !platform::HasControlCharacter(name);
}

}  // namespace velmora::league
