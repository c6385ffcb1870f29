// velmora-cli export: a recorded session as a lap data log for analysis software.
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "command_line.h"
#include "common_options.h"
#include "history/ld_export.h"
#include "history_file.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

constexpr int kExitExportFailed = 6;

std::optional<long long> Positive(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
    return std::nullopt;
  }
  return value;
}

// "FROM-TO", laps counted from 1, FROM not after TO.
std::optional<std::pair<int, int>> LapRange(std::string_view text) {
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  const auto from = Positive(text.substr(0, dash));
  const auto to = Positive(text.substr(dash + 1));
  if (!from || !to || *from > *to || *to > 32767) {
    return std::nullopt;
  }
  return std::pair{static_cast<int>(*from), static_cast<int>(*to)};
}

int RunExport(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::string db;
  std::int64_t session = 0;
  std::optional<std::pair<int, int>> laps;
  std::string output_text;
  CommandLine line;
  AddDbOption(line, db);
  AddSessionOption(line, session);
  line.Option("--laps", [&laps](const std::string& value) {
    laps = LapRange(value);
    return laps ? std::string() : std::string("--laps takes FROM-TO, two lap numbers with FROM not after TO");
  });
  line.Option("--format", [](const std::string& value) {
    return value == "ld" ? std::string() : "the only format is ld (not \"" + value + "\")";
  });
  line.Positional("OUT.ld", output_text);
  if (const std::string problem = line.Parse(arguments); !problem.empty()) {
    return RefuseCommandLine(kExportCommand, problem, err);
  }
  if (db.empty() || session == 0 || !line.Given("--format")) {
    return RefuseCommandLine(kExportCommand, "--db FILE, --session N and --format ld say what to export",
                             err);
  }
  const std::filesystem::path output = output_text;
  if (output.extension() != ".ld") {
    return RefuseCommandLine(kExportCommand,
                             "the log's name ends in .ld (the lap markers go beside it in .ldx)", err);
  }
  std::unique_ptr<history::HistoryStore> store;
  if (const int opened = OpenHistory(db, history::HistoryStore::Access::kRead, store, err, "export");
      opened != 0) {
    return opened;
  }
  std::variant<history::LdExportDone, history::LdExportFailed> result;
  try {
    result = history::ExportLd(*store, session, laps, output);
  } catch (const history::SqliteError& error) {
    err << "velmora-cli export: cannot read " << db << ": " << error.what() << "\n";
    return kExitHistoryFile;
  }
  if (const auto* failed = std::get_if<history::LdExportFailed>(&result)) {
    err << "velmora-cli export: " << failed->message << "\n";
    return failed->kind == history::LdExportFailed::Kind::kWrite ? kExitExportFailed : kExitHistoryFile;
  }
  const auto& done = std::get<history::LdExportDone>(result);
  out << "wrote " << done.ld_path.string() << " (" << history::LdExportChannels().size() << " channels, "
      << done.points << " points at " << done.rate_hz << " Hz) and " << done.ldx_path.string() << " ("
      << done.laps << " lap markers)\n"
      << std::flush;
  return out ? 0 : 1;
}

}  // namespace

const Subcommand kExportCommand{
    "export", "--db FILE --session N [--laps FROM-TO] --format ld OUT.ld",
    "Writes session N of the history file FILE (or only its laps FROM to TO) as a MoTeC i2 lap data\n"
    "log OUT.ld, and beside it OUT.ldx with a lap marker at the end of each lap. The log's header holds\n"
    "the simulator (as the vehicle), its version, the track length (as the venue) and the session's date\n"
    "and time (UTC); its channels, all at one fixed rate (the recording interval's, each point the\n"
    "sample nearest its time), are Ground Speed (km/h), Throttle Pos, Brake Pos and Clutch Pos (%),\n"
    "Gear, Engine RPM (rpm), Lap Distance (m), Fuel Level (l), the twelve tread temperatures (Tyre Temp\n"
    "FL Outer ... RR Inner, C), Tyre Pres FL ... RR (kPa), Brake Temp FL ... RR (C), Tyre Wear FL ... RR\n"
    "(%), Water Temp and Oil Temp (C). Both files are written whole or not at all. Prints what it\n"
    "wrote. A missing file, session or lap, or a session without samples, exits with status 7; a file\n"
    "that cannot be written with status 6.",
    RunExport};

}  // namespace velmora::cli
