#include "analysis/live_delta.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "driven_laps.h"

// Every allocation of this test program is counted, so a test can show that a stretch of code makes none.
namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace velmora::analysis {
namespace {

using test::DrivenLaps;
using test::kTrack_m;

// Lap 2 (the first whole one: lap 1 began before the follower saw it) at the car's pace; lap 3 loses 8 % of
// its speed between 1000 and 1400 m and gains 2 % from 3000 m to the line, so its delta rises in one stretch
// and falls in another, and crosses both sector lines.
double Loss(int lap, double d) {
  if (lap != 3) {
    return 0.0;
  }
  if (d >= 1000.0 && d < 1400.0) {
    return 0.08;
  }
  return d >= 3000.0 ? -0.02 : 0.0;
}

struct Seen {
  std::vector<DeltaReading> readings;
  std::vector<double> lap_times_s;  // by lap number, from the cycles
};

Seen Feed(LiveDelta& delta, const std::vector<CarCycle>& cycles) {
  Seen seen;
  seen.lap_times_s.push_back(0.0);
  for (const CarCycle& cycle : cycles) {
    seen.readings.push_back(delta.Update(cycle));
    if (seen.readings.back().lap_completed) {
      seen.lap_times_s.push_back(cycle.last_lap_s);
    }
  }
  return seen;
}

TEST(LiveDeltaTest, TheFinalDeltaIsTheLapTimeMinusTheReferencesAndTheWayThereIsSmooth) {
  const std::vector<CarCycle> cycles = DrivenLaps().Drive(3, Loss);
  LiveDelta delta;
  const Seen seen = Feed(delta, cycles);
  ASSERT_EQ(seen.lap_times_s.size(), 4U);
  const double reference_s = seen.lap_times_s[2];
  const double measured_s = seen.lap_times_s[3];
  ASSERT_GT(measured_s - reference_s, 0.1);

  double previous_s = 0.0;
  int compared = 0;
  for (const DeltaReading& r : seen.readings) {
    if (r.lap_count < 2 || (r.lap_count == 2 && r.lap_completed)) {
      EXPECT_FALSE(r.has_delta) << "no reference before lap 2 ends";
      continue;
    }
    ASSERT_TRUE(r.has_delta);
    ASSERT_TRUE(std::isfinite(r.delta_s) && std::isfinite(r.predicted_lap_s));
    EXPECT_NEAR(r.predicted_lap_s, r.reference_lap_s + r.delta_s, 1e-9);
    if (r.lap_completed) {
      EXPECT_NEAR(r.delta_s, measured_s - reference_s, 0.010);
      EXPECT_NEAR(r.predicted_lap_s, measured_s, 0.010);
    } else {
      // No jump anywhere, the sector lines at a third and two thirds of the lap included.
      EXPECT_LT(std::abs(r.delta_s - previous_s), 0.008) << "at " << r.lap_distance_m << " m";
      if (r.lap_distance_m < 1000.0) {
        EXPECT_NEAR(r.delta_s, 0.0, 0.002) << r.lap_distance_m;
      }
      if (r.lap_distance_m > 1400.0 && r.lap_distance_m < 3000.0) {
        EXPECT_GT(r.delta_s, 0.2) << r.lap_distance_m;
      }
    }
    previous_s = r.delta_s;
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

TEST(LiveDeltaTest, EachChoiceMeasuresAgainstItsOwnLap) {
  // Laps at different paces: lap 2 the session's best, lap 3 the last when lap 4 is driven.
  auto pace = [](int lap, double) { return lap == 2 ? -0.03 : (lap == 3 ? 0.01 : 0.0); };
  const std::vector<CarCycle> cycles = DrivenLaps().Drive(4, pace);
  LapTrace recorded;
  recorded.Reset(kTrack_m);
  for (std::size_t i = 0; i < recorded.Points(); ++i) {
    recorded.Times()[i] = recorded.DistanceOf(i) / 50.0;  // a lap at 50 m/s throughout
  }
  struct Case {
    ReferenceChoice choice;
    int reference_lap;  // 0: the recorded lap
  };
  for (const Case& c : {Case{ReferenceChoice::kSessionBest, 2}, Case{ReferenceChoice::kLastLap, 3},
                        Case{ReferenceChoice::kBestRecorded, 0}}) {
    LiveDelta delta(c.choice);
    delta.SetRecordedReference(recorded);
    const Seen seen = Feed(delta, cycles);
    const DeltaReading& end = seen.readings.back();
    ASSERT_TRUE(end.lap_completed) << ReferenceName(c.choice);
    const double reference_s = c.reference_lap == 0 ? kTrack_m / 50.0 : seen.lap_times_s[c.reference_lap];
    EXPECT_NEAR(end.reference_lap_s, reference_s, 1e-9) << ReferenceName(c.choice);
    EXPECT_NEAR(end.delta_s, seen.lap_times_s[4] - reference_s, 0.010) << ReferenceName(c.choice);
  }
}

TEST(LiveDeltaTest, ALapThroughThePitLaneNeverBecomesTheReference) {
  std::vector<CarCycle> cycles =
      DrivenLaps().Drive(4, [](int lap, double) { return lap == 2 ? -0.05 : 0.0; });
  for (CarCycle& cycle : cycles) {
    cycle.in_pit_lane = cycle.lap_count == 1 && cycle.distance_m < kTrack_m + 300.0;
  }
  LiveDelta delta(ReferenceChoice::kLastLap);
  const Seen seen = Feed(delta, cycles);
  EXPECT_EQ(seen.readings.back().completed_refusal, LapRefusal::kNone);
  // Lap 2 (fast, but through the pit lane) was refused; lap 4 measured against lap 3.
  for (const DeltaReading& r : seen.readings) {
    if (r.lap_completed && r.lap_count == 2) {
      EXPECT_EQ(r.completed_refusal, LapRefusal::kPitLane);
    }
  }
  EXPECT_NEAR(seen.readings.back().reference_lap_s, seen.lap_times_s[3], 1e-9);
  EXPECT_NEAR(delta.SessionBest().LapTime(), seen.lap_times_s[3], 1e-9);
}

TEST(LiveDeltaTest, UpdatesAllocateNothingOnceTheTracksGridsAreMade) {
  const std::vector<CarCycle> cycles =
      DrivenLaps().Drive(7, [](int lap, double) { return lap == 6 ? -0.01 : 0.01 * (lap % 3); });
  LiveDelta delta;
  std::size_t i = 0;
  // Laps to make the grids: the follower's two, the session best, the last lap.
  for (; cycles[i].lap_count < 4; ++i) {
    delta.Update(cycles[i]);
  }
  const long before = allocations.load();
  int lap_ends = 0;
  for (; i < cycles.size(); ++i) {
    lap_ends += delta.Update(cycles[i]).lap_completed ? 1 : 0;
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(lap_ends, 4);  // a new best (lap 6) and new last laps among them
}

TEST(LiveDeltaTest, NoDeltaUntilTheStartOfALapIsSeen) {
  const std::vector<CarCycle> cycles = DrivenLaps().Drive(3);
  LiveDelta delta;
  // Attached in the middle of lap 2: a reference only from lap 3 on, so nothing to show before.
  const auto middle = static_cast<long>(cycles.size() / 2);
  const Seen seen = Feed(delta, std::vector<CarCycle>(cycles.begin() + middle, cycles.end()));
  for (const DeltaReading& r : seen.readings) {
    EXPECT_FALSE(r.has_delta);
    EXPECT_TRUE(std::isnan(r.delta_s) && std::isnan(r.predicted_lap_s));
  }
}

TEST(LiveDeltaTest, ANewSessionForgetsTheLastOnesLapsButNotTheRecordedOne) {
  const std::vector<CarCycle> session = DrivenLaps().Drive(3);
  LapTrace recorded;
  recorded.Reset(kTrack_m);
  recorded.Times().back() = 90.0;
  LiveDelta delta;
  delta.SetRecordedReference(recorded);
  Feed(delta, session);
  ASSERT_FALSE(delta.SessionBest().Empty());
  // The counter falls back to 0: the next session's first lap has nothing of this session to beat.
  const DeltaReading& next = delta.Update(session.front());
  EXPECT_TRUE(delta.SessionBest().Empty());
  EXPECT_TRUE(delta.LastLap().Empty());
  EXPECT_FALSE(next.has_delta);
  delta.Choose(ReferenceChoice::kBestRecorded);
  ASSERT_NE(delta.Reference(), nullptr);
  EXPECT_DOUBLE_EQ(delta.Reference()->LapTime(), 90.0);
}

}  // namespace
}  // namespace velmora::analysis
