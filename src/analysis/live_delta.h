#pragma once

#include <limits>
#include <string_view>
#include <utility>

#include "analysis/car_cycle.h"
#include "analysis/lap_follower.h"
#include "analysis/lap_trace.h"

namespace velmora::analysis {

// The lap the live delta measures against, as the user chooses it.
enum class ReferenceChoice {
  kSessionBest,   // the fastest lap of this session that can serve (the default)
  kLastLap,       // the last lap that could serve
  kBestRecorded,  // the best lap ever recorded for this simulator and track length (SetRecordedReference)
};

// "session_best", "last_lap", "best_recorded": the names the settings file and the relay's payloads use.
std::string_view ReferenceName(ReferenceChoice choice);

// One cycle's reading. `delta_s` is the time this lap has taken to the car's distance minus the time the
// reference took to the same distance (negative: faster); `predicted_lap_s` is the reference's lap time
// plus that delta. Both are NaN while there is nothing to compare (no reference yet, or the start of this
// lap was not seen); `has_delta` says which.
struct DeltaReading {
  bool has_delta = false;
  double delta_s = std::numeric_limits<double>::quiet_NaN();
  double predicted_lap_s = std::numeric_limits<double>::quiet_NaN();
  double reference_lap_s = std::numeric_limits<double>::quiet_NaN();
  int lap_count = 0;
  double lap_distance_m = 0.0;
  // On the cycle a lap ends: true, and the delta is that lap's final one, its lap time minus the
  // reference's; the next cycle measures the new lap.
  bool lap_completed = false;
  // What that completed lap was judged, so a caller can say why it did not become a reference.
  LapRefusal completed_refusal = LapRefusal::kNone;
};

// The live delta to a reference lap and the predicted lap time, fed once per read cycle.
//
//   analysis::LiveDelta delta;                                    // session best by default
//   delta.Choose(analysis::ReferenceChoice::kBestRecorded);       // from the menu or the settings
//   delta.SetRecordedReference(std::move(best.trace));            // history::BestRecordedLap(...)
//   ... each read cycle:
//   const analysis::DeltaReading& now = delta.Update(cycle);      // cycle filled from the record
//   if (now.has_delta) show(now.delta_s, now.predicted_lap_s);
//
// The laps of the session it sees become the session-best and last-lap references when the reference
// rule (reference_rule.h) lets them. Update() allocates nothing once the track's grids are made and takes
// well under a microsecond; a lap's end costs one pass over its grid. Not thread-safe: one caller.
class LiveDelta final {
 public:
  explicit LiveDelta(ReferenceChoice choice = ReferenceChoice::kSessionBest);

  void Choose(ReferenceChoice choice) { choice_ = choice; }
  ReferenceChoice Choice() const { return choice_; }
  // The recorded lap for kBestRecorded: a trace of this track (an empty trace clears it).
  void SetRecordedReference(LapTrace trace) { recorded_ = std::move(trace); }

  const DeltaReading& Update(const CarCycle& cycle);

  // The chosen reference, or null while it has none.
  const LapTrace* Reference() const;
  const LapTrace& SessionBest() const { return session_best_; }
  const LapTrace& LastLap() const { return last_lap_; }
  // Forgets the session's laps; the recorded reference stays. Update() does it by itself when the lap
  // counter falls (a new session) or the track length changes.
  void NewSession();

 private:
  void Keep(const FinishedLap& lap);

  ReferenceChoice choice_;
  LapFollower follower_;
  LapTrace session_best_;
  LapTrace last_lap_;
  LapTrace recorded_;
  DeltaReading reading_{};
  double track_length_m_ = 0.0;
  int lap_count_ = 0;
};

}  // namespace velmora::analysis
