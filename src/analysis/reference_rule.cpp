/*
 * Turns each lap refusal into a short stable name and a sentence for people. Both come back as
 * views of string literals, so they stay valid for the whole run and cost no allocation.
 */
#include "analysis/reference_rule.h"

namespace velmora::analysis {

std::string_view RefusalName(LapRefusal refusal) {
  switch (refusal) {
    case LapRefusal::kNone:
      return "none";
    case LapRefusal::kNoTrackLength:
      return "no_track_length";
    case LapRefusal::kAttachedMidLap:
      return "attached_mid_lap";
    case LapRefusal::kReset:
      return "reset";
    case LapRefusal::kPitLane:
      return "pit_lane";
    case LapRefusal::kGap:
      return "gap";
    case LapRefusal::kTooFewCycles:
      // The name speaks of samples, like the sentence for people, although the enumerator counts
      // cycles.
      return "too_few_samples";
    case LapRefusal::kNoLapTime:
      return "no_lap_time";
    case LapRefusal::kTimeDisagrees:
      return "time_disagrees";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to the type, because
  // every enumerator has its case above.
  return "unknown";
}

std::string_view RefusalReason(LapRefusal refusal) {
  switch (refusal) {
    case LapRefusal::kNone:
      return "it is whole";
    case LapRefusal::kNoTrackLength:
      return "the track length is not known";
    case LapRefusal::kAttachedMidLap:
      return "it was under way when the car was attached or the recording began (attached mid-lap)";
    case LapRefusal::kReset:
      return "its lap distance went back or jumped (a reset or a restart)";
    case LapRefusal::kPitLane:
      return "it went through the pit lane";
    case LapRefusal::kGap:
      return "its samples have a gap of several intervals";
    case LapRefusal::kTooFewCycles:
      return "it has too few samples";
    case LapRefusal::kNoLapTime:
      return "the simulator gave it no lap time";
    case LapRefusal::kTimeDisagrees:
      return "its time from line to line does not agree with its lap time";
  }
  return "it cannot serve";
}

}  // namespace velmora::analysis
