/*
 * Tests the per-address throttle on wrong tokens against a manual clock. Turn gives the time at
 * which a request from an address may be judged. Wrong counts a bad token against that address.
 * Forget drops addresses whose last wrong token is older than kForgetAfter, and Addresses counts
 * the ones still held.
 */
#include "web/token_throttle.h"

#include <gtest/gtest.h>

#include "manual_steady_clock.h"

namespace velmora::web {
namespace {

using namespace std::chrono_literals;
using velmora::test::ManualSteadyClock;

const auto kGuesser = asio::ip::make_address("192.0.2.7");
const auto kOther = asio::ip::make_address("192.0.2.8");

TEST(TokenThrottleTest, AfterFiveWrongTokensAnAddressIsJudgedOneASecond) {
  ManualSteadyClock clock;
  TokenThrottle throttle(clock);
  const auto start = ManualSteadyClock::kStart;
  for (int i = 0; i < TokenThrottle::kFreeWrongTokens; ++i) {
    EXPECT_EQ(throttle.Turn(kGuesser), start) << "guess " << i;
    throttle.Wrong(kGuesser);
  }
  // Requests that come at once queue a second apart, whatever they carry.
  EXPECT_EQ(throttle.Turn(kGuesser), start);
  EXPECT_EQ(throttle.Turn(kGuesser), start + 1s);
  EXPECT_EQ(throttle.Turn(kGuesser), start + 2s);
  EXPECT_EQ(throttle.Turn(kOther), start) << "another address is not held up";

  // The queue's turns pass; a request after them waits only its own second.
  clock.Advance(5s);
  // The queued turns ran to start + 2 s, so by start + 5 s they are past and the turn is the
  // present time. 999 ms later the turn is the previous one plus a second, start + 6 s, not the
  // present time.
  EXPECT_EQ(throttle.Turn(kGuesser), start + 5s);
  clock.Advance(999ms);
  EXPECT_EQ(throttle.Turn(kGuesser), start + 6s);
}

TEST(TokenThrottleTest, AnAddressIsForgivenAMinuteAfterItsLastWrongToken) {
  ManualSteadyClock clock;
  TokenThrottle throttle(clock);
  for (int i = 0; i < TokenThrottle::kFreeWrongTokens; ++i) {
    throttle.Wrong(kGuesser);
  }
  clock.Advance(30s);
  throttle.Wrong(kGuesser);  // the last one: the minute counts from here
  throttle.Wrong(kOther);

  clock.Advance(TokenThrottle::kForgetAfter);
  // Both addresses stay, because forgetting needs strictly more than kForgetAfter since the
  // address's last wrong token.
  throttle.Forget();
  EXPECT_EQ(throttle.Addresses(), 2U);
  throttle.Turn(kGuesser);
  EXPECT_EQ(throttle.Turn(kGuesser), clock.Now() + 1s) << "still held at exactly a minute";

  clock.Advance(1ms);
  throttle.Forget();
  EXPECT_EQ(throttle.Addresses(), 0U);
  for (int i = 0; i < TokenThrottle::kFreeWrongTokens; ++i) {
    EXPECT_EQ(throttle.Turn(kGuesser), clock.Now()) << "free guesses again: " << i;
    throttle.Wrong(kGuesser);
  }
}

}  // namespace
}  // namespace velmora::web
