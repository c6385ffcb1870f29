/*
 * Checks CompareLaps and SectorEnds on 3000 m laps whose times are written straight onto the
 * LapTrace grid. One lap gets known losses and gains, so the tests can check the total delta, how
 * it splits at the sector lines, and the stretches that locate each change. They also check that
 * laps of unequal length are not compared, and that sector ends fall back when the intermediate
 * times are unusable.
 */
#include "analysis/lap_comparison.h"

#include <cmath>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

namespace velmora::analysis {
namespace {

// At 50 m/s this is a 60 s lap, so 20 s lands at 1000 m, a third of it.
constexpr double kLength_m = 3000.0;

// A lap at 50 m/s, with `extra(d)` seconds added by the time the car reaches d.
LapTrace Lap(const std::function<double(double)>& extra = [](double) { return 0.0; }) {
  LapTrace lap;
  lap.Reset(kLength_m);
  for (std::size_t i = 0; i < lap.Points(); ++i) {
    lap.Times()[i] = lap.DistanceOf(i) / 50.0 + extra(lap.DistanceOf(i));
  }
  return lap;
}

// Linear between two distances: `seconds` lost (or gained, negative) from `from_m` to `to_m`.
std::function<double(double)> Loses(double from_m, double to_m, double seconds) {
  // Clamped to 0 before from_m and to 1 after to_m; Loses(400, 600, 0.30) gives 0.15 s at 500 m
  // and the full 0.30 s from 600 m on.
  return [=](double d) { return seconds * std::clamp((d - from_m) / (to_m - from_m), 0.0, 1.0); };
}

TEST(LapComparisonTest, SectorsAddUpAndTheStretchesShowWhereTimeWentAndCame) {
  const LapTrace a = Lap();
  const auto lost = Loses(400.0, 600.0, 0.30);
  const auto gained = Loses(2500.0, 2700.0, -0.12);
  const LapTrace b = Lap([&](double d) { return lost(d) + gained(d); });
  // Lines at 1000 and 2000 m put the 0.30 s loss in sector 1 and the 0.12 s gain in sector 3, so
  // the total is 0.18 s.
  const auto comparison = CompareLaps(a, b, {1000.0, 2000.0});
  ASSERT_TRUE(comparison);
  EXPECT_NEAR(comparison->delta_s, 0.18, 1e-9);
  EXPECT_NEAR(comparison->sectors_s[0], 0.30, 1e-9);
  EXPECT_NEAR(comparison->sectors_s[1], 0.0, 1e-9);
  EXPECT_NEAR(comparison->sectors_s[2], -0.12, 1e-9);
  EXPECT_NEAR(std::accumulate(comparison->sectors_s.begin(), comparison->sectors_s.end(), 0.0),
              comparison->delta_s, 1e-12);

  ASSERT_EQ(comparison->stretches.size(), kStretches);
  const Stretch* loss = nullptr;
  const Stretch* gain = nullptr;
  for (const Stretch& s : comparison->stretches) {
    EXPECT_LT(s.from_m, s.to_m);
    // Thresholds just inside each change pick out a stretch that holds nearly all of it.
    if (s.delta_s > 0.29) {
      loss = &s;
    }
    if (s.delta_s < -0.11) {
      gain = &s;
    }
  }
  ASSERT_NE(loss, nullptr);
  ASSERT_NE(gain, nullptr);
  EXPECT_NEAR(loss->from_m, 400.0, 5.0);
  EXPECT_NEAR(loss->to_m, 600.0, 5.0);
  EXPECT_NEAR(gain->from_m, 2500.0, 5.0);
  EXPECT_NEAR(gain->to_m, 2700.0, 5.0);
  for (std::size_t i = 1; i < comparison->stretches.size(); ++i) {
    EXPECT_LE(comparison->stretches[i - 1].to_m, comparison->stretches[i].from_m);
  }
}

TEST(LapComparisonTest, IdenticalLapsStillGiveTenEmptyStretches) {
  const auto comparison = CompareLaps(Lap(), Lap(), {1000.0, 2000.0});
  ASSERT_TRUE(comparison);
  EXPECT_EQ(comparison->delta_s, 0.0);
  ASSERT_EQ(comparison->stretches.size(), kStretches);
  for (const Stretch& s : comparison->stretches) {
    EXPECT_EQ(s.delta_s, 0.0);
  }
}

TEST(LapComparisonTest, LapsOfDifferentTracksAreNotCompared) {
  LapTrace other;
  other.Reset(kLength_m + 50.0);
  EXPECT_FALSE(CompareLaps(Lap(), other, {1000.0, 2000.0}));
  EXPECT_FALSE(CompareLaps(Lap(), LapTrace(), {1000.0, 2000.0}));
}

TEST(LapComparisonTest, SectorLinesComeFromTheIntermediateTimes) {
  const LapTrace a = Lap();  // 50 m/s: 20 s is 1000 m
  struct Case {
    std::optional<double> i1, i2;
    double end1_m, end2_m;
  };
  // 44 s puts the second line at 2200 m; a missing first time, times out of order, or a time past
  // the 60 s lap all give lines at the thirds.
  for (const Case& c : {Case{20.0, 44.0, 1000.0, 2200.0}, Case{std::nullopt, 44.0, 1000.0, 2000.0},
                        Case{44.0, 20.0, 1000.0, 2000.0}, Case{20.0, 90.0, 1000.0, 2000.0}}) {
    const auto ends = SectorEnds(a, c.i1, c.i2);
    EXPECT_NEAR(ends[0], c.end1_m, 1e-9);
    EXPECT_NEAR(ends[1], c.end2_m, 1e-9);
  }
}

}  // namespace
}  // namespace velmora::analysis
