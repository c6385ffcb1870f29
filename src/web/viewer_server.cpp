/*
 * Serves the viewer page over HTTP and streams the relay's state to browsers over WebSocket. The
 * Hub accepts each connection, counts it per address and hands it to an HttpSession. The session
 * checks the Host header, the Origin header on upgrades and the token (throttled per address),
 * then either answers with the page or turns into a Viewer that gets the whole state and then each
 * change. ViewerServer::Publish may be called from another thread: it leaves the latest state in
 * the hub and posts it to the io context, where it is diffed and fanned out. A timer drops viewers
 * whose writes stall, and Close posts the shutdown.
 */
#include "web/viewer_server.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "web/page.h"
#include "web/request_origin.h"
#include "web/state_message.h"
#include "web/token_throttle.h"
#include "web/url_query.h"

namespace velmora::web {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = platform::SteadyClock;
using Message = std::shared_ptr<const std::string>;

// A viewer's page reads a few hundred bytes a second and the whole state is a few KiB: a small kernel
// buffer still carries that over a slow network, and makes one that stops reading show up within
// seconds instead of parking megabytes in the kernel first.
constexpr int kViewerSendBuffer = 8 * 1024;
// A request whose body is larger makes the read fail, and the session ends without an answer.
constexpr std::size_t kMaxRequestBody = 4 * 1024;
// The page sends nothing, so a longer message fails the read and the viewer leaves.
constexpr std::size_t kMaxViewerMessage = 1024;
// Each request must arrive whole within this time, counted from the start of its read; an update
// stream lifts the deadline.
constexpr std::chrono::seconds kRequestTimeout{30};
// A failed accept (out of descriptors, say) leaves the connection queued, so that accepting again at once
// fails again at once: the relay waits this long instead of spinning.
constexpr std::chrono::milliseconds kAcceptRetry{100};
constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

// If the peer cannot be read, this gives a default address, so all such connections share one
// entry in the per-address count.
asio::ip::address PeerAddress(const tcp::socket& socket) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  return error ? asio::ip::address() : peer.address();
}

// Used only in event text, with "?" when the peer cannot be read.
std::string PeerName(const tcp::socket& socket) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  return error ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port());
}

// Compares in a time that does not depend on where the texts first differ.
bool SameToken(std::string_view given, std::string_view expected) {
  // The loop always runs over the expected text's length and pads a shorter given text with zero
  // bytes, so its time depends only on the expected length. For example, given "ab" against "abc",
  // the length check alone sets the difference, and the result is false.
  unsigned difference = given.size() == expected.size() ? 0U : 1U;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char c = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(c ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

class Viewer;
class HttpSession;

// The server's shared state. ViewerServer and every pending handler hold it, so it outlives
// whichever of them ends last. Only `pending` is shared with the publishing thread, under
// `pending_mutex`; the rest is used from the io context's handlers.
struct ViewerServer::Hub : std::enable_shared_from_this<ViewerServer::Hub> {
  Hub(asio::io_context& context, ViewerServerOptions server_options, const Clock& steady_clock)
      : io(context),
        options(std::move(server_options)),
        clock(steady_clock),
        acceptor(context),
        accept_timer(context),
        stall_timer(context),
        wrong_tokens(steady_clock) {}

  void Accept();
  void Admit(tcp::socket socket);
  void CheckStalls();
  void Publish(ViewState next);
  void PublishPending();
  void Close();
  Message Full();
  void Event(const std::string& what) const {
    if (options.on_event) {
      options.on_event(what);
    }
  }

  asio::io_context& io;
  ViewerServerOptions options;
  const Clock& clock;
  tcp::acceptor acceptor;
  asio::steady_timer accept_timer;
  asio::steady_timer stall_timer;
  // The address the acceptor is bound to, passed to the Host check.
  asio::ip::address bound;
  ViewState state;
  // The whole state as a message, built on demand and dropped at each published change.
  Message full;
  // Joined viewers, not owned: each removes itself in Leave. Loops take shared pointers first,
  // because handling a viewer can erase it.
  std::set<Viewer*> viewers;
  std::set<HttpSession*> requests;
  // Streams from their upgrade on, joined or not.
  std::size_t streams = 0;
  // Open connections per peer address, kept by AddressSlot; an entry goes when its count reaches
  // zero.
  std::map<asio::ip::address, std::size_t> per_address;
  TokenThrottle wrong_tokens;
  // Set while accepting fails, so the failure is reported once per run of failures and its end
  // once.
  bool accept_failing = false;
  // Every handler checks this, so nothing new starts after Close.
  bool closed = false;
  // The latest state published and not yet taken by the io thread: one copy however far it falls
  // behind, rather than a queue of them.
  std::mutex pending_mutex;
  std::optional<ViewState> pending;
};

using Hub = ViewerServer::Hub;

// A connection's place in its address's count, from its accept until it closes, as a request and then
// as a stream.
class AddressSlot final {
 public:
  // The slot moves from the HttpSession into the Viewer on upgrade, so the count runs without a
  // gap. It holds the hub so the map outlives it.
  AddressSlot(std::shared_ptr<Hub> hub, asio::ip::address address)
      : hub_(std::move(hub)), address_(std::move(address)) {
    ++hub_->per_address[address_];
  }
  ~AddressSlot() {
    const auto entry = hub_->per_address.find(address_);
    if (entry != hub_->per_address.end() && --entry->second == 0) {
      hub_->per_address.erase(entry);
    }
  }
  AddressSlot(const AddressSlot&) = delete;
  AddressSlot& operator=(const AddressSlot&) = delete;
  const asio::ip::address& Address() const { return address_; }

 private:
  std::shared_ptr<Hub> hub_;
  asio::ip::address address_;
};

// One browser's update stream: the whole state first, then what changed at each poll.
class Viewer final : public std::enable_shared_from_this<Viewer> {
 public:
  Viewer(std::shared_ptr<Hub> hub, beast::tcp_stream&& stream, std::string name,
         std::unique_ptr<AddressSlot> slot)
      : hub_(std::move(hub)), ws_(std::move(stream)), name_(std::move(name)), slot_(std::move(slot)) {
    // Counted from construction, before the handshake, so max_viewers also bounds handshakes in
    // progress.
    ++hub_->streams;
  }
  ~Viewer() { --hub_->streams; }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  void Start(http::request<http::string_body> request) {
    // The request deadline no longer applies; the suggested WebSocket timeouts take over from
    // here.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      response.set(http::field::server, "velmora-cli web");
      response.set("Referrer-Policy", "no-referrer");
    }));
    ws_.read_message_max(kMaxViewerMessage);
    ws_.text(true);
    ws_.async_accept(request, [self = shared_from_this()](const beast::error_code& error) {
      // A failed handshake just drops the last reference: the destructor then gives back the
      // stream count and the address slot.
      if (error || self->hub_->closed) {
        return;
      }
      // The viewer joins only now, and Full is sent before any later change, so it misses none and
      // repeats none.
      self->hub_->viewers.insert(self.get());
      self->joined_ = true;
      self->hub_->Event("viewer " + self->name_ + " joined (" + std::to_string(self->hub_->viewers.size()) +
                        " watching)");
      self->Send(self->hub_->Full());
      self->Read();
    });
  }

  // Messages wait in the queue only behind a write in flight. For example, with a backlog of 8 and
  // eight queued, the next change clears them and sets resync_. When the current write completes,
  // one whole, latest state is sent in their place.
  void Send(const Message& message) {
    if (done_ || resync_) {
      return;  // a resync sends the latest whole state, which holds this change too
    }
    if (queue_.size() >= hub_->options.backlog) {
      queue_.clear();
      resync_ = true;
      if (!said_behind_) {
        said_behind_ = true;
        hub_->Event("viewer " + name_ + " is not keeping up: it skips to the latest state");
      }
      return;
    }
    queue_.push_back(message);
    if (!writing_) {
      Write();
    }
  }

  // Only a write in progress can stall. An idle viewer with nothing to send never counts, however
  // long it has been.
  bool Stalled(Clock::time_point now) const {
    return writing_ && now - write_started_ > hub_->options.stall_limit;
  }

  void Drop(const std::string& why) {
    if (!done_) {
      Leave("dropped: " + why);
    }
  }

  // Closes only the socket: the pending read and write then fail, and their handlers call Leave,
  // which is what takes the viewer out of the hub.
  void Close() {
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  // One write is outstanding at a time, and the queue must not be empty. The handler holds the
  // message, which keeps the written buffer alive.
  void Write() {
    writing_ = true;
    write_started_ = hub_->clock.Now();
    Message message = queue_.front();
    queue_.pop_front();
    ws_.async_write(asio::buffer(*message),
                    [self = shared_from_this(), message](const beast::error_code& error, std::size_t) {
                      self->writing_ = false;
                      if (error) {
                        self->Leave("left");
                        return;
                      }
                      // Full is built from the latest published state, so it covers every change
                      // that was cleared.
                      if (self->resync_) {
                        self->resync_ = false;
                        self->queue_.clear();
                        self->queue_.push_back(self->hub_->Full());
                      }
                      if (!self->queue_.empty() && !self->done_) {
                        self->Write();
                      }
                    });
  }

  // A read is always pending, because Beast handles control frames and a close only while reading.
  // Any error, such as a too-long message or a timeout, ends the viewer.
  void Read() {
    ws_.async_read(input_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
      if (error) {
        self->Leave("left");
        return;
      }
      self->input_.consume(self->input_.size());  // the page has nothing to say; a ping keeps it alive
      self->Read();
    });
  }

  // Can be called more than once, from Drop and from failing handlers; only the first call acts. A
  // viewer that never joined leaves without an event.
  void Leave(const std::string& how) {
    if (done_) {
      return;
    }
    done_ = true;
    queue_.clear();
    Close();
    if (joined_ && hub_->viewers.erase(this) > 0) {
      hub_->Event("viewer " + name_ + " " + how + " (" + std::to_string(hub_->viewers.size()) + " watching)");
    }
  }

  std::shared_ptr<Hub> hub_;
  websocket::stream<beast::tcp_stream> ws_;
  std::string name_;
  std::unique_ptr<AddressSlot> slot_;
  beast::flat_buffer input_;
  // Shared messages: one change string serves every viewer.
  std::deque<Message> queue_;
  Clock::time_point write_started_;
  bool writing_ = false;
  bool resync_ = false;
  bool joined_ = false;
  bool done_ = false;
  bool said_behind_ = false;
};

// One HTTP connection until it asks for the page (and maybe more) or turns into an update stream.
class HttpSession final : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(std::shared_ptr<Hub> hub, tcp::socket&& socket, std::unique_ptr<AddressSlot> slot)
      : hub_(std::move(hub)), stream_(std::move(socket)), slot_(std::move(slot)), turn_timer_(hub_->io) {}
  // Erasing here keeps Hub::Close from touching a session that is gone. A session lives as long as
  // one of its handlers holds it.
  ~HttpSession() { hub_->requests.erase(this); }
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  void Start() {
    // Registered before reading, so it counts against max_requests at once.
    hub_->requests.insert(this);
    Read();
  }

  void Close() {
    boost::system::error_code ignored;
    turn_timer_.cancel();
    stream_.socket().close(ignored);
  }

 private:
  void Read() {
    // A parser holds one message, so each request on a kept-alive connection gets a fresh one,
    // along with its body limit and deadline.
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                       // On a timeout, an oversized body or a closed peer, the session ends with
                       // no answer.
                       if (!error && !self->hub_->closed) {
                         self->Route(self->parser_->release());
                       }
                     });
  }

  void Route(http::request<http::string_body> request) {
    boost::system::error_code error;
    const auto local = stream_.socket().local_endpoint(error);
    const std::string_view host = request[http::field::host];
    // Host is checked before the token, so a request to a wrong name never counts as a wrong
    // guess.
    if (error || !IsOwnHost(host, local.address(), hub_->bound, hub_->options.allowed_hosts)) {
      Respond(request, http::status::forbidden, kPlainText, "Forbidden: not a name of this relay\n");
      return;
    }
    // Only an upgrade that names an origin is checked; one without an Origin header goes on.
    if (websocket::is_upgrade(request) && request.count(http::field::origin) > 0 &&
        !IsOwnOrigin(request[http::field::origin], host)) {
      Respond(request, http::status::forbidden, kPlainText, "Forbidden: a page of another site\n");
      return;
    }
    if (hub_->options.token.empty()) {
      Serve(std::move(request));
      return;
    }
    // Turn gives the time at which this address may next be judged; a time already past means
    // judge now.
    const auto wait = hub_->wrong_tokens.Turn(slot_->Address()) - hub_->clock.Now();
    if (wait <= Clock::duration::zero()) {
      Judge(std::move(request));
      return;
    }
    // An address that keeps guessing waits its turn, holding its connection and so its share of them.
    auto waiting = std::make_shared<http::request<http::string_body>>(std::move(request));
    // While waiting, the session keeps its slot, so the address's waiting connections count
    // against max_per_address.
    turn_timer_.expires_after(wait);
    turn_timer_.async_wait([self = shared_from_this(), waiting](const boost::system::error_code& failed) {
      if (!failed && !self->hub_->closed) {
        self->Judge(std::move(*waiting));
      }
    });
  }

  void Judge(http::request<http::string_body> request) {
    const std::string_view target = request.target();
    const auto question = target.find('?');
    // The query is what follows the first '?'.
    const std::string_view query = question == std::string_view::npos ? "" : target.substr(question + 1);
    if (!SameToken(QueryValue(query, "token"), hub_->options.token)) {
      // A wrong token is charged to the address, and the refusal closes the connection.
      hub_->wrong_tokens.Wrong(slot_->Address());
      Respond(request, http::status::forbidden, kPlainText, "Forbidden\n");
      return;
    }
    Serve(std::move(request));
  }

  void Serve(http::request<http::string_body> request) {
    const std::string_view target = request.target();
    // Without a '?', find gives npos, and the path is the whole target.
    const std::string_view path = target.substr(0, target.find('?'));
    if (path == "/stream") {
      if (!websocket::is_upgrade(request)) {
        Respond(request, http::status::bad_request, kPlainText, "This is a WebSocket.\n");
        return;
      }
      // streams includes handshakes in progress, so a full server refuses here before any upgrade
      // starts.
      if (hub_->streams >= hub_->options.max_viewers) {
        Respond(request, http::status::service_unavailable, kPlainText, "Too many viewers\n");
        return;
      }
      const std::string name = PeerName(stream_.socket());
      boost::system::error_code ignored;
      stream_.socket().set_option(asio::socket_base::send_buffer_size(kViewerSendBuffer), ignored);
      // No delay, so each small change goes out at once instead of waiting to be merged.
      stream_.socket().set_option(tcp::no_delay(true), ignored);
      // The socket and slot move into the Viewer; this session is left with neither and ends when
      // this handler returns.
      std::make_shared<Viewer>(hub_, std::move(stream_), name, std::move(slot_))->Start(std::move(request));
      return;
    }
    if (path != "/" && path != "/index.html") {
      Respond(request, http::status::not_found, kPlainText, "Not found\n");
      return;
    }
    // HEAD is allowed and gets the headers of the page with no body.
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      Respond(request, http::status::method_not_allowed, kPlainText, "GET only\n");
      return;
    }
    Respond(request, http::status::ok, "text/html; charset=utf-8", Page());
  }

  void Respond(const http::request<http::string_body>& request, http::status status, std::string_view type,
               std::string_view body) {
    // Shared so the write's handler keeps the response alive until it is sent.
    auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
    response->set(http::field::content_type, type);
    response->set(http::field::cache_control, "no-store");
    response->set("X-Content-Type-Options", "nosniff");
    // The URL may carry the token: a link on the page must not hand it to another site.
    response->set("Referrer-Policy", "no-referrer");
    // A refused request gets its answer and nothing else on that connection.
    response->keep_alive(status == http::status::ok && request.keep_alive());
    if (request.method() != http::verb::head) {
      response->body() = body;
    }
    response->prepare_payload();
    // prepare_payload sets the length of the empty body, so for HEAD the length of the body that
    // GET would send is set after it.
    if (request.method() == http::verb::head) {
      response->content_length(body.size());
    }
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](const beast::error_code& error, std::size_t) {
                        if (error) {
                          return;
                        }
                        // Only an OK to a kept-alive request goes on to read the next request on
                        // the same connection.
                        if (response->keep_alive()) {
                          self->Read();
                          return;
                        }
                        boost::system::error_code ignored;
                        // Only the sending side is shut, so the peer reads the whole answer; the
                        // socket closes when the session ends.
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
  }

  std::shared_ptr<Hub> hub_;
  beast::tcp_stream stream_;
  std::unique_ptr<AddressSlot> slot_;
  asio::steady_timer turn_timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// Each accepted connection is admitted and the next accept started, so exactly one accept is
// pending at a time. After a failure, a timer waits kAcceptRetry before trying again.
void Hub::Accept() {
  acceptor.async_accept(
      [self = shared_from_this()](const boost::system::error_code& error, tcp::socket socket) {
        if (self->closed) {
          return;
        }
        if (error) {
          if (!self->accept_failing) {
            self->accept_failing = true;
            // The operating system's words for its error number: Boost's own message lookup trips the
            // sanitizers' type check in this Boost version.
            self->Event("cannot accept connections (" + std::system_category().message(error.value()) +
                        "); trying again every " + std::to_string(kAcceptRetry.count()) + " ms");
          }
          self->accept_timer.expires_after(kAcceptRetry);
          self->accept_timer.async_wait([self](const boost::system::error_code& failed) {
            if (!failed && !self->closed) {
              self->Accept();
            }
          });
          return;
        }
        if (self->accept_failing) {
          self->accept_failing = false;
          self->Event("accepting connections again");
        }
        self->Admit(std::move(socket));
        self->Accept();
      });
}

// Limits are checked before a slot is made. `mine` counts both requests and streams from the
// address: with max_per_address 4, an address holding three requests and one stream has its fifth
// connection closed. `requests` counts only HTTP sessions.
void Hub::Admit(tcp::socket socket) {
  asio::ip::address address = PeerAddress(socket);
  const auto from_address = per_address.find(address);
  const std::size_t mine = from_address == per_address.end() ? 0 : from_address->second;
  if (requests.size() >= options.max_requests || mine >= options.max_per_address) {
    // Nothing is read or answered: the connection is closed as it comes.
    boost::system::error_code ignored;
    socket.close(ignored);
    return;
  }
  auto slot = std::make_unique<AddressSlot>(shared_from_this(), std::move(address));
  std::make_shared<HttpSession>(shared_from_this(), std::move(socket), std::move(slot))->Start();
}

void Hub::CheckStalls() {
  // Re-arms itself each second until Close cancels it, when the wait's error ends the chain.
  stall_timer.expires_after(std::chrono::seconds(1));
  stall_timer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
    if (error || self->closed) {
      return;
    }
    const auto now = self->clock.Now();
    // Stalled viewers are collected first, because dropping one erases it from the set being
    // walked.
    std::vector<std::shared_ptr<Viewer>> stalled;
    for (Viewer* viewer : self->viewers) {
      if (viewer->Stalled(now)) {
        stalled.push_back(viewer->shared_from_this());
      }
    }
    for (const auto& viewer : stalled) {
      viewer->Drop("not reading");
    }
    // The throttle is given its periodic chance to forget old entries on the same tick.
    self->wrong_tokens.Forget();
    self->CheckStalls();
  });
}

// Built once per state and shared by every join and resync until the next change.
Message Hub::Full() {
  if (full == nullptr) {
    full = std::make_shared<const std::string>(FullMessage(state));
  }
  return full;
}

void Hub::Publish(ViewState next) {
  std::string change = ChangeMessage(state, next);
  // When nothing differs, the state and the cached whole message stay as they are, and no viewer
  // is sent anything.
  if (change.empty()) {
    return;
  }
  state = std::move(next);
  full.reset();
  const Message message = std::make_shared<const std::string>(std::move(change));
  // A viewer may leave while being sent to; keep each alive for its turn.
  std::vector<std::shared_ptr<Viewer>> watching;
  watching.reserve(viewers.size());
  for (Viewer* viewer : viewers) {
    watching.push_back(viewer->shared_from_this());
  }
  for (const auto& viewer : watching) {
    viewer->Send(message);
  }
}

void Hub::PublishPending() {
  std::optional<ViewState> next;
  {
    std::lock_guard lock(pending_mutex);
    // The state is taken out under the lock and published outside it, so the publishing thread
    // waits only for the swap.
    next.swap(pending);
  }
  if (next) {
    Publish(std::move(*next));
  }
}

void Hub::Close() {
  // Set first, so the handlers that fail because of the closing below start nothing new.
  closed = true;
  boost::system::error_code ignored;
  acceptor.close(ignored);
  accept_timer.cancel();
  stall_timer.cancel();
  // Viewer::Close and HttpSession::Close only close sockets; the sets are erased later, in
  // handlers, so walking them here is sound.
  for (Viewer* viewer : viewers) {
    viewer->Close();
  }
  for (HttpSession* session : requests) {
    session->Close();
  }
}

// Binding is done here, so a bad address or a busy port throws to the caller, with Boost's error
// turned into a std::system_error. When the options give port 0, the system picks one, and port_
// keeps the port actually bound.
ViewerServer::ViewerServer(asio::io_context& io, ViewerServerOptions options,
                           const platform::SteadyClock& clock)
    : hub_(std::make_shared<Hub>(io, std::move(options), clock)) {
  try {
    hub_->bound = asio::ip::make_address(hub_->options.bind_address);
    const tcp::endpoint endpoint(hub_->bound, hub_->options.port);
    hub_->acceptor.open(endpoint.protocol());
    hub_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    hub_->acceptor.bind(endpoint);
    hub_->acceptor.listen(asio::socket_base::max_listen_connections);
  } catch (const boost::system::system_error& error) {
    throw std::system_error(error.code());
  }
  port_ = hub_->acceptor.local_endpoint().port();
  hub_->Accept();
  hub_->CheckStalls();
}

ViewerServer::~ViewerServer() = default;

// Callable from any thread. A newer state replaces one that has not been taken yet, and a post is
// made only when none is pending. For example, three calls before the io context runs make one
// post, which publishes the third state.
void ViewerServer::Publish(const ViewState& state) {
  {
    std::lock_guard lock(hub_->pending_mutex);
    const bool posted = hub_->pending.has_value();
    hub_->pending = state;
    if (posted) {
      return;
    }
  }
  asio::post(hub_->io, [hub = hub_] { hub->PublishPending(); });
}

void ViewerServer::Close() {
  // Posted so that it runs with the hub's other work; it returns before the shutdown has happened.
  asio::post(hub_->io, [hub = hub_] { hub->Close(); });
}

}  // namespace velmora::web
