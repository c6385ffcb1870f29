/*
 * Maps lap distance to elapsed time and back on a grid that Reset sizes, interpolating linearly
 * between neighbouring points. DistanceOf holds the last point to the track length, so both
 * lookups treat the shorter last span alike.
 */
#include "analysis/lap_trace.h"

#include <algorithm>
#include <cmath>

namespace velmora::analysis {

void LapTrace::Reset(double track_length_m, double step_m) {
  track_length_m_ = track_length_m > 0.0 && std::isfinite(track_length_m) ? track_length_m : 0.0;
  step_m_ = step_m > 0.0 ? step_m : kGridStep_m;
  if (track_length_m_ <= 0.0) {
    times_s_.clear();
    return;
  }
  // The tiny subtraction keeps an exact multiple from gaining a spare point: 100 m at 5 m gives 20
  // spans and 21 points, while 5793 m gives 1159 spans, the last one 3 m long.
  const auto spans = static_cast<std::size_t>(std::ceil(track_length_m_ / step_m_ - 1e-9));
  times_s_.assign(spans + 1, 0.0);
}

double LapTrace::DistanceOf(std::size_t i) const {
  return std::min(static_cast<double>(i) * step_m_, track_length_m_);
}

double LapTrace::TimeAt(double lap_distance_m) const {
  if (times_s_.empty() || !(lap_distance_m > 0.0)) {
    return times_s_.empty() ? 0.0 : times_s_.front();
  }
  if (lap_distance_m >= track_length_m_) {
    return times_s_.back();
  }
  const double position = lap_distance_m / step_m_;
  // Holding i to the second-last point keeps i + 1 inside the grid, and a non-empty trace has at
  // least two points. For example, 12 m at a 5 m step gives i 2, from 10 m, along 0.4.
  const auto i = std::min(static_cast<std::size_t>(position), times_s_.size() - 2);
  const double from_m = DistanceOf(i);
  const double span_m = DistanceOf(i + 1) - from_m;
  const double along = span_m > 0.0 ? (lap_distance_m - from_m) / span_m : 0.0;
  return times_s_[i] + (times_s_[i + 1] - times_s_[i]) * along;
}

double LapTrace::DistanceAt(double elapsed_s) const {
  if (times_s_.empty() || !(elapsed_s > times_s_.front())) {
    return 0.0;
  }
  if (elapsed_s >= times_s_.back()) {
    return track_length_m_;
  }
  // Times never fall along a trace, so the first point past the time bounds the span.
  const auto after = std::upper_bound(times_s_.begin(), times_s_.end(), elapsed_s);
  const auto i = static_cast<std::size_t>(after - times_s_.begin()) - 1;
  const double span_s = times_s_[i + 1] - times_s_[i];
  const double along = span_s > 0.0 ? (elapsed_s - times_s_[i]) / span_s : 0.0;
  return DistanceOf(i) + (DistanceOf(i + 1) - DistanceOf(i)) * along;
}

}  // namespace velmora::analysis
