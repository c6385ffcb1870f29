#include "platform/termination_signals.h"

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

using namespace std::chrono_literals;

// SIGTERM and SIGINT no longer end the program: each reaches the handler, on a thread that is not the
// one the signal interrupted, and a later handler replaces the earlier one.
TEST(TerminationSignalsTest, EachSignalReachesTheLatestHandlerOnAThreadOfItsOwn) {
  OnTerminationSignals([] { ADD_FAILURE() << "the first handler was replaced"; });
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number == SIGTERM ? "SIGTERM" : "SIGINT");
    auto called = std::make_shared<std::promise<std::thread::id>>();
    auto thread = called->get_future();
    OnTerminationSignals([called] { called->set_value(std::this_thread::get_id()); });
    ASSERT_EQ(std::raise(number), 0);
    ASSERT_EQ(thread.wait_for(5s), std::future_status::ready);
    EXPECT_NE(thread.get(), std::this_thread::get_id());
    OnTerminationSignals([] {});
  }
}

}  // namespace
}  // namespace velmora::platform
