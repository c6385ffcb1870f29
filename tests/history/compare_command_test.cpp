// velmora-cli compare on laps the stand-in drove under velmora-cli record: whole laps compared, a lap
// through the pit lane and a lap under way when a recording began refused with their names; and the
// same read cycles fed to the live delta as a dashboard reading the stand-in would feed them.
#include <cmath>
#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/live_delta.h"
#include "history/history_store.h"
#include "history/recorded_laps.h"
#include "history_fixture.h"
#include "lap_recording.h"
#include "run_program.h"
#include "running_sim.h"
#include "x11_test_window.h"

namespace velmora {
namespace {

using history::test::Sql;

class CompareCommandTest : public test::X11DisplayTest {
 protected:
  test::Outcome Compare(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{VELMORA_CLI_PATH, "compare", "--db", file.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProgram(argv);
  }

  double LapTime(int session, int lap) {
    return std::stod(Sql(file, "SELECT lap_time_s FROM laps WHERE session_id = " + std::to_string(session) +
                                   " AND lap = " + std::to_string(lap)));
  }

  // Fifteen times faster than life, a sample every 60 ms (0.9 s of the simulator's time), so that six
  // laps take a minute and the stand-in's pauses on a busy machine stay shorter than a few samples.
  test::RunningSim sim{{"--time-scale", "15"}};
  history::test::HistoryFolder folder;
  std::filesystem::path file = folder / "history.sqlite";
};

TEST_F(CompareCommandTest, StandInLapsCompareFeedTheLiveDeltaAndBrokenOnesAreRefusedByName) {
  std::string seen;
  {
    // Out of the pit box, two laps, then the fuel runs low: the stand-in stops at the end of lap 4 and
    // leaves the pit lane on lap 5; lap 6 is whole again.
    auto recorder =
        history::test::StartRecorder("--db '" + file.string() + "' --interval 60 --laps 6 --timeout 5");
    ASSERT_TRUE(history::test::WaitForLine(*recorder, "lap 2 of session 1", seen)) << seen;
    ASSERT_EQ(sim.Ask("set FFuel 2"), "ok");
    ASSERT_TRUE(history::test::WaitForLine(*recorder, "lap 6 of session 1", seen)) << seen;
    EXPECT_EQ(recorder->CloseAndWait(), 0) << seen;
  }
  {
    // A recording that begins as the car is already on its lap.
    auto recorder =
        history::test::StartRecorder("--db '" + file.string() + "' --interval 60 --laps 2 --timeout 5");
    ASSERT_TRUE(history::test::WaitForLine(*recorder, "of session 2", seen)) << seen;
    ASSERT_TRUE(history::test::WaitForLine(*recorder, "of session 2", seen)) << seen;
    EXPECT_EQ(recorder->CloseAndWait(), 0) << seen;
  }

  // Two whole laps: the difference is B's lap time minus A's, and the sectors add up to it. Laps 2, 3 and
  // 6 are driven whole; the first pair that serves is compared (a stand-in held up for several samples
  // by a busy machine leaves a lap with a gap, which the rule rightly refuses).
  test::Outcome json;
  int lap_a = 0;
  int lap_b = 0;
  std::string refused;
  for (const auto& [a, b] : {std::pair{2, 3}, std::pair{2, 6}, std::pair{3, 6}}) {
    json = Compare({"1:" + std::to_string(a), "1:" + std::to_string(b), "--json"});
    if (json.status == 0) {
      lap_a = a;
      lap_b = b;
      break;
    }
    refused += json.err;
  }
  ASSERT_NE(lap_a, 0) << refused;
  const auto result = nlohmann::json::parse(json.out);
  EXPECT_EQ(result["a"]["session"], 1);
  EXPECT_EQ(result["a"]["lap"], lap_a);
  EXPECT_EQ(result["b"]["lap"], lap_b);
  EXPECT_DOUBLE_EQ(result["a"]["lap_time_s"].get<double>(), LapTime(1, lap_a));
  const double delta_s = result["delta_s"].get<double>();
  EXPECT_NEAR(delta_s, LapTime(1, lap_b) - LapTime(1, lap_a), 1e-9);
  const auto sectors = result["sectors"].get<std::vector<double>>();
  ASSERT_EQ(sectors.size(), 3U);
  EXPECT_NEAR(std::accumulate(sectors.begin(), sectors.end(), 0.0), delta_s, 1e-9);
  ASSERT_EQ(result["stretches"].size(), 10U);
  double previous_end_m = 0.0;
  for (const auto& stretch : result["stretches"]) {
    EXPECT_GE(stretch["from_m"].get<double>(), previous_end_m);
    EXPECT_LT(stretch["from_m"].get<double>(), stretch["to_m"].get<double>());
    EXPECT_LE(stretch["to_m"].get<double>(), 4112.0);
    EXPECT_TRUE(std::isfinite(stretch["delta_s"].get<double>()));
    previous_end_m = stretch["to_m"].get<double>();
  }

  // The same as text, and "best" finds a lap at least as fast as either.
  const std::string a = "1:" + std::to_string(lap_a);
  const std::string b = "1:" + std::to_string(lap_b);
  const test::Outcome text = Compare({a, b});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const std::string& line :
       {"A\tsession 1 lap " + std::to_string(lap_a) + "\t",
        "B\tsession 1 lap " + std::to_string(lap_b) + "\t", std::string("delta (B - A)\t"),
        std::string("sector 3\t"), std::string("stretches (from m, to m, B - A):")}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << " in " << text.out;
  }
  const test::Outcome best = Compare({"best", b, "--json"});
  ASSERT_EQ(best.status, 0) << best.err;
  EXPECT_LE(nlohmann::json::parse(best.out)["a"]["lap_time_s"].get<double>(),
            std::min(LapTime(1, lap_a), LapTime(1, lap_b)));

  // The laps the pit lane touched, as the samples show them, and the lap under way when session 2 began.
  const std::string pit_laps =
      Sql(file,
          "SELECT group_concat(lap) FROM (SELECT DISTINCT lap_count + 1 AS lap FROM samples "
          "WHERE session_id = 1 AND in_pit_lane = 1 AND lap_count > 0 ORDER BY lap)");
  EXPECT_EQ(pit_laps, "4,5\n") << seen;
  const std::string attached =
      Sql(file, "SELECT lap FROM laps WHERE session_id = 2 AND attached_mid_race = 1");
  ASSERT_FALSE(attached.empty()) << seen;

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> says;
  };
  const Case refusals[] = {
      {{a, "1:4"}, 7, {"lap 4 of session 1 cannot serve", "pit lane", "(pit_lane)"}},
      {{"1:5", a}, 7, {"lap 5 of session 1 cannot serve", "pit lane", "(pit_lane)"}},
      {{a, "2:" + attached.substr(0, attached.find('\n'))}, 7, {"attached mid-lap", "(attached_mid_lap)"}},
      {{a, "9:1"}, 7, {"holds no session 9"}},
      {{a, "1:99"}, 7, {"session 1 holds no lap 99"}},
      {{"1:2", "1:x"}, 2, {"is not a lap"}},
      {{"best", "best"}, 2, {"one lap must be SESSION:LAP"}},
      {{"1:2"}, 2, {"usage: velmora-cli compare"}},
  };
  for (const Case& c : refusals) {
    const test::Outcome run = Compare(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments.back() << ": " << run.err;
    for (const std::string& words : c.says) {
      EXPECT_NE(run.err.find(words), std::string::npos) << words << " in " << run.err;
    }
  }
  const test::Outcome no_db = test::RunProgram({VELMORA_CLI_PATH, "compare", "1:2", "1:3"});
  EXPECT_EQ(no_db.status, 2);

  // The live delta over session 1's read cycles: at each line its final delta is the lap time minus the
  // session best of the laps before that could serve, and through a lap it is finite and has no jump.
  history::HistoryStore store(file, history::HistoryStore::Access::kRead);
  std::vector<double> best_before{0.0};  // by lap: the best whole lap before it
  std::vector<bool> whole{false};
  for (int lap = 1; lap <= 6; ++lap) {
    whole.push_back(std::holds_alternative<history::RecordedLap>(history::LoadRecordedLap(store, 1, lap)));
    const double so_far = best_before.back();
    best_before.push_back(whole.back() && (so_far == 0.0 || LapTime(1, lap) < so_far) ? LapTime(1, lap)
                                                                                      : so_far);
  }
  analysis::LiveDelta delta;
  double previous_s = std::nan("");
  int lines = 0;
  store.ForEachSample(1, 0.0, 1e9, [&](double, const TGameData& record) {
    const auto& reading = delta.Update(history::CycleOfSample(record.TimerSession, record, 0.0));
    if (reading.lap_completed && reading.lap_count <= 6 && best_before[reading.lap_count - 1] > 0.0) {
      EXPECT_TRUE(reading.has_delta) << "lap " << reading.lap_count;
      EXPECT_NEAR(reading.delta_s, LapTime(1, reading.lap_count) - best_before[reading.lap_count - 1], 0.010)
          << "lap " << reading.lap_count;
      ++lines;
    } else if (reading.has_delta) {
      EXPECT_TRUE(std::isfinite(reading.delta_s) && std::isfinite(reading.predicted_lap_s));
      // A lap with a pit stop loses its time at the box, a second a sample; the whole laps have no jump.
      // A sample is 0.9 s of the stand-in's time here, and its clock and distance are read apart: a
      // quarter of a second allows that, a jump at a line (a sector's time or more) would not pass.
      if (std::isfinite(previous_s) && reading.lap_count < 6 && whole[reading.lap_count + 1]) {
        EXPECT_LT(std::abs(reading.delta_s - previous_s), 0.25) << "at " << reading.lap_distance_m << " m";
      }
    }
    previous_s = reading.has_delta && !reading.lap_completed ? reading.delta_s : std::nan("");
    return true;
  });
  EXPECT_GE(lines, 3);
}

}  // namespace
}  // namespace velmora
