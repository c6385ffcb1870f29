#include "analysis/lap_follower.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::analysis {
namespace {

// A cycle's clock is in step when the time since the last cycle is what the distance covered at the
// mean speed takes, within this slack: the speed is the car's and the distance the track's.
constexpr double kClockSlack_s = 0.03;
constexpr double kClockSlackShare = 0.15;
// Slower than this (leaving the pit box, a spin) speed says too little of time.
constexpr double kInStepSpeed_m_s = 5.0;
// How far, as a share of the lap, a distance counted from the session's start may stand off its lap.
constexpr double kLineSlack = 0.1;

}  // namespace

double LapDistance(const CarCycle& cycle) {
  const double length = cycle.track_length_m;
  double d = cycle.distance_m;
  if (!std::isfinite(d)) {
    return 0.0;
  }
  if (length > 0.0) {
    // Either side of the line the counter and the distance may be read a step apart.
    const double past_laps = d - cycle.lap_count * length;
    if (past_laps > -kLineSlack * length && past_laps < (1.0 + kLineSlack) * length) {
      d = past_laps;
    } else if (d > length) {
      d = std::fmod(d, length);
    }
    d = std::min(d, length);
  }
  return std::max(d, 0.0);
}

void LapFollower::Restart() {
  seen_ = false;
  start_known_ = false;
  position_ = {};
}

void LapFollower::StartLap(double start_clock_s, bool start_known) {
  start_clock_s_ = start_clock_s;
  start_known_ = start_known;
  reset_ = false;
  pit_lane_ = false;
  cycles_ = 0;
  longest_interval_s_ = 0.0;
  last_distance_m_ = 0.0;
  last_elapsed_s_ = 0.0;
  next_point_ = 1;  // point 0 is the line, at time 0
  if (!trace_.Empty()) {
    trace_.Times()[0] = 0.0;
  }
}

void LapFollower::FillTo(double lap_distance_m, double elapsed_s) {
  auto times = trace_.Times();
  const double span_m = lap_distance_m - last_distance_m_;
  while (next_point_ < times.size() && trace_.DistanceOf(next_point_) <= lap_distance_m) {
    const double along = span_m > 0.0 ? (trace_.DistanceOf(next_point_) - last_distance_m_) / span_m : 1.0;
    times[next_point_] = last_elapsed_s_ + (elapsed_s - last_elapsed_s_) * along;
    ++next_point_;
  }
}

void LapFollower::AddPoint(double lap_distance_m, double elapsed_s) {
  // A car that stands or creeps back a little keeps its furthest point: times never fall along a trace.
  if (lap_distance_m <= last_distance_m_ || trace_.Empty()) {
    return;
  }
  FillTo(lap_distance_m, elapsed_s);
  last_distance_m_ = lap_distance_m;
  last_elapsed_s_ = elapsed_s;
}

bool LapFollower::CheckStep(double from_m, double to_m, double dt_s) {
  const double moved_m = to_m - from_m;
  const bool jumped =
      moved_m < -kBackTolerance_m || moved_m > kMaxSpeed_m_s * std::max(dt_s, 0.0) + kJumpSlack_m;
  reset_ = reset_ || jumped;
  longest_interval_s_ = std::max(longest_interval_s_, dt_s);
  return jumped;
}

double LapFollower::InStepClock(const CarCycle& cycle, double moved_m) const {
  const double speed_m_s = 0.5 * (cycle.speed_m_s + previous_.speed_m_s);
  if (!(speed_m_s > kInStepSpeed_m_s) || !(moved_m > 0.0) || !(cycle.speed_m_s > 0.0) ||
      !(previous_.speed_m_s > 0.0)) {
    return cycle.clock_s;
  }
  const double expected_s = moved_m / speed_m_s;
  const double dt_s = cycle.clock_s - previous_.clock_s;
  if (moved_m > kMaxSpeed_m_s * std::max(dt_s, 0.0) + kJumpSlack_m) {
    return cycle.clock_s;  // not a late clock but a car that jumped: the rule refuses the lap
  }
  if (std::abs(dt_s - expected_s) <= kClockSlack_s + kClockSlackShare * expected_s) {
    return cycle.clock_s;
  }
  return previous_.clock_s + expected_s;
}

LapRefusal LapFollower::Judge(double lap_time_s) const {
  if (track_length_m_ <= 0.0) {
    return LapRefusal::kNoTrackLength;
  }
  if (reset_) {
    return LapRefusal::kReset;
  }
  if (pit_lane_) {
    return LapRefusal::kPitLane;
  }
  if (!start_known_) {
    return LapRefusal::kAttachedMidLap;
  }
  if (cycles_ < kMinCycles) {
    return LapRefusal::kTooFewCycles;
  }
  const double mean_interval_s = finished_.measured_s / cycles_;
  if (longest_interval_s_ > kGapIntervals * mean_interval_s) {
    return LapRefusal::kGap;
  }
  if (!(lap_time_s > 0.0) || !std::isfinite(lap_time_s)) {
    return LapRefusal::kNoLapTime;
  }
  if (!(std::abs(finished_.measured_s - lap_time_s) <= kTimeAgreement_s)) {
    return LapRefusal::kTimeDisagrees;
  }
  return LapRefusal::kNone;
}

const FinishedLap* LapFollower::Update(const CarCycle& given, double lap_time_s) {
  CarCycle cycle = given;
  const double lap_distance_m = LapDistance(cycle);
  if (seen_ && cycle.track_length_m == previous_.track_length_m) {
    if (cycle.lap_count == previous_.lap_count) {
      cycle.clock_s = InStepClock(cycle, lap_distance_m - previous_lap_distance_m_);
    } else if (cycle.lap_count == previous_.lap_count + 1) {
      cycle.clock_s = InStepClock(cycle, track_length_m_ - previous_lap_distance_m_ + lap_distance_m);
    }
  }
  const FinishedLap* finished = nullptr;
  if (!seen_) {
    seen_ = true;
    track_length_m_ = cycle.track_length_m;
    if (trace_.TrackLength() != track_length_m_ || trace_.Empty()) {
      trace_.Reset(track_length_m_);
      finished_trace_.Reset(track_length_m_);
    }
    StartLap(cycle.clock_s, false);
  } else if (cycle.lap_count != previous_.lap_count) {
    const double dt_s = cycle.clock_s - previous_.clock_s;
    if (cycle.lap_count == previous_.lap_count + 1) {
      // The crossing: between the cycle before and this one, in proportion to the distance either side.
      const double before_m = std::max(track_length_m_ - previous_lap_distance_m_, 0.0);
      const double across_m = before_m + lap_distance_m;
      const double crossed_clock_s =
          across_m > 0.0 ? previous_.clock_s + dt_s * (before_m / across_m) : cycle.clock_s;
      const bool jumped = CheckStep(previous_lap_distance_m_, track_length_m_ + lap_distance_m, dt_s);
      ++cycles_;
      finished_.lap = cycle.lap_count;
      finished_.lap_time_s = lap_time_s > 0.0 ? lap_time_s : cycle.last_lap_s;
      finished_.measured_s = start_known_ ? crossed_clock_s - start_clock_s_ : std::nan("");
      if (start_known_) {
        AddPoint(track_length_m_, finished_.measured_s);
        // A lap that ended short of its points leaves them at the end time; the rule refuses it anyway.
        for (auto times = trace_.Times(); next_point_ < times.size(); ++next_point_) {
          times[next_point_] = finished_.measured_s;
        }
      }
      finished_.refusal = Judge(finished_.lap_time_s);
      if (finished_.refusal == LapRefusal::kNone) {
        const double scale = finished_.lap_time_s / finished_.measured_s;
        for (double& t : trace_.Times()) {
          t *= scale;
        }
      }
      std::swap(trace_, finished_trace_);
      if (trace_.TrackLength() != track_length_m_ || trace_.Empty()) {
        trace_.Reset(track_length_m_);  // the caller kept a trace of another track
      }
      finished = &finished_;
      StartLap(crossed_clock_s, true);
      // The step across the line belongs to both laps.
      reset_ = jumped;
      longest_interval_s_ = dt_s;
    } else {
      // A counter that jumps or falls: a restart, or a new session. Nothing is known of this lap's start.
      StartLap(cycle.clock_s, false);
      reset_ = true;
    }
  } else {
    CheckStep(previous_lap_distance_m_, lap_distance_m, cycle.clock_s - previous_.clock_s);
  }
  if (cycle.track_length_m != track_length_m_) {
    track_length_m_ = cycle.track_length_m;
    trace_.Reset(track_length_m_);
    StartLap(cycle.clock_s, false);
  }
  ++cycles_;
  pit_lane_ = pit_lane_ || cycle.in_pit_lane;
  const double elapsed_s = cycle.clock_s - start_clock_s_;
  if (start_known_) {
    AddPoint(lap_distance_m, elapsed_s);
  }
  position_.lap_count = cycle.lap_count;
  position_.lap_distance_m = lap_distance_m;
  position_.elapsed_s = start_known_ ? elapsed_s : std::nan("");
  previous_ = cycle;
  previous_lap_distance_m_ = lap_distance_m;
  return finished;
}

}  // namespace velmora::analysis
