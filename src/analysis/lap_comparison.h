#pragma once

#include <array>
#include <optional>
#include <vector>

#include "analysis/lap_trace.h"

namespace velmora::analysis {

// A part of the lap and the time lap B gained (negative) or lost (positive) on lap A over it.
struct Stretch {
  double from_m = 0.0;
  double to_m = 0.0;
  double delta_s = 0.0;

  bool operator==(const Stretch&) const = default;
};

// Two laps of one track laid over each other by distance.
struct LapComparison {
  double delta_s = 0.0;               // B's lap time minus A's
  std::array<double, 3> sectors_s{};  // B minus A per sector; they add up to delta_s
  // Where the most time went or came: the stretches of the lap over which the running delta kept moving
  // one way, the kStretches largest by size, in the order of the lap. They need not cover the lap.
  std::vector<Stretch> stretches;
};

inline constexpr std::size_t kStretches = 10;

// Compares B with A on A's grid. `sector_ends_m` are the distances of the two sector lines (where A
// crossed them). Both traces must be laps of the same track (lengths within a metre); nothing otherwise.
std::optional<LapComparison> CompareLaps(const LapTrace& a, const LapTrace& b,
                                         const std::array<double, 2>& sector_ends_m);

// The sector lines of a lap from its intermediate times (the simulator's): where the lap's trace had run
// them. Without them, the lap in thirds.
std::array<double, 2> SectorEnds(const LapTrace& lap, std::optional<double> intermediate1_s,
                                 std::optional<double> intermediate2_s);

}  // namespace velmora::analysis
