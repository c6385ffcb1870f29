/*
 * Feeds viewers the league's state from the broker: Take, on the broker's thread, applies each car
 * message to state_ under mutex_ and raises dirty_, while Forward, on the thread Serve starts,
 * wakes on changed_, publishes the state and sleeps a batch. Handlers are registered in the
 * constructor, before Start can connect.
 */
#include "league/league_relay.h"

#include <algorithm>

#include "league/car_name.h"
#include "text/utf8_text.h"
#include "web/viewer_server.h"

namespace velmora::league {

LeagueRelay::LeagueRelay(BrokerOptions options, const std::string& prefix,
                         std::function<void(std::string_view)> log)
    : prefix_(prefix), log_(std::move(log)), state_(prefix), broker_(std::move(options)) {
  broker_.OnMessage([this](std::string_view topic, std::string_view payload) { Take(topic, payload); });
  // Subscribed again at every connection: a broker that restarted without keeping sessions forgets them.
  broker_.OnConnected([this] {
    for (const char* leaf : {"status", "state", "delta"}) {
      broker_.Subscribe(prefix_ + "/+/" + leaf, 0);
    }
    log_("subscribed to " + prefix_ + "/+/status, state and delta");
  });
  broker_.OnLost([this] { log_("lost the broker; connecting again"); });
}

LeagueRelay::~LeagueRelay() {
  Stop();
}

void LeagueRelay::Serve(web::ViewerServer& viewers) {
  forwarding_ = std::jthread([this, &viewers](std::stop_token stop) { Forward(stop, viewers); });
}

void LeagueRelay::Stop() {
  forwarding_.request_stop();
  changed_.notify_all();
  if (forwarding_.joinable()) {
    forwarding_.join();
  }
}

void LeagueRelay::Take(std::string_view topic, std::string_view payload) {
  std::lock_guard lock(mutex_);
  const std::size_t cars = state_.Cars();
  const std::size_t refused = state_.RefusedNames();
  if (state_.Apply(topic, payload)) {
    dirty_ = true;
    changed_.notify_one();
  }
  if (state_.Cars() == cars && state_.RefusedNames() == refused) {
    return;
  }
  // Counts change only once Apply has matched the prefix and a slash, so the cut holds: with
  // prefix "lg", "lg/car7/state" yields "car7".
  std::string_view name = topic.substr(prefix_.size() + 1);
  name = name.substr(0, name.find('/'));
  if (state_.Cars() != cars) {
    log_("car \"" + text::EscapedControls(name) + "\"");
  } else {
    TellRefused(name);
  }
}

void LeagueRelay::TellRefused(std::string_view name) {
  constexpr std::chrono::minutes kBetweenLines{1};
  ++refusals_untold_;
  const auto now = std::chrono::steady_clock::now();
  // A default time point means nothing was told yet, so the first refusal is logged at once.
  if (refusal_told_ != std::chrono::steady_clock::time_point{} && now - refusal_told_ < kBetweenLines) {
    return;
  }
  // Long names are cut to kMaxCarNameBytes with "..." and the full length: a 100-byte name shows
  // 64 bytes and "(100 bytes)".
  const std::size_t shown = std::min(name.size(), kMaxCarNameBytes);
  log_("refused " + std::to_string(refusals_untold_) +
       " message(s) of cars whose name is not printable UTF-8 of " + std::to_string(kMaxCarNameBytes) +
       " bytes at most, the last \"" + text::EscapedControls(name.substr(0, shown)) +
       (shown < name.size() ? "...\" (" : "\" (") + std::to_string(name.size()) + " bytes)");
  refusal_told_ = now;
  refusals_untold_ = 0;
}

void LeagueRelay::Forward(std::stop_token stop, web::ViewerServer& viewers) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    // Returns false only when stop was requested while dirty_ stayed false; dirty_ starts true, so
    // Serve publishes once straight away.
    if (!changed_.wait(lock, stop, [this] { return dirty_; })) {
      return;
    }
    dirty_ = false;
    viewers.Publish(state_.State());
    // What arrives meanwhile waits for the next batch.
    lock.unlock();
    // Sleeping without the lock lets Take go on; with kBatch at 20 ms viewers get at most fifty
    // publishes a second.
    std::this_thread::sleep_for(kBatch);
    lock.lock();
  }
}

}  // namespace velmora::league
