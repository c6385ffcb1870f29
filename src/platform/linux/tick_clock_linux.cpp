/*
 * Reports the steady clock's count in milliseconds, kept to its low 32 bits, so it wraps about
 * every 49.7 days.
 */
#include <chrono>

#include "platform/tick_clock.h"

namespace velmora::platform {

std::uint32_t SystemTickClock::Now() const {
  const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

}  // namespace velmora::platform
