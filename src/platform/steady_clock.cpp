#include "platform/steady_clock.h"

#include <condition_variable>
#include <mutex>

namespace velmora::platform {
namespace {

class SystemClock final : public SteadyClock {
 public:
  time_point Now() const override { return std::chrono::steady_clock::now(); }

  bool SleepUntil(std::stop_token stop, time_point until) const override {
    // The wait's own stop callback wakes it: a stop never waits for the deadline.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

const SteadyClock& SystemSteadyClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace velmora::platform
