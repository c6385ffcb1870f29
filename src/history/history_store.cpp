/*
 * Keeps recorded telemetry in one SQLite file holding sessions, laps keyed by session and lap
 * number, per-lap standings, and samples whose columns follow SampleColumns. The constructor
 * refuses a schema newer than kSchemaVersion. In write mode it turns on WAL and creates missing
 * tables in one transaction; only then does it prepare the insert statements that Begin, Commit
 * and the Add methods reuse inside the caller's transaction. Reads prepare a fresh statement per
 * call. The sample queries all start with time_s followed by the sample columns, so SampleRecord
 * reads them by position, and every sample time passes through SampleTime.
 */
#include "history/history_store.h"

#include <cmath>

#include <sqlite3.h>

#include "history/sample_columns.h"
#include "platform/app_data_folder.h"

namespace velmora::history {
namespace {

// Optional lap and standing values are nullable columns. Laps have a key on session and lap
// number, which AddLap's INSERT OR REPLACE relies on; standings have no key and use their index
// for lookups by lap.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions (
  id INTEGER PRIMARY KEY,
  started_at TEXT NOT NULL,
  source TEXT NOT NULL,
  simulator TEXT NOT NULL,
  simulator_version TEXT NOT NULL,
  track_length_m REAL NOT NULL,
  session_type INTEGER NOT NULL,
  attached_mid_race INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS laps (
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  lap INTEGER NOT NULL,
  lap_time_s REAL,
  intermediate1_s REAL,
  intermediate2_s REAL,
  sector1_s REAL,
  sector2_s REAL,
  sector3_s REAL,
  average_speed_m_s REAL,
  top_speed_m_s REAL,
  fuel_used_l REAL,
  started_s REAL NOT NULL,
  ended_s REAL NOT NULL,
  attached_mid_race INTEGER NOT NULL,
  PRIMARY KEY (session_id, lap)
);
CREATE TABLE IF NOT EXISTS standings (
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  lap INTEGER NOT NULL,
  position INTEGER NOT NULL,
  slot INTEGER NOT NULL,
  name TEXT NOT NULL,
  car TEXT NOT NULL,
  in_pits INTEGER NOT NULL,
  best_lap_s REAL
);
CREATE INDEX IF NOT EXISTS standings_by_lap ON standings (session_id, lap);
)sql";

// Built at run time from SampleColumns: single and double fields become REAL columns and every
// other kind becomes INTEGER, in the same order InsertSample and SelectSamples use.
std::string SamplesTable() {
  std::string sql =
      "CREATE TABLE IF NOT EXISTS samples (\n  session_id INTEGER NOT NULL REFERENCES sessions(id),\n"
      "  time_s REAL NOT NULL";
  for (const SampleColumn& column : SampleColumns()) {
    sql += ",\n  ";
    sql += column.name;
    sql += column.field.kind == TGameDataField::Kind::kSingle ||
                   column.field.kind == TGameDataField::Kind::kDouble
               ? " REAL NOT NULL"
               : " INTEGER NOT NULL";
  }
  // Reading one lap's samples is a range of one session's times.
  sql += "\n);\nCREATE INDEX IF NOT EXISTS samples_by_time ON samples (session_id, time_s);\n";
  return sql;
}

// Emits one placeholder per column: with three sample columns the values part is five question
// marks, with session and time taking the first two.
std::string InsertSample() {
  std::string sql = "INSERT INTO samples (session_id, time_s";
  std::string values = "?, ?";
  for (const SampleColumn& column : SampleColumns()) {
    sql += ", ";
    sql += column.name;
    values += ", ?";
  }
  return sql + ") VALUES (" + values + ")";
}

// The samples' columns, then `where`.
std::string SelectSamples(std::string_view where = "time_s BETWEEN ? AND ? ORDER BY time_s") {
  // time_s comes first, so sample column i is result column i + 1; the session is always the first
  // parameter and the where clause's placeholders follow it.
  std::string sql = "SELECT time_s";
  for (const SampleColumn& column : SampleColumns()) {
    sql += ", ";
    sql += column.name;
  }
  return sql + " FROM samples WHERE session_id = ? AND " + std::string(where);
}

// Every column is read as a double, and SetSampleValue stores it into the field the column
// describes.
TGameData SampleRecord(const Statement& row) {
  TGameData record{};
  const auto columns = SampleColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    SetSampleValue(record, columns[i], row.Double(static_cast<int>(i) + 1));
  }
  return record;
}

void BindOptional(Statement& statement, int index, const std::optional<double>& value) {
  if (value) {
    statement.Bind(index, *value);
  } else {
    statement.BindNull(index);
  }
}

// Tests the column for NULL first, so an absent value stays empty rather than reading as 0.
std::optional<double> OptionalDouble(const Statement& statement, int column) {
  return statement.IsNull(column) ? std::nullopt : std::optional(statement.Double(column));
}

// Columns 0 to 10 in the order ReadSession reads them. The lap count is 0 for a session without
// laps, the last sample time is NULL without samples, and the best lap is the smallest positive
// lap time, NULL when there is none.
constexpr std::string_view kSessionColumns =
    "s.id, s.started_at, s.source, s.simulator, s.simulator_version, s.track_length_m, s.session_type, "
    "s.attached_mid_race, (SELECT count(*) FROM laps l WHERE l.session_id = s.id), "
    "(SELECT max(time_s) FROM samples m WHERE m.session_id = s.id), "
    "(SELECT min(lap_time_s) FROM laps l WHERE l.session_id = s.id AND lap_time_s > 0)";

// Times are seconds since the session's start: one that is no finite number is a damaged file, and
// reading on would never end (a chart point every second up to +Inf).
double SampleTime(double time_s) {
  // Rejects NaN and both infinities; a finite negative time passes.
  if (!std::isfinite(time_s)) {
    throw SqliteError(SQLITE_CORRUPT, "the file is not a readable history file: a sample's time is " +
                                          std::string(std::isnan(time_s) ? "not a number" : "infinite"));
  }
  return time_s;
}

// Whether sessions, laps and samples are tables, and standings is one or (in the first files) missing: a
// view of such a name (a recursive one runs for ever) is a file made to harm.
bool HoldsHistoryTables(Database& database) {
  // The first count is of tables among sessions, laps and samples; the second is of anything that
  // is not a table under any of the four names. A file lacking standings gives 3 and 0 and passes,
  // while one whose standings is a view gives 3 and 1 and fails.
  Statement tables(database,
                   "SELECT count(*) FILTER (WHERE type = 'table' AND name <> 'standings'), "
                   "count(*) FILTER (WHERE type <> 'table') FROM sqlite_schema "
                   "WHERE name IN ('sessions', 'laps', 'samples', 'standings')");
  tables.Step();
  return tables.Integer(0) == 3 && tables.Integer(1) == 0;
}

SessionSummary ReadSession(const Statement& row) {
  SessionSummary summary;
  summary.id = row.Integer(0);
  summary.info.started_at = row.Text(1);
  summary.info.source = row.Text(2);
  summary.info.simulator = row.Text(3);
  summary.info.simulator_version = row.Text(4);
  summary.info.track_length_m = row.Double(5);
  summary.info.session_type = static_cast<int>(row.Integer(6));
  summary.info.attached_mid_race = row.Integer(7) != 0;
  summary.laps = static_cast<int>(row.Integer(8));
  // No samples leave max(time_s) NULL, which reads as a zero duration.
  summary.duration_s = row.IsNull(9) ? 0.0 : SampleTime(row.Double(9));
  summary.best_lap_s = OptionalDouble(row, 10);
  return summary;
}

}  // namespace

std::filesystem::path DefaultHistoryFile() {
  const std::filesystem::path folder = platform::DataFolder();
  // Without a data folder the file lands relative to the current directory.
  return folder.empty() ? std::filesystem::path("history.sqlite") : folder / "history.sqlite";
}

// Prepared once per writing store and rebound on each call, so the Add methods reuse them.
struct HistoryStore::Statements {
  explicit Statements(Database& db)
      : begin(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        insert_session(db,
                       "INSERT INTO sessions (started_at, source, simulator, simulator_version, "
                       "track_length_m, session_type, attached_mid_race) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        insert_lap(db,
                   "INSERT OR REPLACE INTO laps (session_id, lap, lap_time_s, intermediate1_s, "
                   "intermediate2_s, sector1_s, sector2_s, sector3_s, average_speed_m_s, top_speed_m_s, "
                   "fuel_used_l, started_s, ended_s, attached_mid_race) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        insert_sample(db, InsertSample()),
        insert_standing(db,
                        "INSERT INTO standings (session_id, lap, position, slot, name, car, in_pits, "
                        "best_lap_s) VALUES (?, ?, ?, ?, ?, ?, ?, ?)") {}

  Statement begin;
  Statement commit;
  Statement insert_session;
  Statement insert_lap;
  Statement insert_sample;
  Statement insert_standing;
};

HistoryStore::HistoryStore(const std::filesystem::path& path, Access access)
    : database_(path,
                access == Access::kWrite ? Database::Mode::kReadWriteCreate : Database::Mode::kReadOnly) {
  // Another writer (the dashboard and the command line on one file) holds the lock only for a commit.
  sqlite3_busy_timeout(database_.Handle(), 2000);
  Statement version(database_, "PRAGMA user_version");
  version.Step();
  const auto found = version.Integer(0);
  version.Reset();
  // A new file reads user_version 0; an equal or older version passes, and writing then sets it to
  // kSchemaVersion.
  if (found > kSchemaVersion) {
    throw SqliteError(SQLITE_ERROR, "the file was written by a newer Velmora (history version " +
                                        std::to_string(found) + ")");
  }
  // A reader changes nothing and prepares no write statements, so Begin, Commit and the Add
  // methods are for stores opened with kWrite.
  if (access == Access::kRead) {
    if (!HoldsHistoryTables(database_)) {
      throw SqliteError(SQLITE_NOTADB,
                        "the file is not a readable history file: it holds no recorded sessions");
    }
    return;
  }
  // WAL: a commit is one append, readers never wait for the writer, and a killed writer leaves the
  // file whole. NORMAL syncs at checkpoints only: a crash of the program loses nothing committed; a
  // power cut may lose the last commits but never corrupts.
  database_.Execute("PRAGMA journal_mode = WAL");
  database_.Execute("PRAGMA synchronous = NORMAL");
  // The schema, the samples table and the version go in together in one transaction.
  database_.Execute("BEGIN IMMEDIATE");
  database_.Execute(kSchema);
  database_.Execute(SamplesTable());
  database_.Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  database_.Execute("COMMIT");
  // CREATE TABLE IF NOT EXISTS leaves a view of the same name in place.
  if (!HoldsHistoryTables(database_)) {
    throw SqliteError(SQLITE_NOTADB,
                      "the file is not a history file: its sessions, laps, samples or "
                      "standings are not tables");
  }
  // Prepared after the tables exist, since SQLite prepares an INSERT only against an existing
  // table.
  statements_ = std::make_unique<Statements>(database_);
}

HistoryStore::~HistoryStore() {
  statements_.reset();
  if (database_.InTransaction()) {
    // Whatever was written before the end is kept: a stop is not a failure.
    sqlite3_exec(database_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
  }
}

void HistoryStore::Begin() {
  // BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout if another writer
  // holds it.
  statements_->begin.Run();
}

void HistoryStore::Commit() {
  statements_->commit.Run();
}

bool HistoryStore::InTransaction() const {
  return database_.InTransaction();
}

std::int64_t HistoryStore::AddSession(const SessionInfo& info) {
  Statement& s = statements_->insert_session;
  s.Bind(1, info.started_at);
  s.Bind(2, info.source);
  s.Bind(3, info.simulator);
  s.Bind(4, info.simulator_version);
  s.Bind(5, info.track_length_m);
  s.Bind(6, info.session_type);
  s.Bind(7, info.attached_mid_race ? 1 : 0);
  s.Run();
  // id is an INTEGER PRIMARY KEY, so the last row id is the new session's id.
  return database_.LastInsertRowId();
}

void HistoryStore::AddLap(std::int64_t session, const LapRecord& lap) {
  Statement& s = statements_->insert_lap;
  // A lap stored again for the same session replaces its earlier row; empty optionals are written
  // as NULL.
  s.Bind(1, session);
  s.Bind(2, lap.lap);
  BindOptional(s, 3, lap.lap_time_s);
  BindOptional(s, 4, lap.intermediate1_s);
  BindOptional(s, 5, lap.intermediate2_s);
  BindOptional(s, 6, lap.sector1_s);
  BindOptional(s, 7, lap.sector2_s);
  BindOptional(s, 8, lap.sector3_s);
  BindOptional(s, 9, lap.average_speed_m_s);
  BindOptional(s, 10, lap.top_speed_m_s);
  BindOptional(s, 11, lap.fuel_used_l);
  s.Bind(12, lap.started_s);
  s.Bind(13, lap.ended_s);
  s.Bind(14, lap.attached_mid_race ? 1 : 0);
  s.Run();
}

void HistoryStore::AddSample(std::int64_t session, double time_s, const TGameData& record) {
  Statement& s = statements_->insert_sample;
  s.Bind(1, session);
  s.Bind(2, time_s);
  int index = 3;
  for (const SampleColumn& column : SampleColumns()) {
    // Float kinds are bound as REAL; every other kind is cast toward zero to an integer, so 2.9
    // would store 2.
    const double value = SampleValue(record, column);
    if (column.field.kind == TGameDataField::Kind::kSingle ||
        column.field.kind == TGameDataField::Kind::kDouble) {
      s.Bind(index++, value);
    } else {
      s.Bind(index++, static_cast<std::int64_t>(value));
    }
  }
  s.Run();
}

void HistoryStore::AddStandings(std::int64_t session, int lap, std::span<const StandingRecord> standings) {
  Statement& s = statements_->insert_standing;
  // One row per car, all under the same session and lap; an empty span writes nothing, and calling
  // twice for one lap stores the cars twice.
  for (const StandingRecord& car : standings) {
    s.Bind(1, session);
    s.Bind(2, lap);
    s.Bind(3, car.position);
    s.Bind(4, car.slot);
    s.Bind(5, car.name);
    s.Bind(6, car.car);
    s.Bind(7, car.in_pits ? 1 : 0);
    BindOptional(s, 8, car.best_lap_s);
    s.Run();
  }
}

std::vector<SessionSummary> HistoryStore::Sessions() {
  Statement s(database_, "SELECT " + std::string(kSessionColumns) + " FROM sessions s ORDER BY s.id");
  std::vector<SessionSummary> sessions;
  while (s.Step()) {
    sessions.push_back(ReadSession(s));
  }
  return sessions;
}

std::optional<SessionSummary> HistoryStore::Session(std::int64_t session) {
  Statement s(database_, "SELECT " + std::string(kSessionColumns) + " FROM sessions s WHERE s.id = ?");
  s.Bind(1, session);
  // An unknown id gives no row and so nullopt.
  if (!s.Step()) {
    return std::nullopt;
  }
  return ReadSession(s);
}

std::vector<LapRecord> HistoryStore::Laps(std::int64_t session) {
  Statement s(database_,
              "SELECT lap, lap_time_s, intermediate1_s, intermediate2_s, sector1_s, sector2_s, sector3_s, "
              "average_speed_m_s, top_speed_m_s, fuel_used_l, started_s, ended_s, attached_mid_race "
              "FROM laps WHERE session_id = ? ORDER BY lap");
  s.Bind(1, session);
  std::vector<LapRecord> laps;
  // Rows come in lap order; started_s and ended_s are NOT NULL in the schema, so they are read
  // without a NULL test.
  while (s.Step()) {
    LapRecord lap;
    lap.lap = static_cast<int>(s.Integer(0));
    lap.lap_time_s = OptionalDouble(s, 1);
    lap.intermediate1_s = OptionalDouble(s, 2);
    lap.intermediate2_s = OptionalDouble(s, 3);
    lap.sector1_s = OptionalDouble(s, 4);
    lap.sector2_s = OptionalDouble(s, 5);
    lap.sector3_s = OptionalDouble(s, 6);
    lap.average_speed_m_s = OptionalDouble(s, 7);
    lap.top_speed_m_s = OptionalDouble(s, 8);
    lap.fuel_used_l = OptionalDouble(s, 9);
    lap.started_s = s.Double(10);
    lap.ended_s = s.Double(11);
    lap.attached_mid_race = s.Integer(12) != 0;
    laps.push_back(lap);
  }
  return laps;
}

std::vector<StandingRecord> HistoryStore::Standings(std::int64_t session, int lap) {
  Statement s(database_,
              "SELECT position, slot, name, car, in_pits, best_lap_s FROM standings "
              "WHERE session_id = ? AND lap = ? ORDER BY position");
  s.Bind(1, session);
  s.Bind(2, lap);
  std::vector<StandingRecord> standings;
  while (s.Step()) {
    // Values follow StandingRecord's member order: position, slot, name, car, in_pits, best lap.
    standings.push_back({static_cast<int>(s.Integer(0)), static_cast<int>(s.Integer(1)), s.Text(2), s.Text(3),
                         s.Integer(4) != 0, OptionalDouble(s, 5)});
  }
  return standings;
}

void HistoryStore::ForEachSample(std::int64_t session, double from_s, double to_s,
                                 const std::function<bool(double, const TGameData&)>& visit) {
  // BETWEEN includes both ends, so a sample exactly at from_s or to_s is visited.
  Statement s(database_, SelectSamples());
  s.Bind(1, session);
  s.Bind(2, from_s);
  s.Bind(3, to_s);
  while (s.Step()) {
    // Each time is checked before visit sees it, so a damaged time throws midway through the walk.
    if (!visit(SampleTime(s.Double(0)), SampleRecord(s))) {
      break;
    }
  }
}

std::optional<std::pair<double, TGameData>> HistoryStore::SampleAtOrBefore(std::int64_t session,
                                                                           double time_s) {
  // Newest first, with rowid breaking ties, so of samples sharing one time the last inserted is
  // returned.
  Statement s(database_, SelectSamples("time_s <= ? ORDER BY time_s DESC, rowid DESC LIMIT 1"));
  s.Bind(1, session);
  s.Bind(2, time_s);
  if (!s.Step()) {
    return std::nullopt;
  }
  return std::pair(SampleTime(s.Double(0)), SampleRecord(s));
}

void HistoryStore::ForEachSampleAfter(std::int64_t session, double after_s, double to_s, std::size_t limit,
                                      const std::function<void(double, const TGameData&)>& visit) {
  // after_s itself is excluded and to_s included; rowid orders samples sharing a time, and LIMIT
  // caps how many are visited.
  Statement s(database_, SelectSamples("time_s > ? AND time_s <= ? ORDER BY time_s, rowid LIMIT ?"));
  s.Bind(1, session);
  s.Bind(2, after_s);
  s.Bind(3, to_s);
  s.Bind(4, static_cast<std::int64_t>(limit));
  while (s.Step()) {
    visit(SampleTime(s.Double(0)), SampleRecord(s));
  }
}

}  // namespace velmora::history
