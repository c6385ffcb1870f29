/*
 * Checks LapFollower by feeding it DrivenLaps cycles one at a time and collecting the FinishedLap
 * it returns whenever a lap ends. One test compares a followed lap's trace with the simulated
 * clock. Another checks what Position knows before and after a lap start is seen. The last edits
 * lap 2 of three laps in one way per case and expects that lap to be reported with the matching
 * LapRefusal.
 */
#include "analysis/lap_follower.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driven_laps.h"

namespace velmora::analysis {
namespace {

using test::DrivenLaps;
using test::kTrack_m;

// Index range of the cycles of lap `lap` (counter lap - 1), the cycle that completes it excluded.
std::pair<std::size_t, std::size_t> LapCycles(const std::vector<CarCycle>& cycles, int lap) {
  // Lap n is driven while lap_count is n - 1; first is its first cycle, and end is the first cycle
  // counting n, the one that completes it.
  const auto first =
      std::find_if(cycles.begin(), cycles.end(), [&](const CarCycle& c) { return c.lap_count == lap - 1; });
  const auto end = std::find_if(first, cycles.end(), [&](const CarCycle& c) { return c.lap_count == lap; });
  return {static_cast<std::size_t>(first - cycles.begin()), static_cast<std::size_t>(end - cycles.begin())};
}

std::vector<FinishedLap> Follow(const std::vector<CarCycle>& cycles, LapFollower& follower) {
  std::vector<FinishedLap> laps;
  for (const CarCycle& cycle : cycles) {
    // Update returns a lap only on the cycle that ends one; that lap is copied into the list.
    if (const FinishedLap* lap = follower.Update(cycle)) {
      laps.push_back(*lap);
    }
  }
  return laps;
}

TEST(LapFollowerTest, AWholeLapIsTracedFromLineToLineOnTheSimulatorsTime) {
  const std::vector<CarCycle> cycles = DrivenLaps().Drive(2);
  LapFollower follower;
  FinishedLap second;
  LapTrace trace;
  for (const CarCycle& cycle : cycles) {
    if (const FinishedLap* lap = follower.Update(cycle); lap && lap->lap == 2) {
      second = *lap;
      trace = follower.FinishedTrace();
    }
  }
  ASSERT_EQ(second.refusal, LapRefusal::kNone) << RefusalName(second.refusal);
  // measured_s comes from the cycles' clocks and lap_time_s from the simulator; they must agree
  // within 1 ms.
  EXPECT_NEAR(second.measured_s, second.lap_time_s, 0.001);
  EXPECT_DOUBLE_EQ(trace.LapTime(), second.lap_time_s);
  // Mid-lap, the trace holds the time the car took to get there, within the cycles' interpolation.
  const auto [first, end] = LapCycles(cycles, 2);
  // cycles[first] already carries lap 1's time, and lap 1 began at 100 s, so their sum is when lap
  // 2 began.
  const double start_s = 100.0 + cycles[first].last_lap_s;  // the session clock began at the line
  for (std::size_t i = first + 1; i < end; i += 97) {
    // distance_m counts from the start of the session, so one whole lap is taken off.
    const double lap_distance_m = cycles[i].distance_m - kTrack_m;
    const double elapsed_s = cycles[i].clock_s - start_s;
    EXPECT_NEAR(trace.TimeAt(lap_distance_m), elapsed_s, 0.005) << lap_distance_m;
  }
  EXPECT_TRUE(std::is_sorted(trace.Times().begin(), trace.Times().end()));
}

TEST(LapFollowerTest, PositionGivesElapsedTimeOnlyOnceALapStartWasSeen) {
  const std::vector<CarCycle> cycles = DrivenLaps().Drive(2);
  LapFollower follower;
  // Attached half way round lap 1.
  const auto [first, end] = LapCycles(cycles, 1);
  const std::size_t middle = (first + end) / 2;
  follower.Update(cycles[middle]);
  EXPECT_TRUE(std::isnan(follower.Position().elapsed_s));
  EXPECT_NEAR(follower.Position().lap_distance_m, cycles[middle].distance_m, 1e-9);
  // Ten cycles of five 0.01 s ticks past the line is about 0.5 s into lap 2, hence an elapsed time
  // between 0 and 1 s.
  for (std::size_t i = middle + 1; i <= end + 10; ++i) {
    follower.Update(cycles[i]);
  }
  EXPECT_EQ(follower.Position().lap_count, 1);
  EXPECT_NEAR(follower.Position().lap_distance_m, cycles[end + 10].distance_m - kTrack_m, 1e-6);
  EXPECT_GT(follower.Position().elapsed_s, 0.0);
  EXPECT_LT(follower.Position().elapsed_s, 1.0);
}

// Lap 2 of three, broken one way each; every broken lap is refused with its own reason.
TEST(LapFollowerTest, BrokenLapsAreRefusedWithTheirReason) {
  using Edit = std::function<void(std::vector<CarCycle>&, std::size_t first, std::size_t end)>;
  struct Case {
    const char* what;
    Edit edit;
    LapRefusal refusal;
  };
  const Case cases[] = {
      {"whole", [](auto&, auto, auto) {}, LapRefusal::kNone},
      {"whole, with clocks read before the simulator's update of the distance",
       [](auto& c, auto first, auto end) {
         // Every seventh cycle repeats the clock of the cycle before it, while its distance has
         // moved on.
         for (std::size_t i = first - 1; i <= end; i += 7) {
           c[i].clock_s = c[i - 1].clock_s;
         }
       },
       LapRefusal::kNone},
      {"through the pit lane",
       [](auto& c, auto first, auto) {
         // The first 40 cycles of lap 2, 200 ticks or 2 s of driving, are marked as in the pit
         // lane.
         for (std::size_t i = first; i < first + 40; ++i) {
           c[i].in_pit_lane = true;
         }
       },
       LapRefusal::kPitLane},
      {"distance set back (a reset to an earlier point)",
       [](auto& c, auto first, auto end) {
         for (std::size_t i = (first + end) / 2; i < end; ++i) {
           c[i].distance_m -= 300.0;
         }
       },
       LapRefusal::kReset},
      {"distance jumps forward (moved along the track)",
       [](auto& c, auto first, auto end) {
         for (std::size_t i = (first + end) / 2; i < end; ++i) {
           // Capped one metre short of the end of lap 2, so the jump cannot complete the lap
           // early.
           c[i].distance_m = std::min(c[i].distance_m + 800.0, 2 * kTrack_m - 1.0);
         }
       },
       LapRefusal::kReset},
      {"attached mid-lap",
       [](auto& c, auto first, auto end) { c.erase(c.begin(), c.begin() + (first + end) / 2); },
       LapRefusal::kAttachedMidLap},
      {"counter falls back into it (a restart)",
       [](auto& c, auto first, auto) {
         // Laps 0 and 1 now read 3, so the counter falls back to 1 as lap 2 begins.
         for (std::size_t i = 0; i < first; ++i) {
           c[i].lap_count = 3;
         }
       },
       LapRefusal::kReset},
      {"a gap of many cycles",
       [](auto& c, auto first, auto end) {
         const std::size_t at = (first + end) / 2;
         // 30 cycles are 150 ticks, 1.5 s of driving with no reading.
         c.erase(c.begin() + static_cast<long>(at), c.begin() + static_cast<long>(at + 30));
       },
       LapRefusal::kGap},
      {"too few cycles",
       [](auto& c, auto first, auto end) {
         // Every 400th cycle kept: four or five of them, evenly spread.
         std::vector<CarCycle> kept(c.begin(), c.begin() + static_cast<long>(first));
         for (std::size_t i = first; i < end; i += 400) {
           kept.push_back(c[i]);
         }
         // Cycles from the one that completes lap 2 onward are kept whole, so the lap still ends.
         kept.insert(kept.end(), c.begin() + static_cast<long>(end), c.end());
         c = kept;
       },
       LapRefusal::kTooFewCycles},
      {"no lap time from the simulator", [](auto& c, auto, auto end) { c[end].last_lap_s = 0.0; },
       LapRefusal::kNoLapTime},
      {"a lap time that is not this lap's", [](auto& c, auto, auto end) { c[end].last_lap_s += 0.4; },
       LapRefusal::kTimeDisagrees},
      {"a clock that does not run with the simulator",
       [](auto& c, auto first, auto end) {
         for (std::size_t i = first; i < c.size(); ++i) {
           // The clock gains 0.5 ms per cycle through lap 2 and keeps that offset afterwards. A
           // lap of about 97 s read every 0.05 s is some 1900 cycles, so the lap runs about a
           // second long.
           c[i].clock_s += 0.0005 * static_cast<double>(std::min(i, end) - first);
         }
       },
       LapRefusal::kTimeDisagrees},
      {"no track length",
       [](auto& c, auto, auto) {
         for (CarCycle& cycle : c) {
           cycle.track_length_m = 0.0;
         }
       },
       LapRefusal::kNoTrackLength},
  };
  const std::vector<CarCycle> driven = DrivenLaps().Drive(3);
  for (const Case& c : cases) {
    std::vector<CarCycle> cycles = driven;
    // The range is taken before the edit, so edits that erase cycles work from positions in the
    // unedited laps.
    const auto [first, end] = LapCycles(cycles, 2);
    c.edit(cycles, first, end);
    LapFollower follower;
    const std::vector<FinishedLap> laps = Follow(cycles, follower);
    const auto lap2 = std::find_if(laps.begin(), laps.end(), [](const FinishedLap& l) { return l.lap == 2; });
    ASSERT_NE(lap2, laps.end()) << c.what;
    // Names are compared so that a failure prints each refusal by name.
    EXPECT_EQ(RefusalName(lap2->refusal), RefusalName(c.refusal)) << c.what;
  }
}

}  // namespace
}  // namespace velmora::analysis
