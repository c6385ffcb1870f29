/*
 * Rebuilds a recorded lap from the history file by replaying its stored samples through an
 * analysis::LapFollower, the same path live read cycles take, and turns the follower's verdict
 * into a RecordedLap or a worded LapUnavailable. LoadRecordedLap checks the session and its laps
 * row first, reads the samples a margin either side of the lap, chooses one clock for all of them,
 * and feeds them in as cycles built by CycleOfSample. When the recording stops just short of the
 * lap's line, the crossing is extrapolated from the last sample. BestRecordedLap asks SQL for the
 * fastest eligible laps and returns the first one LoadRecordedLap accepts.
 */
#include "history/recorded_laps.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/lap_follower.h"

namespace velmora::history {
namespace {

// Samples read either side of a lap's recorded span: enough for the sample before its first line and the
// one after its last, at any recording interval.
constexpr double kMargin_s = 10.0;
// A recording that ended with a lap: its last sample lies at most this long before the line.
constexpr double kLastSampleReach_s = 1.0;

// One sample as read from the store, kept in the order ForEachSample hands them over so the
// follower sees them in sequence.
struct Sample {
  double time_s;
  TGameData record;
};

// Builds a kCannotServe result whose message joins the refusal's reason and, in parentheses, its
// name.
LapUnavailable CannotServe(std::int64_t session, int lap, analysis::LapRefusal refusal) {
  return {LapUnavailable::Kind::kCannotServe, refusal,
          "lap " + std::to_string(lap) + " of session " + std::to_string(session) +
              " cannot serve as a reference: " + std::string(analysis::RefusalReason(refusal)) + " (" +
              std::string(analysis::RefusalName(refusal)) + ")"};
}

// Whether the simulator's session clock runs forward through the samples.
bool SessionClockRuns(const std::vector<Sample>& samples) {
  // Fewer than two samples cannot show a running clock; false makes the caller use the recording's
  // own time line.
  if (samples.size() < 2) {
    return false;
  }
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // A single step back anywhere rejects the session clock for the whole span.
    if (samples[i].record.TimerSession < samples[i - 1].record.TimerSession) {
      return false;
    }
  }
  // Non-decreasing is not enough: a clock that stood still from first to last sample is rejected
  // too.
  return samples.back().record.TimerSession > samples.front().record.TimerSession;
}

}  // namespace

analysis::CarCycle CycleOfSample(double clock_s, const TGameData& record, double track_length_m) {
  analysis::CarCycle cycle;
  cycle.clock_s = clock_s;
  cycle.lap_count = record.NombreTour;
  cycle.distance_m = record.Distance;
  // A positive session track length wins over the sample's own; for example, a summary of 0 and a
  // sample of 5400 gives 5400.
  cycle.track_length_m = track_length_m > 0.0 ? track_length_m : record.LongueurCircuit;
  cycle.in_pit_lane = record.InPit != 0;
  cycle.last_lap_s = record.TempsDernierTour;
  cycle.speed_m_s = record.Vitesse;
  return cycle;
}

std::variant<RecordedLap, LapUnavailable> LoadRecordedLap(HistoryStore& store, std::int64_t session,
                                                          int lap) {
  const auto summary = store.Session(session);
  if (!summary) {
    return LapUnavailable{LapUnavailable::Kind::kNoSession, analysis::LapRefusal::kNone,
                          "the file holds no session " + std::to_string(session)};
  }
  const std::vector<LapRecord> laps = store.Laps(session);
  const auto row = std::find_if(laps.begin(), laps.end(), [&](const LapRecord& r) { return r.lap == lap; });
  if (row == laps.end()) {
    return LapUnavailable{LapUnavailable::Kind::kNoLap, analysis::LapRefusal::kNone,
                          "session " + std::to_string(session) + " holds no lap " + std::to_string(lap)};
  }
  if (row->attached_mid_race) {
    return CannotServe(session, lap, analysis::LapRefusal::kAttachedMidLap);
  }
  // A missing time becomes 0, and the negated test below also rejects negative and NaN times.
  const double lap_time_s = row->lap_time_s.value_or(0.0);
  if (!(lap_time_s > 0.0)) {
    return CannotServe(session, lap, analysis::LapRefusal::kNoLapTime);
  }

  std::vector<Sample> samples;
  store.ForEachSample(session, row->started_s - kMargin_s, row->ended_s + kMargin_s,
                      [&](double time_s, const TGameData& record) {
                        samples.push_back({time_s, record});
                        return true;
                      });
  // Decided once, so the follower never sees a mix of the two clocks.
  const bool session_clock = SessionClockRuns(samples);
  analysis::LapFollower follower;
  // Called at most once, on the follower's verdict for `lap`; on acceptance it moves the
  // follower's trace into the result.
  auto judged = [&](const analysis::FinishedLap& finished,
                    double track_length_m) -> std::variant<RecordedLap, LapUnavailable> {
    if (finished.refusal != analysis::LapRefusal::kNone) {
      return CannotServe(session, lap, finished.refusal);
    }
    RecordedLap recorded;
    recorded.session = session;
    recorded.lap = lap;
    recorded.lap_time_s = lap_time_s;
    recorded.intermediate1_s = row->intermediate1_s;
    recorded.intermediate2_s = row->intermediate2_s;
    recorded.simulator = summary->info.simulator;
    recorded.track_length_m = track_length_m;
    recorded.trace = std::move(follower.FinishedTrace());
    return recorded;
  };
  for (const Sample& sample : samples) {
    const double clock_s = session_clock ? static_cast<double>(sample.record.TimerSession) : sample.time_s;
    const analysis::CarCycle cycle = CycleOfSample(clock_s, sample.record, summary->info.track_length_m);
    // The laps row's time is offered only on cycles whose lap count equals `lap`; every other
    // cycle gets 0.
    const analysis::FinishedLap* finished = follower.Update(cycle, cycle.lap_count == lap ? lap_time_s : 0.0);
    // A verdict on another lap, such as the one before within the margin, is passed over.
    if (finished != nullptr && finished->lap == lap) {
      return judged(*finished, cycle.track_length_m);
    }
  }
  // The recording's last lap: it ended with the lap, before a sample past the line was taken. The line
  // is placed where the last sample's speed puts it, when that sample was close enough to it.
  if (!samples.empty() && samples.back().record.NombreTour == lap - 1 &&
      samples.back().record.Vitesse > 1.0F) {
    const Sample& last = samples.back();
    const double clock_s = session_clock ? static_cast<double>(last.record.TimerSession) : last.time_s;
    analysis::CarCycle end = CycleOfSample(clock_s, last.record, summary->info.track_length_m);
    const double to_line_m = end.track_length_m - analysis::LapDistance(end);
    // Example: track 5000 m, 30 m left at 60 m/s; 30 is within 60 × 1, so the crossing is put 0.5
    // s after the last sample's clock.
    if (to_line_m >= 0.0 && to_line_m <= end.speed_m_s * kLastSampleReach_s) {
      end.clock_s += to_line_m / end.speed_m_s;
      end.lap_count = lap;
      // The made-up cycle has crossed: its lap count is raised to `lap` and its distance set to
      // whole laps.
      end.distance_m = lap * end.track_length_m;
      if (const analysis::FinishedLap* finished = follower.Update(end, lap_time_s);
          finished != nullptr && finished->lap == lap) {
        return judged(*finished, end.track_length_m);
      }
    }
  }
  // The samples never showed the lap from line to line: the recording began inside it, or ended or
  // paused before its end.
  const bool began_inside = samples.empty() || samples.front().record.NombreTour >= lap - 1;
  return CannotServe(session, lap,
                     began_inside ? analysis::LapRefusal::kAttachedMidLap : analysis::LapRefusal::kGap);
}

std::optional<RecordedLap> BestRecordedLap(HistoryStore& store, std::string_view simulator,
                                           double track_length_m, int candidates) {
  // Same simulator, track length within 0.5 m, a positive lap time and not attached mid race; ties
  // go to the lower session and lap, so the order is fixed.
  Statement fastest(store.Connection(),
                    "SELECT l.session_id, l.lap FROM laps l JOIN sessions s ON s.id = l.session_id "
                    "WHERE s.simulator = ? AND abs(s.track_length_m - ?) < 0.5 AND l.lap_time_s > 0 "
                    "AND l.attached_mid_race = 0 ORDER BY l.lap_time_s, l.session_id, l.lap LIMIT ?");
  fastest.Bind(1, simulator);
  fastest.Bind(2, track_length_m);
  // In SQLite a negative LIMIT means no limit, and 0 yields no rows.
  fastest.Bind(3, candidates);
  std::vector<std::pair<std::int64_t, int>> laps;
  while (fastest.Step()) {
    laps.emplace_back(fastest.Integer(0), static_cast<int>(fastest.Integer(1)));
  }
  for (const auto& [session, lap] : laps) {
    auto loaded = LoadRecordedLap(store, session, lap);
    // Refused laps are skipped; the first accepted one, which is the fastest, is returned.
    if (auto* recorded = std::get_if<RecordedLap>(&loaded)) {
      return std::move(*recorded);
    }
  }
  return std::nullopt;
}

}  // namespace velmora::history
