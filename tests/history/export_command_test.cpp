// velmora-cli export --format ld on laps the stand-in drove under velmora-cli record, read back by our
// own reader of the log's layout: every channel's name, unit, rate and values against the history file,
// and the lap markers of the .ldx against its laps table.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "history_fixture.h"
#include "lap_recording.h"
#include "ld_file_reader.h"
#include "run_program.h"
#include "running_sim.h"
#include "x11_test_window.h"

namespace velmora {
namespace {

using history::test::Sql;

// What each channel must hold, written out from the samples table's SI columns.
struct Expected {
  // Compared exactly with the name read back from the log, and kChannels[c] is paired with the
  // log's channel at the same position c, so this table's order must follow the exporter's channel
  // order.
  const char* name;
  const char* unit;
  // Spliced as written into a SELECT list by Samples, so it must be a valid SQLite expression over
  // columns of the samples table.
  const char* sql;  // the value in the log's unit
};

// Lap Distance subtracts the whole laps already driven from the total distance. For example, with
// lap_count 2 and track_length_m 4112, a lap_distance_m of 8500 becomes 8500 - 8224 = 276 m into
// the current lap.
constexpr Expected kChannels[] = {
    {"Ground Speed", "km/h", "speed_m_s * 3.6"},
    {"Throttle Pos", "%", "throttle * 100"},
    {"Brake Pos", "%", "brake * 100"},
    {"Clutch Pos", "%", "clutch * 100"},
    {"Gear", "", "gear"},
    {"Engine RPM", "rpm", "engine_rad_s * 9.5492965855137201"},
    {"Lap Distance", "m",
     "lap_distance_m - lap_count * track_length_m"},  // the stand-in counts from the start
    {"Fuel Level", "l", "fuel_l"},
    {"Tyre Temp FL Outer", "C", "fl_tread_outer_k - 273.15"},
    {"Tyre Temp FL Centre", "C", "fl_tread_middle_k - 273.15"},
    {"Tyre Temp FL Inner", "C", "fl_tread_inner_k - 273.15"},
    {"Tyre Temp FR Outer", "C", "fr_tread_outer_k - 273.15"},
    {"Tyre Temp FR Centre", "C", "fr_tread_middle_k - 273.15"},
    {"Tyre Temp FR Inner", "C", "fr_tread_inner_k - 273.15"},
    {"Tyre Temp RL Outer", "C", "rl_tread_outer_k - 273.15"},
    {"Tyre Temp RL Centre", "C", "rl_tread_middle_k - 273.15"},
    {"Tyre Temp RL Inner", "C", "rl_tread_inner_k - 273.15"},
    {"Tyre Temp RR Outer", "C", "rr_tread_outer_k - 273.15"},
    {"Tyre Temp RR Centre", "C", "rr_tread_middle_k - 273.15"},
    {"Tyre Temp RR Inner", "C", "rr_tread_inner_k - 273.15"},
    {"Tyre Pres FL", "kPa", "fl_pressure_pa / 1000"},
    {"Tyre Pres FR", "kPa", "fr_pressure_pa / 1000"},
    {"Tyre Pres RL", "kPa", "rl_pressure_pa / 1000"},
    {"Tyre Pres RR", "kPa", "rr_pressure_pa / 1000"},
    {"Brake Temp FL", "C", "fl_brake_k - 273.15"},
    {"Brake Temp FR", "C", "fr_brake_k - 273.15"},
    {"Brake Temp RL", "C", "rl_brake_k - 273.15"},
    {"Brake Temp RR", "C", "rr_brake_k - 273.15"},
    {"Tyre Wear FL", "%", "fl_wear * 100"},
    {"Tyre Wear FR", "%", "fr_wear * 100"},
    {"Tyre Wear RL", "%", "rl_wear * 100"},
    {"Tyre Wear RR", "%", "rr_wear * 100"},
    {"Water Temp", "C", "water_k - 273.15"},
    {"Oil Temp", "C", "oil_k - 273.15"},
};

// One row of the samples table, its time plus the channel values parsed from the sqlite3 program's
// output.
struct Sample {
  double time_s;
  std::vector<double> values;  // in kChannels' order
};

class ExportCommandTest : public test::X11DisplayTest {
 protected:
  // Runs the export command against this fixture's history file; the caller's arguments follow
  // --db FILE.
  test::Outcome Export(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{VELMORA_CLI_PATH, "export", "--db", file.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProgram(argv);
  }

  // Builds a single SELECT that holds every channel's expression and reads the rows back through
  // the sqlite3 program, whose default output separates columns with '|'. The rows are ordered by
  // time so that the nearest-sample search in the test only ever walks forward.
  std::vector<Sample> Samples(double from_s, double to_s) {
    std::string query = "SELECT time_s";
    for (const Expected& channel : kChannels) {
      query += std::string(", ") + channel.sql;
    }
    std::ostringstream range;
    // With 17 significant digits, the BETWEEN bounds equal the stored doubles. The stream's
    // default of 6 digits would round the lap's start and end, and could drop or add the samples
    // at the edges.
    range.precision(17);
    range << " FROM samples WHERE session_id = 1 AND time_s BETWEEN " << from_s << " AND " << to_s
          << " ORDER BY time_s";
    std::vector<Sample> samples;
    for (const std::string& row : test::Lines(Sql(file, query + range.str()))) {
      std::istringstream fields(row);
      std::string field;
      Sample sample{};
      // The first field is time_s; an empty or non-numeric field makes std::stod throw, which
      // fails the test.
      std::getline(fields, field, '|');
      sample.time_s = std::stod(field);
      while (std::getline(fields, field, '|')) {
        sample.values.push_back(std::stod(field));
      }
      samples.push_back(sample);
    }
    return samples;
  }

  test::RunningSim sim{{"--time-scale", "20"}};
  history::test::HistoryFolder folder;
  // The exported .ld and .ldx files are written into the same per-test folder as the history file.
  std::filesystem::path file = folder / "history.sqlite";
};

TEST_F(ExportCommandTest, TheLogAndItsLapMarkersReadBackAsTheHistoryFileHoldsThem) {
  {
    std::string seen;
    auto recorder =
        history::test::StartRecorder("--db '" + file.string() + "' --interval 50 --laps 3 --timeout 5");
    ASSERT_TRUE(history::test::WaitForLine(*recorder, "lap 3 of session 1", seen)) << seen;
    EXPECT_EQ(recorder->CloseAndWait(), 0) << seen;
  }
  const auto out = folder / "laps.ld";
  // Only laps 2 and 3 are exported. The marker file is then opened as laps.ldx, beside laps.ld,
  // with the same stem.
  const test::Outcome run = Export({"--session", "1", "--laps", "2-3", "--format", "ld", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + out.string()), std::string::npos) << run.out;

  // The expected samples run from lap 2's start to lap 3's end, the same span the export covers.
  const double from_s = std::stod(Sql(file, "SELECT started_s FROM laps WHERE session_id = 1 AND lap = 2"));
  const double to_s = std::stod(Sql(file, "SELECT ended_s FROM laps WHERE session_id = 1 AND lap = 3"));
  const std::vector<Sample> samples = Samples(from_s, to_s);
  // Requiring more than 50 rows keeps the comparison from passing on a nearly empty window.
  ASSERT_GT(samples.size(), 50U);
  // The log's time zero is the first sample inside the window, not the lap's started_s, and both
  // the points and the markers are measured from it.
  const double start_s = samples.front().time_s;

  const history::test::LdFileRead log = history::test::ReadLdFile(out);
  const std::string started_at = Sql(file, "SELECT started_at FROM sessions WHERE id = 1");
  // started_at is read as text with the year at characters 0-3, the month at 5-6, the day at 8-9
  // and the clock at 11-18, so the log's date is expected as day/month/year.
  EXPECT_EQ(log.date,
            started_at.substr(8, 2) + "/" + started_at.substr(5, 2) + "/" + started_at.substr(0, 4));
  EXPECT_EQ(log.time, started_at.substr(11, 8));
  EXPECT_EQ(log.vehicle, "Race 07");
  EXPECT_EQ(log.vehicle_block_id, "Race 07");
  EXPECT_EQ(log.vehicle_type, "1, 2, 1, 9");
  EXPECT_EQ(log.venue, "track 4112 m");
  EXPECT_EQ(log.venue_block_name, "track 4112 m");
  EXPECT_EQ(log.event, "Session 1");
  // Both the channel count stored in the header and the number of records in the linked list must
  // equal the table's size.
  ASSERT_EQ(log.channel_count, std::size(kChannels));
  ASSERT_EQ(log.channels.size(), std::size(kChannels));

  // Every channel at the recording's 20 a second, each point the sample nearest its time.
  const auto points =
      static_cast<std::size_t>(std::floor((samples.back().time_s - start_s) * 20.0 + 1e-9)) + 1;
  // points counts the 20 Hz ticks from the first sample to the last, both included. For example, a
  // span of 9.98 s gives floor(199.6) + 1 = 200 points, and the 1e-9 keeps a span of exactly 10 s,
  // computed a hair short, from losing its last tick.
  for (std::size_t c = 0; c < std::size(kChannels); ++c) {
    const history::test::LdChannelRead& channel = log.channels[c];
    SCOPED_TRACE(kChannels[c].name);
    EXPECT_EQ(channel.name, kChannels[c].name);
    EXPECT_EQ(channel.unit, kChannels[c].unit);
    EXPECT_EQ(channel.rate_hz, 20);
    ASSERT_EQ(channel.values.size(), points);
    // A float channel keeps 24 bits of the value; a whole one the value itself.
    const double scaling = channel.type_class == 7 ? 1e-6 : 0.0;
    std::size_t s = 0;
    int differing = 0;
    for (std::size_t k = 0; k < points; ++k) {
      const double t = start_s + static_cast<double>(k) / 20.0;
      // Moves to the next sample while that one is strictly nearer the tick time t, so on a tie
      // the earlier sample is kept. Because both the samples and the ticks rise in time, s never
      // has to move back.
      while (s + 1 < samples.size() &&
             std::abs(samples[s + 1].time_s - t) < std::abs(samples[s].time_s - t)) {
        ++s;
      }
      const double expected = samples[s].values[c];
      if (std::abs(channel.values[k] - expected) > scaling * std::abs(expected) + 1e-3) {
        ++differing;
        ADD_FAILURE() << "point " << k << ": " << channel.values[k] << " against " << expected;
        // Stops at the first point that differs, so a bad channel reports one failure rather than
        // hundreds.
        break;
      }
    }
    EXPECT_EQ(differing, 0);
  }

  // A lap marker at the end of laps 2 and 3, in microseconds from the first point.
  pugi::xml_document ldx;
  ASSERT_TRUE(ldx.load_file((folder / "laps.ldx").c_str()));
  const auto markers =
      ldx.select_nodes("/LDXFile/Layers/Layer/MarkerBlock/MarkerGroup[@Name='Beacons']/Marker");
  // There is one marker in the Beacons group for each exported lap: two, for laps 2 and 3.
  ASSERT_EQ(markers.size(), 2U);
  const std::vector<std::string> ends = test::Lines(Sql(
      file, "SELECT printf('%.9f', ended_s) FROM laps WHERE session_id = 1 AND lap IN (2, 3) ORDER BY lap"));
  ASSERT_EQ(ends.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    // The marker's Time is in microseconds, so times 1e-6 it must equal the lap's ended_s minus
    // start_s to within a microsecond.
    EXPECT_NEAR(markers[i].node().attribute("Time").as_double() * 1e-6, std::stod(ends[i]) - start_s, 1e-6);
  }
  EXPECT_STREQ(ldx.select_node("//Details/String[@Id='Total Laps']").node().attribute("Value").value(), "2");
}

// Records a single lap, so session 1 holds lap 1 only, and lap 9 and session 9 are missing.
TEST_F(ExportCommandTest, BadRequestsAreRefusedWithTheirReason) {
  {
    std::string seen;
    auto recorder =
        history::test::StartRecorder("--db '" + file.string() + "' --interval 50 --laps 1 --timeout 5");
    ASSERT_TRUE(history::test::WaitForLine(*recorder, "lap 1 of session 1", seen)) << seen;
    EXPECT_EQ(recorder->CloseAndWait(), 0) << seen;
  }
  const std::string out = (folder / "out.ld").string();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  };
  // In these cases, status 2 marks a bad command line, 7 a request the history file cannot serve,
  // and 6 an output file that cannot be created in a folder that does not exist.
  const Case cases[] = {
      {{"--session", "9", "--format", "ld", out}, 7, "holds no session 9"},
      {{"--session", "1", "--laps", "1-9", "--format", "ld", out}, 7, "session 1 holds no lap 9"},
      {{"--session", "1", "--laps", "3-2", "--format", "ld", out}, 2, "--laps takes FROM-TO"},
      {{"--session", "1", "--format", "csv", out}, 2, "the only format is ld"},
      {{"--session", "1", "--format", "ld", (folder / "out.txt").string()}, 2, "ends in .ld"},
      {{"--session", "1", "--format", "ld"}, 2, "usage: velmora-cli export"},
      {{"--session", "1", "--format", "ld", (folder / "missing" / "out.ld").string()}, 6, "cannot create"},
  };
  for (const Case& c : cases) {
    const test::Outcome run = Export(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.says << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // The refused requests left nothing behind; the whole session exports.
  EXPECT_FALSE(std::filesystem::exists(out));
  // Reusing the same out path after all the refusals shows that the path was still free, and that
  // an export without --laps writes every channel of the session.
  const test::Outcome whole = Export({"--session", "1", "--format", "ld", out});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(history::test::ReadLdFile(out).channels.size(), std::size(kChannels));
}

}  // namespace
}  // namespace velmora
