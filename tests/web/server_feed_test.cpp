#include "web/server_feed.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "manual_steady_clock.h"
#include "record_server.h"

namespace velmora::web {
namespace {

using namespace std::chrono_literals;
using velmora::test::ManualSteadyClock;

TGameData AnyRecord(long) {
  return TGameData{};
}

struct Counts {
  std::atomic<int> records = 0;
  std::atomic<int> lost = 0;
  ServerFeed::Receive Receiver() {
    return [this](const TGameData* record, FeedStatus status) {
      if (record != nullptr) {
        ++records;
      }
      if (status == FeedStatus::kLost) {
        ++lost;
      }
    };
  }
};

// One poll a beat: a beat that has not come takes no record, however close it is.
TEST(ServerFeedTest, PollsOnAFixedBeatThatALateWakeRestartsWithoutABurst) {
  test::RecordServer server(AnyRecord);
  ManualSteadyClock clock;
  const auto start = ManualSteadyClock::kStart;
  ServerFeed feed("127.0.0.1", server.Port(), 100ms, clock);
  ASSERT_EQ(feed.Connect(), Handshake::kOk);
  Counts counts;
  std::jthread run([&](std::stop_token stop) { feed.Run(stop, counts.Receiver()); });

  ASSERT_TRUE(clock.AwaitSleeper(start + 100ms));
  EXPECT_EQ(counts.records, 1);
  clock.Advance(99ms);
  ASSERT_TRUE(clock.AwaitSleeper(start + 100ms));
  EXPECT_EQ(counts.records, 1);
  clock.Advance(1ms);
  ASSERT_TRUE(clock.AwaitSleeper(start + 200ms));
  EXPECT_EQ(counts.records, 2);

  // Woken 150 ms after its beat (a suspended machine, a slow reply): the missed beats are not made up in
  // a burst; one poll for the wake and one for the beat it missed, then the beat counts from the wake.
  clock.Advance(250ms);
  ASSERT_TRUE(clock.AwaitSleeper(start + 450ms));
  EXPECT_EQ(counts.records, 4);
  EXPECT_EQ(server.Polls(), 4);
  EXPECT_EQ(counts.lost, 0);
}

TEST(ServerFeedTest, AServerThatCannotBeReachedIsTriedAgainEverySecond) {
  std::uint16_t closed_port = 0;
  {
    test::RecordServer gone(AnyRecord);
    closed_port = gone.Port();
  }
  ManualSteadyClock clock;
  const auto start = ManualSteadyClock::kStart;
  ServerFeed feed("127.0.0.1", closed_port, 100ms, clock);
  Counts counts;
  std::jthread run([&](std::stop_token stop) { feed.Run(stop, counts.Receiver()); });

  ASSERT_TRUE(clock.AwaitSleeper(start + ServerFeed::kRetryDelay));
  EXPECT_EQ(counts.lost, 1);
  clock.Advance(ServerFeed::kRetryDelay - 1ms);
  ASSERT_TRUE(clock.AwaitSleeper(start + ServerFeed::kRetryDelay));
  EXPECT_EQ(counts.lost, 1);
  clock.Advance(1ms);
  ASSERT_TRUE(clock.AwaitSleeper(start + 2 * ServerFeed::kRetryDelay));
  EXPECT_EQ(counts.lost, 2);
  EXPECT_EQ(counts.records, 0);
}

}  // namespace
}  // namespace velmora::web
