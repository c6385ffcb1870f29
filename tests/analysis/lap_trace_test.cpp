/*
 * Checks LapTrace's distance grid and its interpolation between time and distance on a hand-filled
 * 12 m lap. Also checks how LapDistance turns a cycle's counter and distance into metres into the
 * current lap.
 */
#include "analysis/lap_trace.h"

#include <gtest/gtest.h>

#include "analysis/car_cycle.h"

namespace velmora::analysis {
namespace {

// A lap of 12 m on a 5 m grid: points at 0, 5, 10 and 12 m.
LapTrace ShortLap() {
  LapTrace lap;
  lap.Reset(12.0);
  const double times[] = {0.0, 1.0, 3.0, 4.0};
  std::copy(std::begin(times), std::end(times), lap.Times().begin());
  return lap;
}

TEST(LapTraceTest, GridEndsOnTheLineWithAShorterLastSpacing) {
  const LapTrace lap = ShortLap();
  ASSERT_EQ(lap.Points(), 4U);
  EXPECT_DOUBLE_EQ(lap.DistanceOf(2), 10.0);
  EXPECT_DOUBLE_EQ(lap.DistanceOf(3), 12.0);
  EXPECT_DOUBLE_EQ(lap.LapTime(), 4.0);
}

TEST(LapTraceTest, TimeAndDistanceInterpolateAndHoldToTheLap) {
  const LapTrace lap = ShortLap();
  struct Case {
    double distance_m;
    double time_s;
  };
  // 2.5 m is half way from 0 to 5 m, so 0.5 s; 11 m is half way from 10 to 12 m, so 3.5 s;
  // distances off the lap hold at 0 s and 4 s.
  for (const Case& c : {Case{-3.0, 0.0}, Case{0.0, 0.0}, Case{2.5, 0.5}, Case{7.5, 2.0}, Case{11.0, 3.5},
                        Case{12.0, 4.0}, Case{30.0, 4.0}}) {
    EXPECT_DOUBLE_EQ(lap.TimeAt(c.distance_m), c.time_s) << c.distance_m;
    // Off-lap distances are skipped, since their held times stand for 0 m or 12 m.
    if (c.distance_m >= 0.0 && c.distance_m <= 12.0) {
      EXPECT_DOUBLE_EQ(lap.DistanceAt(c.time_s), c.distance_m) << c.time_s;
    }
  }
}

TEST(LapTraceTest, NoTrackLengthGivesAnEmptyTrace) {
  LapTrace lap;
  lap.Reset(0.0);
  EXPECT_TRUE(lap.Empty());
  EXPECT_DOUBLE_EQ(lap.TimeAt(100.0), 0.0);
  EXPECT_DOUBLE_EQ(lap.LapTime(), 0.0);
}

TEST(LapDistanceTest, DistanceSinceTheStartOrOfTheLapGivesTheLapsMetres) {
  struct Case {
    int lap_count;
    double distance_m;
    double lap_distance_m;
  };
  // A counter of 5 with 50 laps of distance still gives 10 m, the metres past the last whole lap,
  // and -3 m is held at 0.
  for (const Case& c : {Case{0, 1200.0, 1200.0}, Case{3, 3 * 4000.0 + 1200.0, 1200.0},
                        Case{3, 3 * 4000.0 - 15.0, 0.0},  // counter read just after the line, distance before
                        Case{2, 3 * 4000.0 + 15.0, 4000.0},  // distance read just after it, counter before
                        Case{3, 1200.0, 1200.0},             // a source that counts each lap from the line
                        Case{0, -3.0, 0.0}, Case{5, 50 * 4000.0 + 10.0, 10.0}}) {
    CarCycle cycle;
    cycle.lap_count = c.lap_count;
    cycle.distance_m = c.distance_m;
    cycle.track_length_m = 4000.0;
    EXPECT_DOUBLE_EQ(LapDistance(cycle), c.lap_distance_m) << c.lap_count << " " << c.distance_m;
  }
}

}  // namespace
}  // namespace velmora::analysis
