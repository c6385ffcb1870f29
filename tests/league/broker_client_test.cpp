#include "league/broker_client.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace velmora::league {
namespace {

using namespace std::chrono_literals;

// A car whose last will the broker would not carry is never declared gone: such a start stops before it
// connects, and says why. (Port 1 of loopback: nothing there to connect to, were it tried.)
TEST(BrokerClientTest, ALastWillTheLibraryRefusesStopsTheStart) {
  BrokerOptions options;
  std::string why;
  options.url = *ParseBrokerUrl("mqtt://127.0.0.1:1", &why);
  options.client_id = "velmora-will-test";
  options.will_topic = "velmora/\xff/status";
  options.will_payload = "offline";
  BrokerClient client(options);
  EXPECT_EQ(client.Start(2s, &why), BrokerStart::kUnreachable);
  EXPECT_NE(why.find("cannot set the last will on the topic"), std::string::npos) << why;
}

}  // namespace
}  // namespace velmora::league
