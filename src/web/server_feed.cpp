/*
 * Keeps one protocol connection to a Velmora server and turns what it polls into page state for
 * the viewers. Serve starts a jthread that runs Run, which shakes hands through Connect whenever
 * the connection is down, polls through Poll on a fixed beat and passes each result to a Receive
 * callback. Serve's callback feeds the ViewBuilder and calls on_status_ only when the status
 * differs from the last one. Stop requests a stop, which interrupts the client's waits, and joins
 * the thread; the destructor calls it so the thread never outlives the members it uses.
 */
#include "web/server_feed.h"

#include <optional>
#include <span>
#include <utility>

#include "net/protocol.h"
#include "platform/application_version.h"
#include "web/viewer_server.h"

namespace velmora::web {

ServerFeed::ServerFeed(std::string host, std::uint16_t port, std::chrono::milliseconds interval,
                       const platform::SteadyClock& clock, StatusChange on_status)
    : host_(std::move(host)),
      port_(port),
      interval_(interval),
      clock_(clock),
      on_status_(std::move(on_status)),
      builder_(1.0, clock) {}

ServerFeed::~ServerFeed() {
  Stop();
}

// Assigning to a joinable jthread first requests its stop and joins it, so a second Serve ends the
// first thread before starting its own.
void ServerFeed::Serve(ViewerServer& viewers) {
  serving_ = std::jthread([this, &viewers](std::stop_token stop) {
    std::optional<FeedStatus> last;
    Run(stop, [&](const TGameData* record, FeedStatus status) {
      if (status != last && on_status_) {
        on_status_(status);
      }
      last = status;
      // Without a record only the status key changes, so viewers keep the last values they were
      // shown.
      viewers.Publish(record != nullptr ? builder_.Apply(*record) : builder_.SetStatus(status));
    });
  });
}

void ServerFeed::Stop() {
  if (serving_.joinable()) {
    serving_.request_stop();
    serving_.join();
  }
}

Handshake ServerFeed::Connect() {
  // Any earlier connection is dropped first, so a retry always starts clean.
  connected_ = false;
  client_.Disconnect();
  if (!client_.Connect(host_, port_) || !client_.SendLine("VERSION " + platform::ApplicationVersion())) {
    client_.Disconnect();
    return Handshake::kImpossibleConnection;
  }
  const auto line = client_.ReadLine();
  // No reply counts as -1, an impossible connection; only 500 means another version.
  const int code = line ? ParseReply(*line).code : -1;
  if (code != 200) {
    client_.Disconnect();
    return code == 500 ? Handshake::kNotSameVersion : Handshake::kImpossibleConnection;
  }
  connected_ = true;
  return Handshake::kOk;
}

bool ServerFeed::Poll(const Receive& receive) {
  if (!client_.SendLine("DATA")) {
    return false;
  }
  const auto line = client_.ReadLine();
  if (!line) {
    return false;
  }
  const ReplyLine reply = ParseReply(*line);
  // Any reply but 201 means the server has no record now; the connection stays up.
  if (reply.code != 201) {
    receive(nullptr, FeedStatus::kNoData);
    return true;
  }
  std::size_t size = 0;
  TGameData record{};
  // The announced size must equal sizeof TGameData exactly; another size or a short read drops the
  // connection.
  if (!ParseByteCount(reply.text, size) || size != sizeof record ||
      !client_.ReadBytes(std::as_writable_bytes(std::span(&record, 1)))) {
    return false;
  }
  receive(&record, FeedStatus::kOk);
  return true;
}

void ServerFeed::Run(std::stop_token stop, const Receive& receive) {
  // A stop must not wait for a reply the server may never send.
  std::stop_callback interrupt(stop, [this] { client_.Interrupt(); });
  auto next = clock_.Now();
  while (!stop.stop_requested()) {
    // A refused handshake reports kLost, waits kRetryDelay and restarts the beat from now.
    if (!connected_ && Connect() != Handshake::kOk) {
      receive(nullptr, FeedStatus::kLost);
      if (!clock_.SleepUntil(stop, clock_.Now() + kRetryDelay)) {
        break;
      }
      next = clock_.Now();
      continue;
    }
    if (!Poll(receive)) {
      // A failed poll retries the handshake at once; only a refused handshake waits.
      connected_ = false;
      client_.Disconnect();
      // The stop itself interrupted the read, so it is not reported as a loss.
      if (stop.stop_requested()) {
        break;
      }
      receive(nullptr, FeedStatus::kLost);
      continue;
    }
    // A fixed beat, not a fixed pause: a slow reply does not stretch the interval after it.
    next += interval_;
    const auto now = clock_.Now();
    // With a 100 ms interval and next at 1000 ms, next becomes 1100; a reply at 1250 sets it to
    // 1250, so the missed beats are not replayed.
    if (next < now) {
      next = now;
    }
    if (!clock_.SleepUntil(stop, next)) {
      break;
    }
  }
  // The stop left the client interrupted; clearing that lets the Quit reach the server.
  if (connected_) {
    client_.ClearInterrupt();
    client_.Quit();
  }
  client_.Disconnect();
}

}  // namespace velmora::web
