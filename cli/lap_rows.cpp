/*
 * Turns one row of the lap grid into a compact JSON object on a single line. The keys come in a
 * fixed order, each time cell is converted to seconds, and a cell the row leaves empty is written
 * as null.
 */
#include "lap_rows.h"

#include "text/number_text.h"

namespace velmora::cli {
namespace {

// The shortest text that reads back as the same double, so 89.5 stays 89.5.
std::string JsonNumber(const std::optional<double>& value) {
  return value ? text::JsonNumber(*value) : "null";
}

std::string JsonTime(const std::optional<std::string>& text) {
  return JsonNumber(text ? SecondsOfLapTime(*text) : std::nullopt);
}

}  // namespace

std::string LapRowJson(const TLapRow& row) {
  // Built without spaces or line breaks, unlike JsonObjectWriter's output, so that each row stays
  // exactly one line for line-by-line readers.
  std::string line = "{\"lap\":" + std::to_string(row.Lap);
  line += ",\"intermediate1\":" + JsonTime(row.Sector1);
  line += ",\"intermediate2\":" + JsonTime(row.Sector2);
  line += ",\"final\":" + JsonTime(row.Final);
  line += ",\"sector1\":" + JsonTime(row.BestSector1);
  line += ",\"sector2\":" + JsonTime(row.BestSector2);
  line += ",\"sector3\":" + JsonTime(row.BestSector3);
  line += ",\"average_speed\":" + JsonNumber(row.AverageSpeed);
  line += ",\"max_speed\":" + JsonNumber(row.MaximumSpeed);
  line += ",\"fuel\":" + JsonNumber(row.Fuel);
  line += "}";
  return line;
}

}  // namespace velmora::cli
