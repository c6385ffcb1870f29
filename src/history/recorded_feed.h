#pragma once

#include <cstdint>
#include <memory>

#include "web/relay_feed.h"

namespace velmora::web {
class ViewBuilder;
}

namespace velmora::history {

class HistoryStore;

// A recorded session as the relay's source: the page's state after the whole session, its charts drawn
// over all of it. Read once; the page does not change after.
class RecordedFeed final : public web::RelayFeed {
 public:
  // Null when `store` holds no session `session`; throws SqliteError when it cannot be read.
  static std::unique_ptr<RecordedFeed> Read(HistoryStore& store, std::int64_t session);
  ~RecordedFeed() override;
  RecordedFeed(const RecordedFeed&) = delete;
  RecordedFeed& operator=(const RecordedFeed&) = delete;

  void Serve(web::ViewerServer& viewers) override;
  void Stop() override {}

 private:
  explicit RecordedFeed(std::unique_ptr<web::ViewBuilder> view);

  std::unique_ptr<web::ViewBuilder> view_;
};

}  // namespace velmora::history
