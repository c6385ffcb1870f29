#include "web/viewer_server.h"

#include <string>

#include <gtest/gtest.h>

#include "net/asio.h"

namespace velmora::web {
namespace {

// The league's relay publishes every 20 ms whatever the io thread does; an io thread that falls behind
// (a slow viewer's frames, a large state) must find one state waiting, not a copy for every 20 ms.
TEST(ViewerServerTest, StatesPublishedWhileTheIoThreadIsBusyWaitAsOneCopy) {
  asio::io_context io;
  ViewerServerOptions options;
  options.port = 0;
  ViewerServer server(io, options);
  ViewState state;
  for (int i = 0; i < 1000; ++i) {
    state["wa"] = std::to_string(i);
    state["k" + std::to_string(i)] = std::string(1000, 'x');
    server.Publish(state);
  }
  EXPECT_EQ(io.poll(), 1U);
  // Once taken, the next state is posted again.
  server.Publish(state);
  EXPECT_EQ(io.poll(), 1U);
  server.Close();
  io.run();
}

}  // namespace
}  // namespace velmora::web
