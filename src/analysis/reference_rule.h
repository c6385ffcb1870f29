#pragma once

#include <string_view>

namespace velmora::analysis {

// Why a lap cannot serve as a reference. A lap serves only when it is whole, as its read cycles show:
//
//   - the track length is known (kNoTrackLength);
//   - its lap distance rises through the lap, across both lines included: it never goes back by more
//     than kBackTolerance_m and never moves faster than kMaxSpeed_m_s (plus kJumpSlack_m), and the lap
//     counter neither jumps nor falls into it (a reset, a restart, a car moved to the pits) (kReset);
//   - it never touched the pit lane (kPitLane);
//   - its start was seen: the lap counter went up by one between the cycle before the line and the one
//     after it, so the lap began at the line and was followed from there; the first lap after an attach
//     (or after the recording began) started out of sight (kAttachedMidLap);
//   - no interval between two cycles is longer than kGapIntervals times the lap's mean interval
//     (kGap), and the lap has at least kMinCycles cycles (kTooFewCycles);
//   - the simulator gave it a lap time (kNoLapTime), and the time from the line to the line measured on
//     the cycles' clock agrees with it within kTimeAgreement_s (kTimeDisagrees): a lap whose clock did not
//     run with the simulator, or whose samples are not this lap's, fails here.
//
// The first of these that fails names the lap's refusal.
enum class LapRefusal {
  kNone,
  kNoTrackLength,
  kReset,
  kPitLane,
  kAttachedMidLap,
  kGap,
  kTooFewCycles,
  kNoLapTime,
  kTimeDisagrees,
};

inline constexpr double kBackTolerance_m = 2.0;
inline constexpr double kMaxSpeed_m_s = 150.0;
inline constexpr double kJumpSlack_m = 50.0;
inline constexpr double kGapIntervals = 4.0;
inline constexpr int kMinCycles = 8;
inline constexpr double kTimeAgreement_s = 0.1;

// A short stable name for scripts ("pit_lane") and a sentence for people ("it went through the pit
// lane").
std::string_view RefusalName(LapRefusal refusal);
std::string_view RefusalReason(LapRefusal refusal);

}  // namespace velmora::analysis
