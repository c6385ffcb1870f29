#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/ld_log.h"
#include "history/history_store.h"
#include "record/game_data.h"

namespace velmora::history {

// A channel of the exported log: its names and unit there, and its value from a sample of the file.
struct LdExportChannel {
  std::string_view name;
  std::string_view short_name;
  std::string_view unit;
  analysis::LdChannel::Type type = analysis::LdChannel::Type::kFloat32;
  int decimals = 0;
  double (*value)(const TGameData& record);
};

// Every channel the export writes, in order: speed, the pedals, gear, engine speed, lap distance, fuel,
// the twelve tread temperatures, the four pressures, brake temperatures and wear figures, water and oil
// temperature. The file's samples hold them all.
const std::vector<LdExportChannel>& LdExportChannels();

struct LdExportDone {
  std::filesystem::path ld_path;
  std::filesystem::path ldx_path;
  int rate_hz = 0;
  std::size_t points = 0;  // per channel
  int laps = 0;            // lap markers
};

struct LdExportFailed {
  enum class Kind { kNoSession, kNoLap, kNoSamples, kWrite };
  Kind kind;
  std::string message;
};

// Writes session `session` (or its laps `laps->first` to `laps->second`) as a lap data log `ld_path` and
// the lap markers beside it (same name, extension .ldx). The samples are put on a fixed rate, the
// recording interval's: each point holds the sample nearest to its time. A marker stands at each lap's
// end (the laps table's `ended_s`), in seconds from the first point. Throws SqliteError when the file
// cannot be read.
std::variant<LdExportDone, LdExportFailed> ExportLd(HistoryStore& store, std::int64_t session,
                                                    std::optional<std::pair<int, int>> laps,
                                                    const std::filesystem::path& ld_path);

// "dd/mm/yyyy" and "hh:mm:ss" from the session's "2026-05-01T14:03:07.250Z".
std::pair<std::string, std::string> LdDateAndTime(std::string_view started_at);

}  // namespace velmora::history
