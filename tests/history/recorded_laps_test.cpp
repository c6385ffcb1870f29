#include "history/recorded_laps.h"

#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "driven_laps.h"
#include "history_fixture.h"

namespace velmora::history {
namespace {

using analysis::test::DrivenLaps;

// A session of the laps driven, written as the recorder writes it: a sample per read cycle from
// `first_cycle` to `last_cycle`, and a laps row for each lap completed within them.
std::int64_t WriteSession(HistoryStore& store, const std::vector<analysis::CarCycle>& cycles,
                          std::size_t first_cycle, std::size_t last_cycle) {
  store.Begin();
  SessionInfo info;
  info.simulator = "Race 07";
  info.track_length_m = analysis::test::kTrack_m;
  const std::int64_t session = store.AddSession(info);
  double lap_start_s = cycles[first_cycle].clock_s;
  for (std::size_t i = first_cycle; i <= last_cycle; ++i) {
    const analysis::CarCycle& c = cycles[i];
    TGameData car{};
    car.NombreTour = static_cast<std::int16_t>(c.lap_count);
    car.Distance = static_cast<float>(c.distance_m);
    car.LongueurCircuit = static_cast<float>(c.track_length_m);
    car.Vitesse = static_cast<float>(c.speed_m_s);
    car.TimerSession = static_cast<float>(c.clock_s);
    car.TempsDernierTour = static_cast<float>(c.last_lap_s);
    store.AddSample(session, c.clock_s, car);
    if (i > first_cycle && c.lap_count > cycles[i - 1].lap_count) {
      LapRecord lap;
      lap.lap = c.lap_count;
      lap.lap_time_s = c.last_lap_s;
      lap.started_s = lap_start_s;
      lap.ended_s = c.clock_s;
      store.AddLap(session, lap);
      lap_start_s = c.clock_s;
    }
  }
  store.Commit();
  return session;
}

TEST(RecordedLapsTest, WholeLapsServeAndTheRestAreRefusedByName) {
  test::HistoryFolder folder;
  HistoryStore store(folder / "history.sqlite", HistoryStore::Access::kWrite);
  const std::vector<analysis::CarCycle> cycles = DrivenLaps(0.01, 10).Drive(3);
  // Recorded from the middle of lap 1 to the cycle that completes lap 3: lap 3's last sample past the
  // line is the completing one.
  const std::int64_t session = WriteSession(store, cycles, cycles.size() / 6, cycles.size() - 1);

  struct Case {
    int lap;
    analysis::LapRefusal refusal;
  };
  for (const Case& c : {Case{1, analysis::LapRefusal::kAttachedMidLap}, Case{2, analysis::LapRefusal::kNone},
                        Case{3, analysis::LapRefusal::kNone}}) {
    const auto loaded = LoadRecordedLap(store, session, c.lap);
    if (c.refusal == analysis::LapRefusal::kNone) {
      ASSERT_TRUE(std::holds_alternative<RecordedLap>(loaded)) << std::get<LapUnavailable>(loaded).message;
      const RecordedLap& lap = std::get<RecordedLap>(loaded);
      EXPECT_DOUBLE_EQ(lap.trace.LapTime(), lap.lap_time_s);
      EXPECT_EQ(lap.simulator, "Race 07");
    } else {
      ASSERT_TRUE(std::holds_alternative<LapUnavailable>(loaded)) << c.lap;
      EXPECT_EQ(std::get<LapUnavailable>(loaded).refusal, c.refusal) << c.lap;
    }
  }
  EXPECT_EQ(std::get<LapUnavailable>(LoadRecordedLap(store, session, 9)).kind, LapUnavailable::Kind::kNoLap);
  EXPECT_EQ(std::get<LapUnavailable>(LoadRecordedLap(store, 99, 1)).kind, LapUnavailable::Kind::kNoSession);
  // The best: the faster of laps 2 and 3.
  const auto best = BestRecordedLap(store, "Race 07", analysis::test::kTrack_m);
  ASSERT_TRUE(best);
  EXPECT_TRUE(best->lap == 2 || best->lap == 3);
  EXPECT_FALSE(BestRecordedLap(store, "GTR Evolution", analysis::test::kTrack_m));
}

// A recording that ended with its last lap, before a sample past the line: the line is placed at the
// last sample's speed, and the lap still serves.
TEST(RecordedLapsTest, TheLastLapOfARecordingEndedWithItStillServes) {
  test::HistoryFolder folder;
  HistoryStore store(folder / "history.sqlite", HistoryStore::Access::kWrite);
  const std::vector<analysis::CarCycle> cycles = DrivenLaps(0.01, 10).Drive(2);
  const std::int64_t session = WriteSession(store, cycles, 0, cycles.size() - 1);
  // The laps row of lap 2 stays; its sample past the line goes.
  store.Connection().Execute("DELETE FROM samples WHERE lap_count = 2");
  const auto loaded = LoadRecordedLap(store, session, 2);
  ASSERT_TRUE(std::holds_alternative<RecordedLap>(loaded)) << std::get<LapUnavailable>(loaded).message;
  EXPECT_DOUBLE_EQ(std::get<RecordedLap>(loaded).trace.LapTime(), std::get<RecordedLap>(loaded).lap_time_s);
}

}  // namespace
}  // namespace velmora::history
