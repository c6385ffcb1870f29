#pragma once

#include <chrono>
#include <cstddef>
#include <map>

#include "net/asio.h"
#include "platform/steady_clock.h"

namespace velmora::web {

// Slows an address that keeps guessing the relay's token: its first wrong tokens are judged at once,
// after them one request a second, the right token too, so that the answer's speed tells nothing. An
// address is forgiven once it has sent no wrong token for a minute.
class TokenThrottle final {
 public:
  using time_point = platform::SteadyClock::time_point;

  static constexpr int kFreeWrongTokens = 5;
  static constexpr std::chrono::seconds kTurn{1};
  static constexpr std::chrono::seconds kForgetAfter{60};

  explicit TokenThrottle(const platform::SteadyClock& clock) : clock_(clock) {}

  // When a request from `address` that carries a token may be judged: now, unless it sent too many
  // wrong ones; each later request waits a turn after the one before.
  time_point Turn(const asio::ip::address& address);
  void Wrong(const asio::ip::address& address);
  // Forgets the addresses whose last wrong token is older than kForgetAfter.
  void Forget();
  std::size_t Addresses() const { return wrong_.size(); }

 private:
  struct WrongTokens {
    int count = 0;
    time_point last;
    time_point next_turn;
  };

  const platform::SteadyClock& clock_;
  std::map<asio::ip::address, WrongTokens> wrong_;
};

}  // namespace velmora::web
