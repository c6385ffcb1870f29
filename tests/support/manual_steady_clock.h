#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/steady_clock.h"

namespace velmora::test {

// A steady clock the test moves by hand. A thread that sleeps on it wakes only when the test advances the
// clock past its deadline (or stops it), so that a cadence is seen step by step, without real waits.
class ManualSteadyClock final : public platform::SteadyClock {
 public:
  time_point Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  bool SleepUntil(std::stop_token stop, time_point until) const override {
    std::unique_lock lock(mutex_);
    const auto sleeper = sleepers_.insert(until);
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return now_ >= until; });
    sleepers_.erase(sleeper);
    return !stop.stop_requested();
  }

  void Advance(duration by) {
    std::lock_guard lock(mutex_);
    now_ += by;
    changed_.notify_all();
  }

  // Waits (up to `limit` of real time) until a thread sleeps on the clock until exactly `until`; false
  // when none does by then.
  bool AwaitSleeper(time_point until, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return sleepers_.contains(until); });
  }

  // The clock's start: time_point{} is the zero a default member of a class starts from, so the tests
  // start an hour later, as a real clock's reading would be.
  static constexpr time_point kStart = time_point{} + std::chrono::hours(1);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  mutable std::multiset<time_point> sleepers_;
  time_point now_ = kStart;
};

}  // namespace velmora::test
