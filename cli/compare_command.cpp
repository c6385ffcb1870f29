// velmora-cli compare: two recorded laps laid over each other by distance.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "analysis/lap_comparison.h"
#include "command_line.h"
#include "common_options.h"
#include "history/recorded_laps.h"
#include "history_file.h"
#include "json_writer.h"
#include "race/lap_time_text.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

// A lap as the command line names it: SESSION:LAP, or nothing for "best".
struct LapName {
  // After a successful parse, session and lap are both at least 1, because Positive refuses
  // anything else.
  std::int64_t session = 0;
  int lap = 0;
};

// from_chars must use up the whole text. For example, "12x" fails the end check, "0" and "-3" fail
// value <= 0, and a number too large for T fails with an error.
template <typename T>
std::optional<T> Positive(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
    return std::nullopt;
  }
  return value;
}

// SESSION:LAP, "best" (nullopt inside), or no lap name at all (false).
bool ParseLapName(std::string_view text, std::optional<LapName>& name) {
  // For example, "3:7" gives session 3, lap 7. "3:" leaves empty lap text, which fails. "1:2:3"
  // splits at the first colon, and "2:3" fails the end check.
  if (text == "best") {
    name.reset();
    return true;
  }
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  const auto session = Positive<std::int64_t>(text.substr(0, colon));
  const auto lap = Positive<int>(text.substr(colon + 1));
  if (!session || !lap) {
    return false;
  }
  name = LapName{*session, *lap};
  return true;
}

std::string Signed(double seconds) {
  char text[32];
  // %+ always prints a sign and three decimals: 0.5 prints "+0.500" and -1.25 prints "-1.250".
  std::snprintf(text, sizeof text, "%+.3f", seconds);
  return text;
}

void PrintText(const history::RecordedLap& a, const history::RecordedLap& b,
               const analysis::LapComparison& comparison, std::ostream& out) {
  // Each pair holds a pointer, so both laps print through the same loop body.
  for (const auto& [label, lap] : {std::pair{"A", &a}, std::pair{"B", &b}}) {
    out << label << "\tsession " << lap->session << " lap " << lap->lap << "\t"
        << FormatValue(static_cast<float>(lap->lap_time_s)) << "\n";
  }
  out << "delta (B - A)\t" << Signed(comparison.delta_s) << "\n";
  for (std::size_t i = 0; i < comparison.sectors_s.size(); ++i) {
    out << "sector " << i + 1 << "\t" << Signed(comparison.sectors_s[i]) << "\n";
  }
  out << "stretches (from m, to m, B - A):\n";
  for (const analysis::Stretch& stretch : comparison.stretches) {
    char line[96];
    // Stretch ends are rounded to whole metres, and the difference keeps its sign.
    std::snprintf(line, sizeof line, "%.0f\t%.0f\t%s\n", stretch.from_m, stretch.to_m,
                  Signed(stretch.delta_s).c_str());
    out << line;
  }
}

void PrintJson(const history::RecordedLap& a, const history::RecordedLap& b,
               const analysis::LapComparison& comparison, std::ostream& out) {
  JsonObjectWriter object(out, 0);
  for (const auto& [key, lap] : {std::pair{"a", &a}, std::pair{"b", &b}}) {
    // Each member writer is closed before the next key is written to `object`, and the stretches
    // array is closed before `object` itself.
    JsonObjectWriter member = object.Object(key);
    member.Number("session", lap->session);
    // The lap number is widened to std::int64_t for Number.
    member.Number("lap", static_cast<std::int64_t>(lap->lap));
    member.Number("lap_time_s", lap->lap_time_s);
    member.Close();
  }
  object.Number("delta_s", comparison.delta_s);
  object.Numbers("sectors", comparison.sectors_s);
  JsonArrayWriter stretches = object.Array("stretches");
  for (const analysis::Stretch& stretch : comparison.stretches) {
    JsonObjectWriter member = stretches.Object();
    member.Number("from_m", stretch.from_m);
    member.Number("to_m", stretch.to_m);
    member.Number("delta_s", stretch.delta_s);
    member.Close();
  }
  stretches.Close();
  object.Close();
  out << "\n";
}

int RunCompare(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::string db;
  bool json = false;
  // Once Parse succeeds, both positionals were given, so nullopt here can only mean "best".
  std::optional<LapName> names[2];
  CommandLine line;
  AddDbOption(line, db);
  line.Flag("--json", json);
  for (const auto& [label, name] : {std::pair{"A", &names[0]}, std::pair{"B", &names[1]}}) {
    // The pointer is captured by value and points into `names`, which lives as long as `line`.
    line.Positional(label, [name](const std::string& value) {
      return ParseLapName(value, *name) ? std::string()
                                        : "\"" + value + "\" is not a lap (SESSION:LAP or best)";
    });
  }
  if (const std::string problem = line.Parse(arguments); !problem.empty()) {
    return RefuseCommandLine(kCompareCommand, problem, err);
  }
  // --db's callback runs only when the option appears, so a missing --db is caught here, after
  // Parse.
  if (db.empty()) {
    return RefuseCommandLine(kCompareCommand, "--db FILE names the history file", err);
  }
  // "best" is resolved against the other lap's simulator and track length, so at least one lap
  // must be named.
  if (!names[0] && !names[1]) {
    return RefuseCommandLine(
        kCompareCommand,
        "best is the best lap for the other lap's simulator and track, so one lap must be SESSION:LAP", err);
  }
  std::unique_ptr<history::HistoryStore> store;
  if (const int opened = OpenHistory(db, history::HistoryStore::Access::kRead, store, err, "compare");
      opened != 0) {
    return opened;
  }
  try {
    std::optional<history::RecordedLap> laps[2];
    // The named lap first: "best" is the best for its simulator and track.
    for (const std::size_t i : {names[0] ? 0U : 1U, names[0] ? 1U : 0U}) {
      if (names[i]) {
        auto loaded = history::LoadRecordedLap(*store, names[i]->session, names[i]->lap);
        // LoadRecordedLap returns either the lap or the reason it cannot serve, and that reason is
        // printed as given.
        if (const auto* unavailable = std::get_if<history::LapUnavailable>(&loaded)) {
          err << "velmora-cli compare: " << unavailable->message << "\n";
          return kExitHistoryFile;
        }
        laps[i] = std::move(std::get<history::RecordedLap>(loaded));
      } else {
        // The loop order guarantees this slot was filled on the previous pass.
        const history::RecordedLap& other = *laps[1 - i];
        laps[i] = history::BestRecordedLap(*store, other.simulator, other.track_length_m);
        if (!laps[i]) {
          char length[32];
          std::snprintf(length, sizeof length, "%.0f", other.track_length_m);
          err << "velmora-cli compare: the file holds no lap of " << other.simulator << " on a track of "
              << length << " m that can serve as a reference\n";
          return kExitHistoryFile;
        }
      }
    }
    const history::RecordedLap& a = *laps[0];
    const history::RecordedLap& b = *laps[1];
    // The sector lines come from lap A's trace and its two intermediate times, and both traces are
    // measured against them.
    const auto comparison = analysis::CompareLaps(
        a.trace, b.trace, analysis::SectorEnds(a.trace, a.intermediate1_s, a.intermediate2_s));
    // CompareLaps returns nothing for laps of different track lengths, and this message reports
    // that case.
    if (!comparison) {
      err << "velmora-cli compare: lap " << a.lap << " of session " << a.session << " and lap " << b.lap
          << " of session " << b.session << " are laps of tracks of different lengths\n";
      return kExitHistoryFile;
    }
    json ? PrintJson(a, b, *comparison, out) : PrintText(a, b, *comparison, out);
  } catch (const history::SqliteError& error) {
    err << "velmora-cli compare: cannot read " << db << ": " << error.what() << "\n";
    return kExitHistoryFile;
  }
  // A failed write leaves `out` in a failed state, so the command exits 1 instead of 0.
  out << std::flush;
  return out ? 0 : 1;
}

}  // namespace

// Registers the subcommand's name, usage line, help text and runner. The help text is printed for
// --help before any parsing.
const Subcommand kCompareCommand{
    "compare", "--db FILE A B [--json]",
    "Lays two recorded laps of the history file FILE over each other by distance. A and B are each\n"
    "SESSION:LAP (a session's number as sessions lists it, and a lap's number) or best: the fastest lap\n"
    "of the file for the other lap's simulator and track length that can serve as a reference. Prints\n"
    "both laps' times, the difference B - A, the difference in each of the three sectors (they add up to\n"
    "it; the sector lines lie where lap A crossed them), and the ten stretches of track where the most\n"
    "time went or came: where the running difference kept moving one way, with their start and end in\n"
    "metres from the line and the time B lost (+) or gained (-) over each, in the order of the lap.\n"
    "With --json it prints one object: \"a\" and \"b\" (each with \"session\", \"lap\" and \"lap_time_s\"),\n"
    "\"delta_s\", \"sectors\" (three differences in seconds) and \"stretches\" (objects with \"from_m\",\n"
    "\"to_m\" and \"delta_s\").\n"
    "Both laps must be whole, as a reference lap must: started and ended at the line, followed all the\n"
    "way with the lap distance rising, not through the pit lane, not the lap under way when the\n"
    "recording began, without a gap of several samples, and with a time from line to line that agrees\n"
    "with the lap time. A lap that is not, a missing file, session or lap, or laps of different track\n"
    "lengths exit with status 7 and the reason (for a lap, its name in brackets: pit_lane,\n"
    "attached_mid_lap, reset, gap, too_few_samples, no_lap_time, time_disagrees, no_track_length).",
    RunCompare};

}  // namespace velmora::cli
