#include "analysis/live_delta.h"

#include <cmath>
#include <utility>

namespace velmora::analysis {

std::string_view ReferenceName(ReferenceChoice choice) {
  switch (choice) {
    case ReferenceChoice::kSessionBest:
      return "session_best";
    case ReferenceChoice::kLastLap:
      return "last_lap";
    case ReferenceChoice::kBestRecorded:
      return "best_recorded";
  }
  return "session_best";
}

LiveDelta::LiveDelta(ReferenceChoice choice) : choice_(choice) {}

const LapTrace* LiveDelta::Reference() const {
  const LapTrace* chosen = nullptr;
  switch (choice_) {
    case ReferenceChoice::kSessionBest:
      chosen = &session_best_;
      break;
    case ReferenceChoice::kLastLap:
      chosen = &last_lap_;
      break;
    case ReferenceChoice::kBestRecorded:
      chosen = &recorded_;
      break;
  }
  // A lap of another track measures nothing here.
  const bool fits =
      !chosen->Empty() && chosen->LapTime() > 0.0 && std::abs(chosen->TrackLength() - track_length_m_) < 1.0;
  return fits ? chosen : nullptr;
}

void LiveDelta::NewSession() {
  session_best_ = LapTrace();
  last_lap_ = LapTrace();
  follower_.Restart();
}

void LiveDelta::Keep(const FinishedLap& lap) {
  LapTrace& finished = follower_.FinishedTrace();
  const bool best = session_best_.Empty() || session_best_.TrackLength() != finished.TrackLength() ||
                    lap.lap_time_s < session_best_.LapTime();
  if (best) {
    // Same grid, same size: the copy reuses the storage it has (a first best allocates once).
    session_best_ = finished;
  }
  // The follower fills the old last lap next; both are grids of this track.
  std::swap(last_lap_, finished);
}

const DeltaReading& LiveDelta::Update(const CarCycle& cycle) {
  if (cycle.lap_count < lap_count_ || cycle.track_length_m != track_length_m_) {
    session_best_ = LapTrace();
    last_lap_ = LapTrace();
  }
  lap_count_ = cycle.lap_count;
  track_length_m_ = cycle.track_length_m;
  const FinishedLap* finished = follower_.Update(cycle);
  const LapPosition& position = follower_.Position();
  reading_.lap_count = position.lap_count;
  reading_.lap_distance_m = position.lap_distance_m;
  reading_.lap_completed = finished != nullptr;
  reading_.completed_refusal = finished ? finished->refusal : LapRefusal::kNone;

  // The reference this cycle measures against is the one chosen before a lap that ends now is kept.
  const LapTrace* reference = Reference();
  double delta_s = std::nan("");
  if (reference != nullptr) {
    if (finished != nullptr && finished->lap_time_s > 0.0 && std::isfinite(finished->measured_s)) {
      delta_s = finished->lap_time_s - reference->LapTime();
    } else if (finished == nullptr && std::isfinite(position.elapsed_s)) {
      delta_s = position.elapsed_s - reference->TimeAt(position.lap_distance_m);
    }
  }
  reading_.has_delta = std::isfinite(delta_s);
  reading_.delta_s = delta_s;
  reading_.reference_lap_s = reference != nullptr ? reference->LapTime() : std::nan("");
  reading_.predicted_lap_s = reading_.has_delta ? reading_.reference_lap_s + delta_s : std::nan("");
  if (finished != nullptr && finished->refusal == LapRefusal::kNone) {
    Keep(*finished);
  }
  return reading_;
}

}  // namespace velmora::analysis
