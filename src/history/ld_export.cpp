/*
 * Writes a recorded session, or a range of its laps, as a binary log with one channel per entry of
 * LdExportChannels, plus a companion .ldx text with lap end times and the fastest lap. ExportLd
 * reads the session summary, its laps and the samples in range from HistoryStore. It derives a
 * rate from the typical step between samples and resamples every channel onto an even grid by
 * taking the nearest sample. A missing session or lap, too few samples, and a write error caught
 * as std::runtime_error all come back as LdExportFailed.
 */
#include "history/ld_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "analysis/car_cycle.h"
#include "race/lap_time_text.h"

namespace velmora::history {
namespace {

using Type = analysis::LdChannel::Type;

// Temperatures arrive in kelvin: 353.15 K gives 80 °C.
constexpr double kZeroCelsius_K = 273.15;

double Celsius(double kelvin) {
  return kelvin - kZeroCelsius_K;
}

}  // namespace

const std::vector<LdExportChannel>& LdExportChannels() {
  // Built once on first call; the vector's order is the channels' order in the log.
  static const std::vector<LdExportChannel> channels{
      {"Ground Speed", "Speed", "km/h", Type::kFloat32, 0,
       [](const TGameData& r) { return r.Vitesse * 3.6; }},
      {"Throttle Pos", "Thr", "%", Type::kFloat32, 0,
       [](const TGameData& r) { return r.Acceleration * 100.0; }},
      {"Brake Pos", "Brk", "%", Type::kFloat32, 0, [](const TGameData& r) { return r.Freinage * 100.0; }},
      {"Clutch Pos", "Clu", "%", Type::kFloat32, 0, [](const TGameData& r) { return r.Embrayage * 100.0; }},
      {"Gear", "Gear", "", Type::kInt16, 0,
       [](const TGameData& r) { return static_cast<double>(r.RapportVitesse); }},
      {"Engine RPM", "RPM", "rpm", Type::kFloat32, 0,
       [](const TGameData& r) { return r.MotorRPM * 60.0 / (2.0 * std::numbers::pi); }},
      {"Lap Distance", "LapDist", "m", Type::kFloat32, 0,
       [](const TGameData& r) {
         // Distance into the current lap, from the total distance, lap count and track length
         // through analysis::LapDistance.
         analysis::CarCycle cycle;
         cycle.lap_count = r.NombreTour;
         cycle.distance_m = r.Distance;
         cycle.track_length_m = r.LongueurCircuit;
         return analysis::LapDistance(cycle);
       }},
      {"Fuel Level", "Fuel", "l", Type::kFloat32, 0, [](const TGameData& r) { return r.Fuel; }},
      {"Tyre Temp FL Outer", "TTFLO", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantGaucheTempExterieure); }},
      {"Tyre Temp FL Centre", "TTFLC", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantGaucheTempMilieu); }},
      {"Tyre Temp FL Inner", "TTFLI", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantGaucheTempInterieure); }},
      {"Tyre Temp FR Outer", "TTFRO", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantDroitTempExterieure); }},
      {"Tyre Temp FR Centre", "TTFRC", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantDroitTempMilieu); }},
      {"Tyre Temp FR Inner", "TTFRI", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantDroitTempInterieure); }},
      {"Tyre Temp RL Outer", "TTRLO", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereGaucheTempExterieure); }},
      {"Tyre Temp RL Centre", "TTRLC", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereGaucheTempMilieu); }},
      {"Tyre Temp RL Inner", "TTRLI", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereGaucheTempInterieure); }},
      {"Tyre Temp RR Outer", "TTRRO", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereDroitTempExterieure); }},
      {"Tyre Temp RR Centre", "TTRRC", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereDroitTempMilieu); }},
      {"Tyre Temp RR Inner", "TTRRI", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereDroitTempInterieure); }},
      // The record keeps kilopascals, as the log shows them.
      {"Tyre Pres FL", "TPFL", "kPa", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuAvantGauchePression; }},
      {"Tyre Pres FR", "TPFR", "kPa", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuAvantDroitPression; }},
      {"Tyre Pres RL", "TPRL", "kPa", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuArriereGauchePression; }},
      {"Tyre Pres RR", "TPRR", "kPa", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuArriereDroitPression; }},
      {"Brake Temp FL", "BTFL", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantGaucheDisqueFrein); }},
      {"Brake Temp FR", "BTFR", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuAvantDroitDisqueFrein); }},
      {"Brake Temp RL", "BTRL", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereGaucheDisqueFrein); }},
      {"Brake Temp RR", "BTRR", "C", Type::kFloat32, 0,
       [](const TGameData& r) { return Celsius(r.PneuArriereDroitDisqueFrein); }},
      {"Tyre Wear FL", "TWFL", "%", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuAvantGaucheUsure * 100.0; }},
      {"Tyre Wear FR", "TWFR", "%", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuAvantDroitUsure * 100.0; }},
      {"Tyre Wear RL", "TWRL", "%", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuArriereGaucheUsure * 100.0; }},
      {"Tyre Wear RR", "TWRR", "%", Type::kFloat32, 0,
       [](const TGameData& r) { return r.PneuArriereDroitUsure * 100.0; }},
      {"Water Temp", "WatT", "C", Type::kFloat32, 0, [](const TGameData& r) { return Celsius(r.Eau); }},
      {"Oil Temp", "OilT", "C", Type::kFloat32, 0, [](const TGameData& r) { return Celsius(r.Huille); }},
  };
  return channels;
}

std::pair<std::string, std::string> LdDateAndTime(std::string_view started_at) {
  // "2026-05-01T14:03:07.250Z"
  if (started_at.size() < 19 || started_at[4] != '-' || started_at[10] != 'T') {
    return {"", ""};
  }
  std::string date;
  date.append(started_at.substr(8, 2)).append("/").append(started_at.substr(5, 2)).append("/");
  date.append(started_at.substr(0, 4));
  return {date, std::string(started_at.substr(11, 8))};
}

std::variant<LdExportDone, LdExportFailed> ExportLd(HistoryStore& store, std::int64_t session,
                                                    std::optional<std::pair<int, int>> laps,
                                                    const std::filesystem::path& ld_path) {
  const auto summary = store.Session(session);
  if (!summary) {
    return LdExportFailed{LdExportFailed::Kind::kNoSession,
                          "the file holds no session " + std::to_string(session)};
  }
  const std::vector<LapRecord> rows = store.Laps(session);
  auto find = [&](int lap) {
    return std::find_if(rows.begin(), rows.end(), [&](const LapRecord& r) { return r.lap == lap; });
  };
  // Without a lap range, the wide bounds take the session's samples at any time from -1 s upward.
  double from_s = -1.0;
  double to_s = 1e300;
  if (laps) {
    // Both ends must be stored laps; the range runs from the first lap's start to the second lap's
    // recorded end.
    for (const int lap : {laps->first, laps->second}) {
      if (find(lap) == rows.end()) {
        return LdExportFailed{LdExportFailed::Kind::kNoLap,
                              "session " + std::to_string(session) + " holds no lap " + std::to_string(lap)};
      }
    }
    from_s = find(laps->first)->started_s;
    to_s = find(laps->second)->ended_s;
  }

  std::vector<double> times;
  std::vector<TGameData> records;
  store.ForEachSample(session, from_s, to_s, [&](double time_s, const TGameData& record) {
    times.push_back(time_s);
    records.push_back(record);
    return true;
  });
  // Two samples are the least that give one step to derive a rate from.
  if (times.size() < 2) {
    return LdExportFailed{LdExportFailed::Kind::kNoSamples,
                          "session " + std::to_string(session) + " holds too few samples there to export"};
  }

  // The recording's interval, as the typical step between samples: a pause or a late sample does not
  // change it.
  std::vector<double> steps;
  for (std::size_t i = 1; i < times.size(); ++i) {
    steps.push_back(times[i] - times[i - 1]);
  }
  // nth_element puts the median step in the middle without a full sort: steps of 0.1, 0.1, 0.1 and
  // 2.0 s give 0.1 s, ignoring the 2 s pause.
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
  const double interval_s = steps[steps.size() / 2];
  // A median step of 0.02 s gives 50 Hz. The rate is held between 1 and 1000 Hz, and a zero step
  // from samples sharing a time gives 1 Hz.
  const int rate_hz =
      interval_s > 0.0 ? std::clamp(static_cast<int>(std::lround(1.0 / interval_s)), 1, 1000) : 1;
  const double start_s = times.front();
  // Grid points run from the first to the last sample: 10 s at 50 Hz give 500 intervals and 501
  // points, and the 1e-9 keeps a product like 499.9999999 from losing a point.
  const auto points = static_cast<std::size_t>(std::floor((times.back() - start_s) * rate_hz + 1e-9)) + 1;

  analysis::LdLog log;
  std::tie(log.date, log.time) = LdDateAndTime(summary->info.started_at);
  log.driver = "";
  log.vehicle = summary->info.simulator.empty() ? "Velmora recording" : summary->info.simulator;
  log.vehicle_type = summary->info.simulator_version;
  // %.0f rounds the track length to whole metres: 5793.4 gives "track 5793 m", used for the venue,
  // short comment and comment.
  char length[48];
  std::snprintf(length, sizeof length, "track %.0f m", summary->info.track_length_m);
  log.venue = length;
  log.event = "Session " + std::to_string(session);
  log.session = summary->info.source;
  log.short_comment = length;
  log.comment = "Recorded by Velmora from " + summary->info.source + ", " + length + ", started " +
                summary->info.started_at;
  log.rate_hz = rate_hz;

  // The sample nearest each point's time (the earlier one of two as near).
  std::vector<std::size_t> nearest(points);
  // Grid times only increase, so s only moves forward, keeping the pass linear in samples plus
  // points.
  std::size_t s = 0;
  for (std::size_t k = 0; k < points; ++k) {
    const double t = start_s + static_cast<double>(k) / rate_hz;
    while (s + 1 < times.size() && std::abs(times[s + 1] - t) < std::abs(times[s] - t)) {
      ++s;
    }
    nearest[k] = s;
  }
  for (const LdExportChannel& wanted : LdExportChannels()) {
    analysis::LdChannel channel;
    channel.name = wanted.name;
    channel.short_name = wanted.short_name;
    channel.unit = wanted.unit;
    channel.type = wanted.type;
    channel.decimals = wanted.decimals;
    channel.values.reserve(points);
    for (const std::size_t i : nearest) {
      // Every channel's values are stored as float here, the integer gear included.
      channel.values.push_back(static_cast<float>(wanted.value(records[i])));
    }
    log.channels.push_back(std::move(channel));
  }

  analysis::LdxDetails details;
  double fastest_s = 0.0;
  for (const LapRecord& row : rows) {
    // With a lap range, laps are picked by number; otherwise by whether their end falls within the
    // exported samples' span.
    const bool inside = laps ? row.lap >= laps->first && row.lap <= laps->second
                             : row.ended_s >= start_s && row.ended_s <= times.back();
    if (!inside) {
      continue;
    }
    // Lap ends are measured from the first exported sample, the log's zero.
    details.lap_ends_s.push_back(row.ended_s - start_s);
    // The fastest is the smallest positive lap time; a lap without a time or with zero is skipped.
    if (row.lap_time_s && *row.lap_time_s > 0.0 && (fastest_s == 0.0 || *row.lap_time_s < fastest_s)) {
      fastest_s = *row.lap_time_s;
      details.fastest_lap = row.lap;
    }
  }
  // With no timed lap, fastest_s stays 0 and that zero is what is formatted.
  details.fastest_time_text = FormatValue(static_cast<float>(fastest_s));

  LdExportDone done;
  done.ld_path = ld_path;
  // The .ldx sits beside the log under the same name with its extension replaced.
  done.ldx_path = std::filesystem::path(ld_path).replace_extension(".ldx");
  done.rate_hz = rate_hz;
  done.points = points;
  done.laps = static_cast<int>(details.lap_ends_s.size());
  try {
    // The log is written before the .ldx, so a failure on the second leaves the first in place.
    const std::vector<std::byte> bytes = analysis::LdFileBytes(log);
    analysis::WriteFileWhole(done.ld_path, bytes.data(), bytes.size());
    const std::string ldx = analysis::LdxText(details);
    analysis::WriteFileWhole(done.ldx_path, ldx.data(), ldx.size());
  } catch (const std::runtime_error& error) {
    return LdExportFailed{LdExportFailed::Kind::kWrite, error.what()};
  }
  return done;
}

}  // namespace velmora::history
