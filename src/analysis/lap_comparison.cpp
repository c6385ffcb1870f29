#include "analysis/lap_comparison.h"

#include <algorithm>
#include <cmath>

namespace velmora::analysis {
namespace {

// Reversals of the running delta smaller than this are noise of the sampling, not a change of who is
// gaining.
constexpr double kReversal_s = 0.01;
// Changes this small are a level stretch.
constexpr double kLevel_s = 0.001;

struct Run {
  std::size_t from = 0;
  std::size_t to = 0;
};

// The running delta's runs in one direction, turning only where it reverses by more than kReversal_s.
std::vector<Run> MonotoneRuns(const std::vector<double>& running) {
  std::vector<Run> runs;
  if (running.size() < 2) {
    return runs;
  }
  std::size_t start = 0;
  std::size_t extreme = 0;
  int direction = 0;
  for (std::size_t i = 1; i < running.size(); ++i) {
    const double from_extreme = running[i] - running[extreme];
    if (direction == 0) {
      if (std::abs(running[i] - running[start]) > kReversal_s) {
        direction = running[i] > running[start] ? 1 : -1;
        extreme = i;
      }
    } else if (from_extreme * direction > 0.0) {
      extreme = i;
    } else if (-from_extreme * direction > kReversal_s) {
      runs.push_back({start, extreme});
      start = extreme;
      extreme = i;
      direction = -direction;
    }
  }
  if (direction != 0) {
    runs.push_back({start, extreme});  // what follows the last extreme is level
  }
  // A run begins where the delta begins to move, not where the level stretch before it began.
  for (Run& run : runs) {
    std::size_t k = run.from;
    while (k + 1 < run.to && std::abs(running[k + 1] - running[run.from]) <= kLevel_s) {
      ++k;
    }
    if (k + 1 < run.to) {
      run.from = k;
    }
  }
  return runs;
}

}  // namespace

std::array<double, 2> SectorEnds(const LapTrace& lap, std::optional<double> intermediate1_s,
                                 std::optional<double> intermediate2_s) {
  const double length = lap.TrackLength();
  std::array<double, 2> ends{length / 3.0, 2.0 * length / 3.0};
  const double lap_s = lap.LapTime();
  if (intermediate1_s && intermediate2_s && *intermediate1_s > 0.0 && *intermediate2_s > *intermediate1_s &&
      *intermediate2_s < lap_s) {
    ends = {lap.DistanceAt(*intermediate1_s), lap.DistanceAt(*intermediate2_s)};
  }
  return ends;
}

std::optional<LapComparison> CompareLaps(const LapTrace& a, const LapTrace& b,
                                         const std::array<double, 2>& sector_ends_m) {
  if (a.Empty() || b.Empty() || std::abs(a.TrackLength() - b.TrackLength()) >= 1.0) {
    return std::nullopt;
  }
  LapComparison comparison;
  comparison.delta_s = b.LapTime() - a.LapTime();
  auto running_at = [&](double d) { return b.TimeAt(d) - a.TimeAt(d); };
  const double at1 = running_at(sector_ends_m[0]);
  const double at2 = running_at(sector_ends_m[1]);
  comparison.sectors_s = {at1, at2 - at1, comparison.delta_s - at2};

  std::vector<double> running(a.Points());
  for (std::size_t i = 0; i < running.size(); ++i) {
    running[i] = b.TimeAt(a.DistanceOf(i)) - a.Times()[i];
  }
  // The runs and the level parts between them; with fewer than ten, the longest pieces are halved until
  // there are ten to show (a short run where time went stays whole).
  struct Piece {
    Run run;
    bool level = false;
  };
  std::vector<Piece> pieces;
  std::size_t covered = 0;
  for (const Run& run : MonotoneRuns(running)) {
    if (run.from > covered) {
      pieces.push_back({{covered, run.from}, true});
    }
    pieces.push_back({run, false});
    covered = run.to;
  }
  if (covered + 1 < running.size()) {
    pieces.push_back({{covered, running.size() - 1}, true});
  }
  while (pieces.size() < kStretches) {
    const auto longest = std::max_element(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) {
      return x.run.to - x.run.from < y.run.to - y.run.from;
    });
    if (longest == pieces.end() || longest->run.to - longest->run.from < 2) {
      break;
    }
    const Piece second{{(longest->run.from + longest->run.to) / 2, longest->run.to}, longest->level};
    longest->run.to = second.run.from;
    pieces.insert(longest + 1, second);
  }
  std::vector<Stretch> stretches;
  for (const Piece& piece : pieces) {
    const Run& run = piece.run;
    stretches.push_back({a.DistanceOf(run.from), a.DistanceOf(run.to), running[run.to] - running[run.from]});
  }
  std::stable_sort(stretches.begin(), stretches.end(), [](const Stretch& x, const Stretch& y) {
    return std::abs(x.delta_s) > std::abs(y.delta_s);
  });
  if (stretches.size() > kStretches) {
    stretches.resize(kStretches);
  }
  std::sort(stretches.begin(), stretches.end(),
            [](const Stretch& x, const Stretch& y) { return x.from_m < y.from_m; });
  comparison.stretches = std::move(stretches);
  return comparison;
}

}  // namespace velmora::analysis
