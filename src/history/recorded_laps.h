#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/car_cycle.h"
#include "analysis/lap_trace.h"
#include "analysis/reference_rule.h"
#include "history/history_store.h"

namespace velmora::history {

// A recorded lap that can serve as a reference: its trace ends on its lap time exactly.
struct RecordedLap {
  std::int64_t session = 0;
  int lap = 0;
  double lap_time_s = 0.0;
  std::optional<double> intermediate1_s;
  std::optional<double> intermediate2_s;
  std::string simulator;
  double track_length_m = 0.0;
  analysis::LapTrace trace;
};

// Why a recorded lap could not be had, in words for the user ("session 4 holds no lap 9", "lap 3 of
// session 1 cannot serve as a reference: it went through the pit lane").
struct LapUnavailable {
  enum class Kind { kNoSession, kNoLap, kCannotServe };
  Kind kind = Kind::kNoLap;
  analysis::LapRefusal refusal = analysis::LapRefusal::kNone;  // for kCannotServe
  std::string message;
};

// Lap `lap` of `session` from the file: its samples followed from the line before it to the line after
// it, as a live car's cycles are (analysis::LapFollower), and judged by the same rule. The samples' clock
// is the simulator's session clock where it runs through the lap, else the recording's own time line.
// Throws SqliteError when the file cannot be read.
std::variant<RecordedLap, LapUnavailable> LoadRecordedLap(HistoryStore& store, std::int64_t session, int lap);

// The fastest lap of the file that can serve as a reference, for this simulator (the window title the
// sessions keep) and track length (within half a metre); nothing when none can. Looks at the
// `candidates` fastest laps at most, so a file of only broken laps stays quick.
std::optional<RecordedLap> BestRecordedLap(HistoryStore& store, std::string_view simulator,
                                           double track_length_m, int candidates = 50);

// A sample of the file as a read cycle.
analysis::CarCycle CycleOfSample(double clock_s, const TGameData& record, double track_length_m);

}  // namespace velmora::history
