// velmora-cli record, sessions, laps --db and replay as whole programs: a real stand-in driven through
// its laps, a real file read back with sqlite3, a real replay served to fetch over loopback.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "child_process.h"
#include "history/history_store.h"
#include "history_fixture.h"
#include "lap_recording.h"
#include "run_program.h"
#include "running_sim.h"
#include "x11_test_window.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

using history::test::Sql;
using history::test::StartRecorder;
using history::test::WaitForLine;

// A fixture with a running simulator that takes commands through sim.Ask and a per-test folder
// that holds the history file each test records into.
class RecordCommandTest : public test::X11DisplayTest {
 protected:
  // Used for the sector and line commands that drive the lap timing, where each new state has to
  // reach the recorder before the next command is sent.
  void Ask(const std::string& command) {
    ASSERT_EQ(sim.Ask(command), "ok") << command;
    // Each point of a lap is held long enough for a few reads of the recorder.
    std::this_thread::sleep_for(300ms);
  }

  // The car as the stand-in is told to hold it, then three laps driven under a recorder.
  void RecordThreeLaps(const std::string& interval_ms = "100") {
    // The simulator is paused and given fixed values so that every sample holds them. The tests
    // later expect these back in SI units; for example, FPneuAvantGauche.FPression 201.5 is stored
    // as 201500.0 pascals, and fetch reads it back as 201.5.
    for (const char* command :
         {"pause", "session 1 1800 -1", "set FInCokpit 1", "set FFuel 40", "set FVitesse 40",
          "set FEau 363.5", "set FPneuAvantGauche.FPression 201.5", "set FRapportVitesse 3"}) {
      ASSERT_EQ(sim.Ask(command), "ok") << command;
    }
    auto recorder =
        StartRecorder("--db '" + file.string() + "' --interval " + interval_ms + " --laps 3 --timeout 5");
    std::string seen;
    // Waits until the recorder names session 1 before any lap event is sent, so that the first
    // sector cannot be missed.
    ASSERT_TRUE(WaitForLine(*recorder, "session 1", seen)) << seen;
    std::this_thread::sleep_for(300ms);
    // Each triple holds the times within one lap at the end of sector 1, the end of sector 2 and
    // the line. For the first lap, sector 3 is 121.125 - 81.5 = 39.625, and for the second, 93.5 -
    // 62.75 = 30.75.
    for (const auto& [sector1, sector2, line] :
         {std::tuple{"40.25", "81.5", "121.125"}, std::tuple{"30.5", "62.75", "93.5"},
          std::tuple{"29.25", "58.5", "87.75"}}) {
      Ask(std::string("sector 1 ") + sector1);
      Ask(std::string("sector 2 ") + sector2);
      Ask(std::string("line ") + line);
    }
    ASSERT_TRUE(WaitForLine(*recorder, "lap 3 of session 1", seen)) << seen;
    EXPECT_EQ(recorder->CloseAndWait(), 0) << seen;
  }

  test::RunningSim sim;
  history::test::HistoryFolder folder;
  std::filesystem::path file = folder / "history.sqlite";
};

TEST_F(RecordCommandTest, ThreeLapsOfTheStandInReadBackWithSqlite) {
  RecordThreeLaps();
  // intermediate1_s is the first time of each triple, and sector3_s is the line time minus the
  // second intermediate.
  EXPECT_EQ(
      Sql(file,
          "SELECT lap, lap_time_s, intermediate1_s, sector3_s FROM laps WHERE session_id = 1 ORDER BY lap"),
      "1|121.125|40.25|39.625\n2|93.5|30.5|30.75\n3|87.75|29.25|29.25\n");
  // attached_mid_race is expected to be 0 because the recorder announced the session before any
  // lap began.
  EXPECT_EQ(Sql(file, "SELECT simulator, session_type, attached_mid_race FROM sessions"), "Race 07|1|0\n");
  // The values the stand-in was told to hold, in SI units.
  EXPECT_EQ(Sql(file, "SELECT DISTINCT water_k, fl_pressure_pa, gear, fuel_l, speed_m_s FROM samples"),
            "363.5|201500.0|3|40.0|40.0\n");
  // At the interval: 10 a second, within a tenth.
  const std::string rate = Sql(file, "SELECT (count(*) - 1) / (max(time_s) - min(time_s)) FROM samples");
  EXPECT_NEAR(std::stod(rate), 10.0, 1.0) << rate;
  // Standings rows must also have been stored for the last lap.
  EXPECT_GT(std::stoi(Sql(file, "SELECT count(*) FROM standings WHERE lap = 3")), 0);
}

TEST_F(RecordCommandTest, SessionsAndRecordedLapsAreListedAndExported) {
  RecordThreeLaps();
  const test::Outcome sessions =
      test::RunProgram({VELMORA_CLI_PATH, "sessions", "--db", file.string(), "--json"});
  ASSERT_EQ(sessions.status, 0) << sessions.err;
  // The members are found as substrings, so the check depends on the ': ' spacing of the JSON
  // output. best_lap_s is the fastest of the three laps, 87.75.
  for (const char* member : {"\"id\": 1", "\"simulator\": \"Race 07\"", "\"laps\": 3",
                             "\"best_lap_s\": 87.75", "\"session_type_name\": "}) {
    EXPECT_NE(sessions.out.find(member), std::string::npos) << member << " in " << sessions.out;
  }
  const test::Outcome laps = test::RunProgram({VELMORA_CLI_PATH, "laps", "--db", file.string(), "--session",
                                               "1", "--export", (folder / "laps.csv").string()});
  ASSERT_EQ(laps.status, 0) << laps.err;
  // The laps command prints one JSON object per lap, while the CSV goes to the --export path.
  const auto lines = test::Lines(laps.out);
  ASSERT_EQ(lines.size(), 3U) << laps.out;
  EXPECT_EQ(lines[0].rfind("{\"lap\":1,\"intermediate1\":40.25,\"intermediate2\":81.5,\"final\":121.125,", 0),
            0U)
      << lines[0];
  const test::Outcome csv = test::RunProgram({"/bin/cat", (folder / "laps.csv").string()});
  // The CSV is tab-separated, with CRLF line ends, quoted cells and times as m:ss.mmm, so 121.125
  // s appears as 2:01.125.
  EXPECT_EQ(csv.out.rfind("Lap\tIntermediate 1\tIntermediate 2\tFinal Time\tAve. Spd.\tMax. Spd.\tFuel\r\n"
                          "\"1\"\t\"0:40.250\"\t\"1:21.500\"\t\"2:01.125\"\t",
                          0),
            0U)
      << csv.out;

  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  };
  // A missing session or file gives status 7; a missing --session or a --db without a value gives
  // the usage status 2.
  const Case refusals[] = {
      {{"laps", "--db", file.string(), "--session", "9"}, 7, "holds no session 9"},
      {{"laps", "--db", file.string()}, 2, "--db FILE and --session N go together"},
      {{"laps", "--db", (folder / "none.sqlite").string(), "--session", "1"}, 7, "there is no history file"},
      {{"sessions", "--db", (folder / "none.sqlite").string()}, 7, "there is no history file"},
      {{"sessions", "--json", "--db"}, 2, "usage: velmora-cli sessions"},
  };
  for (const Case& c : refusals) {
    std::vector<std::string> argv{VELMORA_CLI_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const test::Outcome run = test::RunProgram(argv);
    EXPECT_EQ(run.status, c.status) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST_F(RecordCommandTest, AReplayFeedsFetchTheRecordedValues) {
  RecordThreeLaps();
  // --port 0 leaves the choice of a free port to the system, and replay reports that port on its
  // first line.
  test::ChildProcess replay({"/bin/sh", "-c",
                             std::string("exec '") + VELMORA_CLI_PATH + "' replay --db '" + file.string() +
                                 "' --session 1 --port 0 --speed 10"});
  const std::string listening = replay.ReadLine(8000);
  ASSERT_EQ(listening.rfind("listening on port ", 0), 0U) << listening;
  // The port is whatever follows the fixed prefix of the first line.
  const std::string port = listening.substr(std::string("listening on port ").size());
  const test::Outcome fetch =
      test::RunProgram({VELMORA_CLI_PATH, "fetch", "127.0.0.1:" + port, "--count", "2", "--interval", "50"});
  ASSERT_EQ(fetch.status, 0) << fetch.err;
  // fetch reports the simulator's own field names and units, so the SI values recorded earlier
  // come back as they were set; for example, 363.5 for Eau.
  for (const char* field : {"\"Eau\":363.5", "\"PneuAvantGauchePression\":201.5", "\"RapportVitesse\":3",
                            "\"Fuel\":40", "\"InCockpit\":1", "\"Vitesse\":40"}) {
    EXPECT_NE(fetch.out.find(field), std::string::npos) << field << " in " << fetch.out;
  }
  // SIGTERM is expected to end replay with status 0.
  kill(replay.Pid(), SIGTERM);
  EXPECT_EQ(replay.CloseAndWait(), 0);
}

// Killed while it writes ten samples a second: the file is whole and holds every lap that was over more
// than a second before.
TEST_F(RecordCommandTest, AKilledRecorderLeavesAWholeFileWithItsLaps) {
  for (const char* command :
       {"pause", "session 1 1800 -1", "set FInCokpit 1", "set FFuel 40", "set FVitesse 40"}) {
    ASSERT_EQ(sim.Ask(command), "ok") << command;
  }
  // --interval 10 with no --laps, so the recorder keeps writing until it is killed.
  auto recorder = StartRecorder("--db '" + file.string() + "' --interval 10 --timeout 5");
  std::string seen;
  ASSERT_TRUE(WaitForLine(*recorder, "session 1", seen)) << seen;
  std::this_thread::sleep_for(300ms);
  // Two line crossings complete laps 1 and 2, with the lap times 121.125 and 93.5.
  Ask("line 121.125");
  Ask("line 93.5");
  ASSERT_TRUE(WaitForLine(*recorder, "lap 2 of session 1", seen)) << seen;
  // Waits past the one second the test allows for a finished lap to reach the file, then sends
  // SIGKILL, which gives the recorder no chance to finish anything.
  std::this_thread::sleep_for(1200ms);
  ASSERT_EQ(kill(recorder->Pid(), SIGKILL), 0);
  recorder->CloseAndWait();
  // integrity_check prints ok only for an intact database; both lap rows and more than 100 samples
  // must also be in it.
  EXPECT_EQ(Sql(file, "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sql(file, "SELECT lap, lap_time_s FROM laps ORDER BY lap"), "1|121.125\n2|93.5\n");
  EXPECT_GT(std::stoi(Sql(file, "SELECT count(*) FROM samples")), 100);
}

// A file that fills (here: the size limit of the process) ends the recorder with a reason, not a crash,
// and what it had committed stays readable.
TEST_F(RecordCommandTest, AFileThatCannotGrowEndsTheRecorderWithAReason) {
  // Only the pause and the in-cockpit state are set, so the recorder writes samples from the start
  // without any laps.
  for (const char* command : {"pause", "set FInCokpit 1"}) {
    ASSERT_EQ(sim.Ask(command), "ok") << command;
  }
  // The shell ignores SIGXFSZ, and ignored signals stay ignored across exec, so a write beyond the
  // ulimit -f 400 size limit fails with an error rather than killing the recorder.
  test::ChildProcess recorder({"/bin/sh", "-c",
                               "trap '' XFSZ; ulimit -f 400; exec '" + std::string(VELMORA_CLI_PATH) +
                                   "' record --db '" + file.string() + "' --interval 10 --timeout 5 2>&1"});
  std::string seen;
  EXPECT_TRUE(WaitForLine(recorder, "cannot write", seen)) << seen;
  // Status 7 is expected after the recorder has reported that it cannot write.
  EXPECT_EQ(recorder.CloseAndWait(), 7) << seen;
  EXPECT_EQ(Sql(file, "PRAGMA integrity_check"), "ok\n");
  EXPECT_GT(std::stoi(Sql(file, "SELECT count(*) FROM samples")), 0);
}

// No simulator runs here. The only case that tries to connect uses port 1 on loopback and expects
// status 4 with the connection error.
TEST(RecordCommandLineTest, BadArgumentsAndLockedFilesAreRefusedWithAReason) {
  const history::test::HistoryFolder folder;
  const std::string locked = (folder / "locked.sqlite").string();
  // Another program holds the file's write lock for as long as this test runs.
  test::ChildProcess holder({"/usr/bin/sqlite3", locked});
  holder.WriteLine(
      "PRAGMA journal_mode = WAL; CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1); "
      "SELECT 'held';");
  std::string line;
  // The marker row 'held' is printed only after the INSERT has run inside the exclusive
  // transaction; an empty read ends the loop and fails the assertion.
  do {
    line = holder.ReadLine(5000);
  } while (!line.empty() && line != "held");
  ASSERT_EQ(line, "held");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  };
  // Status 2 is a usage error, 4 a failed connection and 7 a file or session that cannot serve.
  // The folder case uses a path under /proc, where new folders cannot be made.
  const Case cases[] = {
      {{"record", "--interval", "5"}, 2, "--interval takes milliseconds from 10 to 60000"},
      {{"record", "--from", "host:0"}, 2, "--from takes HOST or HOST:PORT"},
      {{"record", "--db"}, 2, "--db needs a value"},
      {{"record", "--db", locked, "--timeout", "0"}, 7, "another program holds the file locked"},
      {{"record", "--db", "/proc/velmora/history.sqlite", "--timeout", "0"}, 7, "cannot make the folder"},
      {{"record", "--db", (folder / "h.sqlite").string(), "--from", "127.0.0.1:1"},
       4,
       "Impossible connection"},
      {{"replay", "--db", (folder / "h.sqlite").string(), "--session", "1", "--port", "0"},
       7,
       "no session 1"},
      {{"replay", "--session", "1"}, 2, "--db FILE and --session N choose the session"},
      {{"replay", "--db", locked, "--session", "1", "--speed", "0"}, 2, "--speed takes a factor"},
      {{"web", "--db", (folder / "h.sqlite").string(), "--session", "3", "--http", "0"},
       7,
       "holds no session 3"},
      {{"web", "--db", (folder / "h.sqlite").string()}, 2, "usage: velmora-cli web"},
      {{"web", "--db", (folder / "h.sqlite").string(), "--session", "1", "--from", "127.0.0.1"},
       2,
       "usage: velmora-cli web"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{VELMORA_CLI_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const test::Outcome run = test::RunProgram(argv);
    EXPECT_EQ(run.status, c.status) << c.says << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // Rolls back and closes the sqlite3 holder so that its lock is released.
  holder.WriteLine("ROLLBACK;");
  holder.CloseAndWait();
}

// A file from anyone, damaged or made to harm: every command ends with a reason and status 7, in
// bounded time, and text of the file reaches the terminal with its control characters escaped.
TEST(HostileHistoryFileTest, EndsEveryCommandWithAReasonAndTheTerminalSafe) {
  const history::test::HistoryFolder folder;
  // make writes a small history through HistoryStore (one session, one lap and four zero samples
  // at times 0 to 3), closes the store as its scope ends, and then damages the file with SQL run
  // by the sqlite3 program.
  const auto make = [&](const std::string& name, const std::string& damage) {
    const auto file = folder / name;
    {
      history::HistoryStore store(file, history::HistoryStore::Access::kWrite);
      history::SessionInfo info;
      info.started_at = "2026-05-01T14:03:07.250Z";
      info.source = "simulator";
      info.simulator = "Race 07";
      const auto session = store.AddSession(info);
      history::LapRecord lap;
      lap.lap = 1;
      lap.lap_time_s = 90.5;
      lap.ended_s = 90.5;
      store.AddLap(session, lap);
      for (int i = 0; i <= 3; ++i) {
        store.AddSample(session, i, TGameData{});
      }
    }
    Sql(file, damage);
    return file.string();
  };
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> arguments;
    int status;
    const char* says;  // on standard error, or with status 0 on standard output
  };
  // SQLite reads the literal 9e999 as infinity, so the sample at time 3 becomes +Inf.
  const std::string infinite = make("infinite.sqlite", "UPDATE samples SET time_s = 9e999 WHERE time_s = 3");
  // The view recurses without end, so a read with no bound would never return; the timeout in the
  // loop below turns such a hang into a failed status.
  const std::string recursive = make(
      "recursive.sqlite",
      "DROP TABLE samples; CREATE VIEW samples AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
      "FROM c) SELECT 1 AS session_id, x AS time_s FROM c");
  const std::string viewed = make(
      "viewed.sqlite", "ALTER TABLE sessions RENAME TO kept; CREATE VIEW sessions AS SELECT * FROM kept");
  // 1e300 is finite but far beyond any real time. The listing is expected to succeed, showing 1
  // lap and '-' for the two figures.
  const std::string huge =
      make("huge.sqlite",
           "UPDATE samples SET time_s = 1e300 WHERE time_s = 3; UPDATE laps SET lap_time_s = 1e300");
  const std::string escaping =
      make("escaping.sqlite",
           "UPDATE sessions SET simulator = 'Race' || char(27) || ']0;owned' || char(7) || "
           "char(9) || 'x', source = 'a' || char(10) || 'b' || char(0x9B)");
  const Case cases[] = {
      {"a sample at +Inf",
       infinite,
       {"web", "--db", infinite, "--session", "1", "--http", "0"},
       7,
       "infinite"},
      {"a sample at +Inf, listed", infinite, {"sessions", "--db", infinite}, 7, "infinite"},
      {"a recursive view of samples",
       recursive,
       {"sessions", "--db", recursive},
       7,
       "not a readable history file"},
      {"a recursive view, recorded into",
       recursive,
       {"record", "--db", recursive, "--timeout", "0"},
       7,
       "cannot open"},
      {"a view of sessions",
       viewed,
       {"replay", "--db", viewed, "--session", "1", "--port", "0"},
       7,
       "not a readable history file"},
      {"figures beyond any range", huge, {"sessions", "--db", huge}, 0, "\t1\t-\t-\n"},
      {"control characters in names",
       escaping,
       {"sessions", "--db", escaping},
       0,
       "\ta\\x0ab\\u009b\tRace\\x1b]0;owned\\x07\\x09x\t-\t"},
  };
  for (const Case& c : cases) {
    // timeout ends any command still running after 20 seconds, and the status check then fails.
    std::vector<std::string> argv{"/usr/bin/timeout", "20", VELMORA_CLI_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const test::Outcome run = test::RunProgram(argv);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    // Cases with status 0 are checked on standard output, the others on standard error.
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.says), std::string::npos)
        << c.what << ": " << run.out << run.err;
    // In every case, no raw escape byte may reach standard output.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace velmora
