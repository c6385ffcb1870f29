#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velmora::analysis {

// Metres between the points of a lap trace: fine enough that a corner's braking shows, coarse enough
// that a lap of a long circuit is a few thousand numbers.
inline constexpr double kGridStep_m = 5.0;

// A lap as elapsed time against lap distance, on a fixed grid: point i lies `i * step` metres past the
// line, and the last point lies on the line at the lap's end (so the last spacing may be shorter).
// Times between points are interpolated linearly. A default trace is empty and holds no lap.
class LapTrace final {
 public:
  LapTrace() = default;

  // Makes the grid for a track of `track_length_m`, every time zero. Allocates; everything else a live
  // caller uses on a prepared trace does not.
  void Reset(double track_length_m, double step_m = kGridStep_m);

  bool Empty() const { return times_s_.empty(); }
  double TrackLength() const { return track_length_m_; }
  double Step() const { return step_m_; }
  std::size_t Points() const { return times_s_.size(); }
  // Metres past the line of point `i`.
  double DistanceOf(std::size_t i) const;
  // The time at the line at the lap's end: the lap time.
  double LapTime() const { return times_s_.empty() ? 0.0 : times_s_.back(); }
  // The time at `lap_distance_m`, held to the lap (before the line: 0; past its end: the lap time).
  double TimeAt(double lap_distance_m) const;
  // The distance at which the lap had run `elapsed_s`, held to the lap.
  double DistanceAt(double elapsed_s) const;

  std::span<const double> Times() const { return times_s_; }
  std::span<double> Times() { return times_s_; }

  bool operator==(const LapTrace&) const = default;

 private:
  double track_length_m_ = 0.0;
  double step_m_ = kGridStep_m;
  std::vector<double> times_s_;
};

}  // namespace velmora::analysis
