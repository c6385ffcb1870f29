#pragma once

#include <limits>

#include "analysis/car_cycle.h"
#include "analysis/lap_trace.h"
#include "analysis/reference_rule.h"

namespace velmora::analysis {

// Where the car is on its lap after a cycle. `elapsed_s` is NaN while the lap's start is unknown (the
// first lap after an attach).
struct LapPosition {
  int lap_count = 0;
  double lap_distance_m = 0.0;
  double elapsed_s = std::numeric_limits<double>::quiet_NaN();
};

// A lap that ended on the last cycle, with the verdict of the reference rule. When it can serve, its
// trace (FinishedTrace()) is scaled so that it ends on the simulator's lap time exactly.
struct FinishedLap {
  int lap = 0;              // its number: the counter after it, as the lap grid counts
  double lap_time_s = 0.0;  // the simulator's time for it (0 when it gave none)
  double measured_s = std::numeric_limits<double>::quiet_NaN();  // line to line on the cycles' clock
  LapRefusal refusal = LapRefusal::kNone;
};

// Follows the car's laps cycle by cycle: its position and elapsed time on the lap now, and each lap that
// ends, traced onto the distance grid as it is driven. The line crossing is placed between the cycle
// before and the cycle after it in proportion to the distance either side, so a lap's time does not
// depend on where the cycles fall. The same code follows a live car and replays a recorded lap.
//
// Update() allocates nothing once the grid for the track is made (on the first cycle and when the track
// length changes).
class LapFollower final {
 public:
  LapFollower() = default;

  // One read cycle. When it completed a lap, that lap is returned (valid until the next call), else
  // null. `lap_time_s`, when given, is the lap grid's time for a lap this cycle completes and takes the
  // place of the cycle's `last_lap_s`.
  const FinishedLap* Update(const CarCycle& cycle, double lap_time_s = 0.0);

  const LapPosition& Position() const { return position_; }
  // The trace of the last finished lap. A caller may swap it with a trace of the same track to keep it;
  // the follower then fills what it got back.
  LapTrace& FinishedTrace() { return finished_trace_; }
  // Forgets the lap under way, as after a detach: the next lap's start must be seen again.
  void Restart();

 private:
  void StartLap(double start_clock_s, bool start_known);
  void AddPoint(double lap_distance_m, double elapsed_s);
  void FillTo(double lap_distance_m, double elapsed_s);
  // Whether the step is a jump or a fall of the lap distance; notes it and the interval.
  bool CheckStep(double from_m, double to_m, double dt_s);
  LapRefusal Judge(double lap_time_s) const;

  // The cycle's clock, set where its speed puts it when it is out of step (see CarCycle::speed_m_s).
  double InStepClock(const CarCycle& cycle, double moved_m) const;

  bool seen_ = false;
  CarCycle previous_{};
  double previous_lap_distance_m_ = 0.0;
  LapPosition position_{};

  // The lap under way.
  double track_length_m_ = 0.0;
  double start_clock_s_ = 0.0;
  bool start_known_ = false;
  bool reset_ = false;
  bool pit_lane_ = false;
  int cycles_ = 0;
  double longest_interval_s_ = 0.0;
  double last_distance_m_ = 0.0;  // the furthest point traced
  double last_elapsed_s_ = 0.0;
  std::size_t next_point_ = 0;
  LapTrace trace_;

  LapTrace finished_trace_;
  FinishedLap finished_{};
};

}  // namespace velmora::analysis
