#pragma once

#include <chrono>
#include <stop_token>

namespace velmora::platform {

// The monotonic clock of the parts whose timing is behaviour (a publisher's full states, the relay's
// polls, a throttle): passed in, so that their cadences are tested by advancing a clock by hand rather
// than by waiting.
class SteadyClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~SteadyClock() = default;
  virtual time_point Now() const = 0;
  // Returns once Now() has reached `until`, true; or false as soon as `stop` is requested.
  virtual bool SleepUntil(std::stop_token stop, time_point until) const = 0;
};

// std::chrono::steady_clock, for every program.
const SteadyClock& SystemSteadyClock();

}  // namespace velmora::platform
