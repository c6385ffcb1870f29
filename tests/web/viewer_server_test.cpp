#include "web/viewer_server.h"

#include <cstddef>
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
  // One handler takes the state; a second may be the viewers' 1 s check, due once a slow (sanitized)
  // build has taken that long to publish. A copy for every publish would be a thousand.
  const std::size_t first = io.poll();
  EXPECT_GE(first, 1U);
  EXPECT_LE(first, 2U);
  // Once taken, the next state is posted again.
  server.Publish(state);
  const std::size_t next = io.poll();
  EXPECT_GE(next, 1U);
  EXPECT_LE(next, 2U);
  server.Close();
  io.run();
}

}  // namespace
}  // namespace velmora::web
