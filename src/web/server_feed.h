#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

#include "net/protocol_client.h"
#include "platform/steady_clock.h"
#include "record/game_data.h"
#include "web/relay_feed.h"
#include "web/view_state.h"

namespace velmora::web {

enum class Handshake : std::uint8_t { kOk, kImpossibleConnection, kNotSameVersion };

// The relay's one connection to a Velmora server: the client handshake, then a record every interval. The
// server sees one client however many viewers watch. Losses after the first handshake are reported and
// retried, never fatal.
class ServerFeed final : public RelayFeed {
 public:
  // Called on the feed's thread with each record (null when there is none) and where the feed stands.
  using Receive = std::function<void(const TGameData* record, FeedStatus status)>;
  // Called on the feed's thread when where the feed stands changes, and with the first status.
  using StatusChange = std::function<void(FeedStatus status)>;

  ServerFeed(std::string host, std::uint16_t port, std::chrono::milliseconds interval,
             const platform::SteadyClock& clock = platform::SystemSteadyClock(), StatusChange on_status = {});
  ~ServerFeed() override;
  ServerFeed(const ServerFeed&) = delete;
  ServerFeed& operator=(const ServerFeed&) = delete;

  // Connects and shakes hands; the first one is made by the caller, who decides what a refusal means.
  Handshake Connect();
  // Polls until `stop` is requested; interrupts its own waits when it is.
  void Run(std::stop_token stop, const Receive& receive);

  // Runs on a thread of its own, each record turned into the page's state for `viewers`.
  void Serve(ViewerServer& viewers) override;
  void Stop() override;

  static constexpr std::chrono::milliseconds kRetryDelay{1000};

 private:
  bool Poll(const Receive& receive);

  std::string host_;
  std::uint16_t port_;
  std::chrono::milliseconds interval_;
  const platform::SteadyClock& clock_;
  TProtocolClient client_;
  bool connected_ = false;
  StatusChange on_status_;
  ViewBuilder builder_;
  std::jthread serving_;  // last: it uses everything above
};

}  // namespace velmora::web
