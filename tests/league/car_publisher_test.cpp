#include "league/car_publisher.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "child_process.h"
#include "league/broker_client.h"
#include "manual_steady_clock.h"

namespace velmora::league {
namespace {

using namespace std::chrono_literals;
using velmora::test::ManualSteadyClock;

std::uint16_t FreeLoopbackPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// A real broker on loopback, and a subscriber that keeps the topics of every message in order.
class CarPublisherTest : public testing::Test {
 protected:
  void SetUp() override {
    port_ = FreeLoopbackPort();
    std::string folder = (std::filesystem::temp_directory_path() / "velmora-broker-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    folder_ = folder;
    const std::string config = (folder_ / "mosquitto.conf").string();
    std::ofstream(config) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n";
    broker_ = std::make_unique<velmora::test::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/mosquitto", "-c", config});
    subscriber_ = Client("velmora-test-sub");
    ASSERT_NE(subscriber_, nullptr);
    subscriber_->OnMessage([this](std::string_view topic, std::string_view) {
      std::lock_guard lock(mutex_);
      topics_.emplace_back(topic);
      arrived_.notify_all();
    });
    subscriber_->Subscribe("velmora/#", 1);
    publisher_ = Client("velmora-test-pub");
    ASSERT_NE(publisher_, nullptr);
  }

  // A client connected to the broker, which may take a moment to listen.
  std::unique_ptr<BrokerClient> Client(const std::string& id) {
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline;) {
      BrokerOptions options;
      options.url.host = "127.0.0.1";
      options.url.port = port_;
      options.client_id = id;
      auto client = std::make_unique<BrokerClient>(options);
      std::string reason;
      if (client->Start(2s, &reason) == BrokerStart::kConnected) {
        return client;
      }
      std::this_thread::sleep_for(50ms);
    }
    return nullptr;
  }

  // The topics (below velmora/car/) of the first `count` messages; fewer when they do not come in time.
  std::vector<std::string> Topics(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, 10s, [&] { return topics_.size() >= count; });
    std::vector<std::string> leaves;
    for (const std::string& topic : topics_) {
      leaves.push_back(topic.substr(std::string("velmora/car/").size()));
    }
    return leaves;
  }

  void TearDown() override {
    publisher_.reset();
    subscriber_.reset();
    broker_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::uint16_t port_ = 0;
  std::unique_ptr<velmora::test::ChildProcess> broker_;
  std::unique_ptr<BrokerClient> subscriber_;
  std::unique_ptr<BrokerClient> publisher_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> topics_;
};

// The whole state every five seconds of the clock, what changed in between; a lap's row once it has held
// still for a second and a half.
TEST_F(CarPublisherTest, FullStatesKeepTheirBeatAndALapGoesOutOnceItHasSettled) {
  ManualSteadyClock clock;
  CarPublisher car(*publisher_, "velmora", "car", clock);
  web::ViewState state{{"st", R"("ok")"}, {"lap", "1"}, {"x", "0"}};
  const auto publish = [&](const char* x) {
    state["x"] = x;
    car.Publish(state);
  };
  publish("1");  // the first poll: the whole state
  clock.Advance(CarPublisher::kFullStateEvery - 1ms);
  publish("2");
  clock.Advance(1ms);
  publish("3");

  state["L1"] = "[1,81.5,30.1,25.2,26.2]";
  publish("4");  // the row appears: it waits
  clock.Advance(CarPublisher::kLapSettle - 1ms);
  publish("5");
  clock.Advance(1ms);
  publish("6");  // held still for the whole settle time: it goes
  EXPECT_EQ(Topics(7),
            (std::vector<std::string>{"state", "delta", "state", "delta", "delta", "laps", "delta"}));
}

}  // namespace
}  // namespace velmora::league
