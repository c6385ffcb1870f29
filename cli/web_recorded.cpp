/*
 * Opens a history file for reading and makes one of its sessions the relay's feed, returning 0 or
 * an exit status after writing the reason on err. OpenHistory reports its own failures, and a
 * missing session or a SQLite error both end in kExitHistoryFile.
 */
#include "web_recorded.h"

#include <utility>

#include "history/history_store.h"
#include "history/recorded_feed.h"
#include "history_file.h"

namespace velmora::cli {

int OpenRecordedFeed(const std::filesystem::path& db, std::int64_t session,
                     std::unique_ptr<web::RelayFeed>& feed, std::ostream& err) {
  std::unique_ptr<history::HistoryStore> store;
  if (const int opened = OpenHistory(db, history::HistoryStore::Access::kRead, store, err, "web");
      opened != 0) {
    return opened;
  }
  try {
    auto recorded = history::RecordedFeed::Read(*store, session);
    // A null result means the file holds no session with that number, which is told apart from a
    // read error.
    if (recorded == nullptr) {
      err << "velmora-cli web: " << db.string() << " holds no session " << session
          << " (velmora-cli sessions lists them)\n";
      return kExitHistoryFile;
    }
    feed = std::move(recorded);
  } catch (const history::SqliteError& error) {
    err << "velmora-cli web: cannot read " << db.string() << ": " << error.what() << "\n";
    return kExitHistoryFile;
  }
  return 0;
}

}  // namespace velmora::cli
