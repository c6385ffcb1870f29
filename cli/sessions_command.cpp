// velmora-cli sessions: the sessions a history file holds.
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "command_line.h"
#include "common_options.h"
#include "history_file.h"
#include "json_writer.h"
#include "race/lap_time_text.h"
#include "race/session.h"
#include "subcommand.h"
#include "text/utf8_text.h"

namespace velmora::cli {
namespace {

// Beyond this a figure of a history file is a damaged one, shown as none rather than converted.
constexpr double kLongest_s = 1e9;

// "1:02:03" for a duration in seconds.
std::string Duration(double seconds) {
  // The negated test also catches NaN, which fails every comparison, so NaN and anything over 1e9
  // seconds show "-".
  if (!(seconds <= kLongest_s)) {
    return "-";
  }
  // Negative durations count as zero, and fractions are dropped rather than rounded: 3725.9 s
  // gives 3725 and prints "1:02:05".
  const long long whole = seconds > 0.0 ? static_cast<long long>(seconds) : 0;
  char text[32];
  // Hours do not wrap at 24. The longest text that kLongest_s allows, "277777:46:40", fits the
  // 32-byte buffer.
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// The JSON output is not checked against kLongest_s: duration_s and track_length_m are written as
// stored, and only best_lap_s becomes null, and only when it is absent. A newline follows the
// array.
void PrintJson(const std::vector<history::SessionSummary>& sessions, std::ostream& out) {
  JsonArrayWriter array(out, 0);
  for (const history::SessionSummary& session : sessions) {
    JsonObjectWriter object = array.Object();
    object.Number("id", session.id);
    object.String("started_at", session.info.started_at);
    object.String("source", session.info.source);
    object.String("simulator", session.info.simulator);
    object.String("simulator_version", session.info.simulator_version);
    object.Number("track_length_m", session.info.track_length_m);
    // The session type is given twice, as its number and as the name the table shows.
    object.Number("session_type", static_cast<std::int64_t>(session.info.session_type));
    object.String("session_type_name", TSessionGTR::FormatTypeSession(session.info.session_type));
    object.Bool("attached_mid_race", session.info.attached_mid_race);
    object.Number("laps", static_cast<std::int64_t>(session.laps));
    if (session.best_lap_s) {
      object.Number("best_lap_s", *session.best_lap_s);
    } else {
      object.Null("best_lap_s");
    }
    object.Number("duration_s", session.duration_s);
    object.Close();
  }
  array.Close();
  out << "\n";
}

// An absent lap time or one over 1e9 seconds in magnitude shows "-", and so does NaN, because its
// comparison fails. The value is narrowed to float before FormatValue.
std::string LapTime(const std::optional<double>& seconds) {
  return seconds && std::abs(*seconds) <= kLongest_s ? FormatValue(static_cast<float>(*seconds)) : "-";
}

// A text of the file as the terminal may show it: a tab or an escape sequence in a name must neither
// shift the columns nor reach the terminal.
std::string Shown(const std::string& text) {
  // Empty texts become "-" so that the column is never blank. Only the simulator and version
  // columns use this; started_at and source are escaped but may print empty.
  return text.empty() ? "-" : text::EscapedControls(text);
}

void PrintTable(const std::vector<history::SessionSummary>& sessions, std::ostream& out) {
  // The last column, "length", holds the duration that Duration formats, not the track length.
  out << "id\tstarted (UTC)\tsource\tsimulator\tversion\tsession\tlaps\tbest lap\tlength\n";
  for (const history::SessionSummary& session : sessions) {
    out << session.id << "\t" << text::EscapedControls(session.info.started_at) << "\t"
        << text::EscapedControls(session.info.source) << "\t" << Shown(session.info.simulator) << "\t"
        << Shown(session.info.simulator_version) << "\t"
        << TSessionGTR::FormatTypeSession(session.info.session_type) << "\t" << session.laps << "\t"
        << LapTime(session.best_lap_s) << "\t" << Duration(session.duration_s) << "\n";
  }
}

// Parses --db and --json, falls back to the default history file, and opens it for reading. It
// then reads the session summaries and prints them as a table or as JSON.
int RunSessions(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::string db;
  bool json = false;
  CommandLine line;
  AddDbOption(line, db);
  line.Flag("--json", json);
  if (const std::string problem = line.Parse(arguments); !problem.empty()) {
    return RefuseCommandLine(kSessionsCommand, problem, err);
  }
  if (db.empty()) {
    db = DefaultHistoryFile().string();
  }
  std::unique_ptr<history::HistoryStore> store;
  // OpenHistory reports its own failure on err, and its nonzero status is passed through
  // unchanged.
  if (const int opened = OpenHistory(db, history::HistoryStore::Access::kRead, store, err, "sessions");
      opened != 0) {
    return opened;
  }
  std::vector<history::SessionSummary> sessions;
  try {
    // A SqliteError while reading gives kExitHistoryFile, the status 7 that the help text names.
    sessions = store->Sessions();
  } catch (const history::SqliteError& error) {
    err << "velmora-cli sessions: cannot read " << db << ": " << error.what() << "\n";
    return kExitHistoryFile;
  }
  json ? PrintJson(sessions, out) : PrintTable(sessions, out);
  out << std::flush;
  // Status 1 when writing to standard output failed, for instance on a closed pipe.
  return out ? 0 : 1;
}

}  // namespace

// The JSON keys that the help text lists are the ones PrintJson writes, in the same order.
const Subcommand kSessionsCommand{
    "sessions", "[--db FILE] [--json]",
    "Lists the sessions recorded in the history file FILE (by default the one record writes), one a\n"
    "line with tabs between the columns: the session's number, its start (UTC), the source, the\n"
    "simulator and its version, the session type, the laps recorded, the best of them and the length\n"
    "recorded. With --json it prints one JSON array of objects with the keys \"id\", \"started_at\",\n"
    "\"source\", \"simulator\", \"simulator_version\", \"track_length_m\", \"session_type\",\n"
    "\"session_type_name\", \"attached_mid_race\", \"laps\", \"best_lap_s\" (null when none) and\n"
    "\"duration_s\". In the table, control characters of the file's texts are shown as \\xNN (\\u00NN\n"
    "for U+0080 to U+009F), and a best lap or a length beyond any real one as \"-\". A file that is\n"
    "missing, not a history file or damaged (a sample at a time that is no finite number, a view in\n"
    "the place of a table) exits with status 7.",
    RunSessions};

}  // namespace velmora::cli
