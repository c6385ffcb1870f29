#include "history/replay_source.h"

#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "history/sqlite_database.h"
#include "history_fixture.h"

namespace velmora::history {
namespace {

TGameData CarAt(double time_s) {
  TGameData record{};
  record.TimerSession = static_cast<float>(time_s);
  record.Eau = 350.0 + time_s;
  return record;
}

// Samples every 0.1 s for 30 s (longer than what the replay holds at once), in session 2 of a file that
// also holds another.
void WriteSessions(const std::filesystem::path& file) {
  HistoryStore store(file, HistoryStore::Access::kWrite);
  store.Begin();
  const auto other = store.AddSession({});
  store.AddSample(other, 0.0, CarAt(1000.0));
  const auto session = store.AddSession({});
  for (int i = 0; i <= 300; ++i) {
    store.AddSample(session, i / 10.0, CarAt(i / 10.0));
  }
  store.Commit();
}

TEST(ReplaySourceTest, EachMomentGetsTheLastSampleRecordedAtOrBeforeIt) {
  const test::HistoryFolder folder;
  WriteSessions(folder / "h.sqlite");
  ReplaySource replay(folder / "h.sqlite", 2, 1.0);
  EXPECT_DOUBLE_EQ(replay.Duration(), 30.0);
  struct Case {
    double time_s;
    float recorded_at;
    bool finished;
  };
  // Forwards, across the held windows, back again, and past the end.
  for (const Case& c : {Case{0.0, 0.0F, false}, Case{0.15, 0.1F, false}, Case{9.99, 9.9F, false},
                        Case{12.34, 12.3F, false}, Case{25.0, 25.0F, false}, Case{3.05, 3.0F, false},
                        Case{30.0, 30.0F, true}, Case{400.0, 30.0F, true}}) {
    SCOPED_TRACE(c.time_s);
    const TGameData& record = replay.RecordAt(c.time_s);
    EXPECT_FLOAT_EQ(record.TimerSession, c.recorded_at);
    EXPECT_NEAR(record.Eau, 350.0 + c.recorded_at, 1e-4);
    EXPECT_EQ(replay.Finished(), c.finished);
  }
}

TEST(ReplaySourceTest, ASessionThatIsNotThereIsRefusedWithItsNumber) {
  const test::HistoryFolder folder;
  WriteSessions(folder / "h.sqlite");
  for (const std::int64_t session : {3, 0}) {
    try {
      ReplaySource replay(folder / "h.sqlite", session, 1.0);
      ADD_FAILURE() << "replayed session " << session;
    } catch (const SqliteError& error) {
      EXPECT_NE(std::string(error.what()).find("no session " + std::to_string(session)), std::string::npos)
          << error.what();
    }
  }
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file with two hundred thousand samples at one moment: the replay holds a bounded window of them (all of
// them made a bad_alloc that ended the server's thread), takes the last written there, and goes on
// past them.
TEST(ReplaySourceTest, AFloodOfSamplesAtOneMomentIsReadAWindowAtATime) {
  const test::HistoryFolder folder;
  const auto file = folder / "h.sqlite";
  {
    HistoryStore store(file, HistoryStore::Access::kWrite);
    store.Begin();
    const auto session = store.AddSession({});
    store.AddSample(session, 0.0, CarAt(0.0));
    store.AddSample(session, 5.0, CarAt(5.0));
    store.AddSample(session, 5.0, CarAt(6.0));  // written last at 5 s
    store.AddSample(session, 7.0, CarAt(7.0));
    store.Commit();
  }
  {
    Database database(file, Database::Mode::kReadWriteCreate);
    database.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO samples SELECT s.* FROM samples s, n WHERE s.time_s = 5.0 AND s.water_k = 355.0");
    database.Execute("INSERT INTO samples SELECT * FROM samples WHERE water_k = 356.0");
  }
  const long before_kib = PeakResidentKiB();
  ReplaySource replay(file, 1, 1.0);
  for (const auto& [time_s, recorded_at] :
       {std::pair{0.5, 0.0F}, std::pair{5.5, 6.0F}, std::pair{7.5, 7.0F}}) {
    EXPECT_FLOAT_EQ(replay.RecordAt(time_s).TimerSession, recorded_at) << time_s;
  }
  // Two hundred thousand records are some 90 MB. A sanitizer's shadow memory adds to every page touched.
#ifdef VELMORA_TESTS_SANITIZED
  constexpr long kBound_kib = 64 * 1024;
#else
  constexpr long kBound_kib = 32 * 1024;
#endif
  EXPECT_LT(PeakResidentKiB() - before_kib, kBound_kib);
}

}  // namespace
}  // namespace velmora::history
