// The relay's sources behind its one feed interface: the viewers' side is given a RelayFeed and nothing
// else, and each source's state reaches a real viewer through it.
#include "web/relay_feed.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "history/history_store.h"
#include "history/recorded_feed.h"
#include "platform/steady_clock.h"
#include "record_server.h"
#include "relay_fixture.h"
#include "web/server_feed.h"
#include "web/viewer_server.h"

namespace velmora::web::test {
namespace {

using namespace std::chrono_literals;

// The viewers' side of the relay on a free port of 127.0.0.1, on a thread of its own, serving `feed`.
class Relay {
 public:
  explicit Relay(RelayFeed& feed) : feed_(feed) {
    ViewerServerOptions options;
    options.port = 0;
    server_ = std::make_unique<ViewerServer>(io_, options);
    feed_.Serve(*server_);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Relay() {
    feed_.Stop();
    server_->Close();
    thread_.join();
  }
  std::uint16_t Port() const { return server_->Port(); }

 private:
  RelayFeed& feed_;
  asio::io_context io_;
  std::unique_ptr<ViewerServer> server_;
  std::thread thread_;
};

// The first value of `key` a viewer of `port` is sent within a few seconds.
std::optional<std::string> FirstValue(std::uint16_t port, const std::string& key) {
  Viewer viewer(port, "/stream");
  for (int message = 0; viewer.Open() && message < 50; ++message) {
    const auto text = viewer.Next(5s);
    if (!text) {
      break;
    }
    if (auto value = ValueIn(*text, key)) {
      return value;
    }
  }
  return std::nullopt;
}

TEST(RelayFeedTest, AServerFeedShowsTheServersRecordsAndSaysWhereItStands) {
  RecordServer records([](long) {
    TGameData record{};
    record.NombreTour = 12;
    return record;
  });
  std::atomic<int> told_ok{0};
  ServerFeed feed("127.0.0.1", records.Port(), 20ms, platform::SystemSteadyClock(),
                  [&](FeedStatus status) { told_ok += status == FeedStatus::kOk ? 1 : 100; });
  ASSERT_EQ(feed.Connect(), Handshake::kOk);
  {
    Relay relay(feed);
    EXPECT_EQ(FirstValue(relay.Port(), "lap"), "12");
    EXPECT_EQ(FirstValue(relay.Port(), "st"), "\"ok\"");
  }
  // Told once, not at every record.
  EXPECT_EQ(told_ok.load(), 1);
}

TEST(RelayFeedTest, ARecordedSessionIsShownAsRecordedAndAMissingOneIsNone) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("velmora_relay_feed_" + std::to_string(::getpid()) + ".sqlite");
  std::filesystem::remove(file);
  std::int64_t session = 0;
  {
    history::HistoryStore store(file, history::HistoryStore::Access::kWrite);
    history::SessionInfo info;
    info.started_at = "2026-05-01T14:03:07.250Z";
    info.source = "simulator";
    session = store.AddSession(info);
    TGameData record{};
    for (int lap = 1; lap <= 3; ++lap) {
      record.NombreTour = lap;
      store.AddSample(session, 60.0 * lap, record);
    }
  }
  history::HistoryStore store(file, history::HistoryStore::Access::kRead);
  EXPECT_EQ(history::RecordedFeed::Read(store, session + 1), nullptr);
  const auto feed = history::RecordedFeed::Read(store, session);
  ASSERT_NE(feed, nullptr);
  {
    Relay relay(*feed);
    EXPECT_EQ(FirstValue(relay.Port(), "st"), "\"recorded\"");
    EXPECT_EQ(FirstValue(relay.Port(), "lap"), "3");
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace velmora::web::test
