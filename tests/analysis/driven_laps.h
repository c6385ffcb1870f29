#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "analysis/car_cycle.h"

namespace velmora::analysis::test {

inline constexpr double kTrack_m = 4112.0;

// A car driven round a track of kTrack_m in small simulator ticks at a speed that follows the lap
// (slow corners, fast straights), read every `read_every` ticks as a dashboard reads it. Each lap may go
// at its own pace, and `slower` adds a speed loss at a distance, so two laps differ where a test wants.
// Lap times are the exact crossing times, as the simulator reports them.
class DrivenLaps {
 public:
  using SpeedLoss = std::function<double(int lap, double lap_distance_m)>;  // fraction of speed lost

  explicit DrivenLaps(double tick_s = 0.01, int read_every = 5) : tick_s_(tick_s), read_every_(read_every) {}

  // Cycles from the line of lap 0 until `laps` laps are complete (plus one cycle past the last line).
  std::vector<CarCycle> Drive(int laps, const SpeedLoss& loss = {}) {
    std::vector<CarCycle> cycles;
    double now_s = 100.0;  // the session clock does not start at zero
    double position_m = 0.0;
    double lap_start_s = now_s;
    int completed = 0;
    double last_lap_s = 0.0;
    for (long tick = 0;; ++tick) {
      if (tick % read_every_ == 0) {
        CarCycle cycle{now_s, completed, completed * kTrack_m + position_m, kTrack_m, false, 0.0, last_lap_s};
        cycle.speed_m_s = Speed(position_m) * (1.0 - (loss ? loss(completed + 1, position_m) : 0.0));
        cycles.push_back(cycle);
        if (completed == laps) {
          break;
        }
      }
      const double speed = Speed(position_m) * (1.0 - (loss ? loss(completed + 1, position_m) : 0.0));
      const double step_m = speed * tick_s_;
      if (position_m + step_m >= kTrack_m) {
        const double crossed_s = now_s + (kTrack_m - position_m) / speed;
        last_lap_s = crossed_s - lap_start_s;
        lap_start_s = crossed_s;
        ++completed;
        position_m = position_m + step_m - kTrack_m;
      } else {
        position_m += step_m;
      }
      now_s += tick_s_;
    }
    return cycles;
  }

  // Metres a second at a place on the lap: three corners, straights between.
  static double Speed(double position_m) {
    return 45.0 + 15.0 * std::cos(2.0 * std::numbers::pi * 3.0 * position_m / kTrack_m);
  }

 private:
  double tick_s_;
  int read_every_;
};

}  // namespace velmora::analysis::test
