// velmora-cli web: the pit-wall relay. One client of a Velmora server, any number of browsers.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#ifdef VELMORA_CLI_LEAGUE
#include "broker_login.h"
#include "league/league_relay.h"
#endif
#include "feed_connect.h"
#include "net/asio.h"
#include "net/client_session.h"
#include "net/protocol.h"
#include "platform/steady_clock.h"
#include "server_address.h"
#include "subcommand.h"
#include "web/relay_feed.h"
#include "web/request_origin.h"
#include "web/server_feed.h"
#include "web/view_state.h"
#include "web/viewer_server.h"
#ifdef VELMORA_CLI_HISTORY
#include "web_recorded.h"
#endif

namespace velmora::cli {
namespace {

// Exit status when the viewer server cannot listen; RunWeb returns it when constructing
// ViewerServer throws std::system_error.
constexpr int kExitPort = 5;
// Read by ViewerOptions for the token only when neither --token nor --token-file gave one.
constexpr std::string_view kTokenVariable = "VELMORA_WEB_TOKEN";
// Returned whole by ParseOptions for an option without its value, an unknown option, --db without
// --session or the reverse, and any number of sources other than one.
constexpr std::string_view kUsage =
    "velmora-cli web: usage: velmora-cli web --from HOST[:PORT] [--interval MS] [OPTIONS]\n"
    "       velmora-cli web --broker URL [--topic-prefix PREFIX] [--ca FILE] [--password-file FILE] "
    "[OPTIONS]\n"
    "       velmora-cli web --db FILE --session N [OPTIONS]\n"
    "OPTIONS: [--http PORT] [--bind ADDRESS] [--token TEXT | --token-file FILE] [--allow-host NAME]... "
    "[--max-viewers N] [--max-requests N] [--max-per-address N]\n";

// Everything the command line sets, filled by ParseOptions and then split by RunWeb into the
// source to open and, through ViewerOptions, the viewers' side.
struct WebOptions {
  std::string host;
  std::uint16_t server_port = kDefaultPort;
  std::uint16_t http_port = 8080;
  std::string bind_address = "127.0.0.1";
  int interval_ms = 100;
  std::string token;
  // Holds the token text read from the first line of the --token-file file, not the file's name.
  std::string token_file;
  std::vector<std::string> allowed_hosts;
  // Set by --max-viewers, --max-requests and --max-per-address, and copied as the base of the
  // options given to ViewerServer.
  web::ViewerServerOptions limits;
#ifdef VELMORA_CLI_LEAGUE
  BrokerLogin broker;
  std::string prefix = "velmora";
#endif
  // A recorded session instead of a server.
  std::string db;
  // 0 means no --session was given, since --session accepts only 1 and above; ParseOptions relies
  // on that to pair it with --db.
  std::int64_t session = 0;
};

// The first line of a file, without the spaces around it.
std::optional<std::string> FirstLine(const std::string& name) {
  std::ifstream file(name);
  std::string line;
  // An unreadable file and an empty file both give nullopt, which ParseOptions reports as
  // unreadable.
  if (!file || !std::getline(file, line)) {
    return std::nullopt;
  }
  // A line of only spaces, tabs and carriage returns leaves first at npos and gives an empty
  // string, which --token-file also refuses; "  abc\r" gives "abc".
  const auto first = line.find_first_not_of(" \t\r");
  const auto last = line.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// 128 random bits as 32 hexadecimal digits.
std::string RandomToken() {
  std::random_device source;
  std::ostringstream text;
  // Each of the four draws is written as exactly eight zero-padded hexadecimal digits, because
  // setw holds for one insertion only and is set again on each pass; 4 × 8 = 32 digits.
  for (int i = 0; i < 4; ++i) {
    text << std::hex << std::setw(8) << std::setfill('0') << static_cast<std::uint32_t>(source());
  }
  return text.str();
}

bool IsLoopback(const std::string& address) {
  boost::system::error_code error;
  return asio::ip::make_address(address, error).is_loopback() && !error;
}

// Empty when the arguments are good; otherwise what to say.
std::string ParseOptions(std::span<const std::string> arguments, WebOptions& options) {
  // Set by --from; the recorded session and, in league builds, the broker are the other sources,
  // and exactly one must be given.
  bool have_server = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
#ifdef VELMORA_CLI_LEAGUE
    std::string broker_error;
    // Broker options are tried first; TakeBrokerOption tells whether it took the argument and, if
    // so, any complaint about its value.
    if (TakeBrokerOption(arguments, i, options.broker, broker_error)) {
      if (!broker_error.empty()) {
        return "velmora-cli web: " + broker_error + "\n";
      }
      continue;
    }
    if (argument == "--topic-prefix" && i + 1 < arguments.size()) {
      options.prefix = arguments[++i];
      if (!league::IsTopicPrefix(options.prefix)) {
        return "velmora-cli web: --topic-prefix takes topic levels separated by '/', none empty, without '+' "
               "or '#'\n";
      }
      continue;
    }
#endif
    // Every option handled below takes a value, so an option as the last word gets the usage text
    // rather than its own message.
    if (i + 1 >= arguments.size()) {
      return std::string(kUsage);
    }
    const std::string& value = arguments[++i];
    if (argument == "--from") {
      if (!ParseServer(value, options.host, options.server_port)) {
        return "velmora-cli web: --from takes HOST or HOST:PORT, PORT from 1 to 65535\n";
      }
      have_server = true;
    } else if (argument == "--http") {
      if (!WholeNumber<std::uint16_t>(value, 0, 65535, options.http_port)) {
        return "velmora-cli web: --http takes a port from 0 to 65535 (0: any free port)\n";
      }
    } else if (argument == "--bind") {
      boost::system::error_code error;
      asio::ip::make_address(value, error);
      if (error) {
        return "velmora-cli web: --bind takes an IP address of this machine, such as 127.0.0.1 or 0.0.0.0\n";
      }
      options.bind_address = value;
    } else if (argument == "--interval") {
      if (!WholeNumber(value, 10, 60000, options.interval_ms)) {
        return "velmora-cli web: --interval takes milliseconds from 10 to 60000\n";
      }
    } else if (argument == "--db" && !value.empty()) {
      options.db = value;
    } else if (argument == "--session") {
      if (!WholeNumber<std::int64_t>(value, 1, std::numeric_limits<std::int64_t>::max(), options.session)) {
        return "velmora-cli web: --session takes a session number from velmora-cli sessions\n";
      }
    } else if (argument == "--token") {
      if (value.empty()) {
        return "velmora-cli web: --token takes a text that is not empty\n";
      }
      options.token = value;
    } else if (argument == "--token-file") {
      const auto token = FirstLine(value);
      if (!token || token->empty()) {
        return "velmora-cli web: --token-file takes a readable file whose first line is the token: " + value +
               "\n";
      }
      options.token_file = *token;
    } else if (argument == "--allow-host") {
      // A value HostName finds no name in, or one with a colon, is refused, so HOST:PORT cannot be
      // given here.
      if (web::HostName(value).empty() || value.find(':') != std::string::npos) {
        return "velmora-cli web: --allow-host takes a host name, such as pit-wall.local\n";
      }
      options.allowed_hosts.push_back(value);
    } else if (argument == "--max-viewers" || argument == "--max-requests" ||
               argument == "--max-per-address") {
      // One reference picks which of the three limits the shared range check below writes.
      std::size_t& limit = argument == "--max-viewers"    ? options.limits.max_viewers
                           : argument == "--max-requests" ? options.limits.max_requests
                                                          : options.limits.max_per_address;
      if (!WholeNumber<std::size_t>(value, 1, 100000, limit)) {
        return "velmora-cli web: " + argument + " takes a number from 1 to 100000\n";
      }
    } else {
      return std::string(kUsage);
    }
  }
  if (!options.token.empty() && !options.token_file.empty()) {
    return "velmora-cli web: --token and --token-file cannot both be given\n";
  }
  // Recorded only when both --db and --session are present; the next check turns exactly one of
  // the two into a usage error.
  const bool recorded = !options.db.empty() && options.session != 0;
  if (options.db.empty() != (options.session == 0)) {
    return std::string(kUsage);
  }
  // Counting the sources makes --from together with --db, or no source at all, a usage error at
  // the end.
  int sources = (have_server ? 1 : 0) + (recorded ? 1 : 0);
#ifdef VELMORA_CLI_LEAGUE
  if (options.broker.have_url) {
    ++sources;
    // With the broker as the only source its login is completed here and any problem becomes the
    // answer; with another source as well, sources is 2 and the usage text follows.
    if (sources == 1) {
      const std::string problem = CompleteBrokerLogin(options.broker);
      return problem.empty() ? std::string() : "velmora-cli web: " + problem + "\n";
    }
  }
#endif
  return sources == 1 ? std::string() : std::string(kUsage);
}

// The viewers' side as the options say, the token from the command line, its file or the environment; a
// token is made for the run when none is given and the relay is reachable from the network.
web::ViewerServerOptions ViewerOptions(const WebOptions& options, bool& made_token) {
  // Precedence is --token, then the first line of --token-file, then the environment variable;
  // ParseOptions has already refused both options together.
  std::string token = !options.token.empty() ? options.token : options.token_file;
  if (const char* variable = std::getenv(kTokenVariable.data()); token.empty() && variable != nullptr) {
    token = variable;
  }
  made_token = token.empty() && !IsLoopback(options.bind_address);
  if (made_token) {
    token = RandomToken();
  }
  // The parsed limits are the starting point, so limits not given keep the defaults of
  // ViewerServerOptions.
  web::ViewerServerOptions server_options = options.limits;
  server_options.bind_address = options.bind_address;
  server_options.port = options.http_port;
  server_options.token = token;
  server_options.allowed_hosts = options.allowed_hosts;
  return server_options;
}

std::string_view StatusLine(web::FeedStatus status) {
  switch (status) {
    case web::FeedStatus::kOk:
      return "receiving records";
    case web::FeedStatus::kNoData:
      return "the server has no simulator (501 No data); still asking";
    case web::FeedStatus::kRecorded:
      return "showing a recorded session";
    case web::FeedStatus::kLost:
      // kLost, and any value outside the enumeration, reach the shared line after the switch.
      break;
  }
  return "lost the server; retrying every second";
}

int RunWeb(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  WebOptions options;
  if (const std::string problem = ParseOptions(arguments, options); !problem.empty()) {
    err << problem;
    return kExitUsage;
  }
  // One mutex serialises every log line, including those from the viewer server's on_event and the
  // feed's status callback, so lines written from different threads cannot interleave.
  std::mutex err_mutex;
  const auto log = [&](std::string_view what) {
    std::lock_guard lock(err_mutex);
    err << "velmora-cli web: " << what << "\n" << std::flush;
  };
  bool made_token = false;
  // made_token tells the code below to print the generated token once.
  web::ViewerServerOptions server_options = ViewerOptions(options, made_token);
  server_options.on_event = log;

  // The source first: each one says in its own way why it cannot be had, before any port is taken.
  std::unique_ptr<web::RelayFeed> feed;
  std::string announce;
  // ParseOptions leaves exactly one source, so the history or broker branch fills feed for those
  // sources and the server feed is made only when neither did.
  if (!options.db.empty()) {
#ifdef VELMORA_CLI_HISTORY
    // Exit statuses from opening the history file are returned unchanged, and nothing has been
    // listened on yet.
    if (const int status = OpenRecordedFeed(options.db, options.session, feed, err); status != 0) {
      return status;
    }
    announce = "showing session " + std::to_string(options.session) + " of " + options.db + " at";
#else
    err << "velmora-cli web: this build keeps no history (--db)\n";
    return kExitUsage;
#endif
  }
#ifdef VELMORA_CLI_LEAGUE
  if (options.broker.have_url) {
    league::BrokerOptions broker;
    broker.url = options.broker.url;
    broker.ca_file = options.broker.ca_file;
    // The process id makes the client id differ between relays started on the same machine.
    broker.client_id = "velmora-relay-" + std::to_string(::getpid());
    auto league = std::make_unique<league::LeagueRelay>(broker, options.prefix, log);
    std::string why;
    // Waits up to ten seconds for the broker; ExitForBrokerStart turns the outcome into 0 or an
    // exit status, writing why on err.
    const league::BrokerStart started = league->Start(std::chrono::seconds(10), &why);
    if (const int status = ExitForBrokerStart(started, broker.url, why, "web", err); status != 0) {
      return status;
    }
    feed = std::move(league);
    announce = "relaying the league's cars to";
  }
#endif
  if (feed == nullptr) {
    // Asks the server every interval_ms milliseconds and logs each status it reports through
    // StatusLine.
    auto server_feed = std::make_unique<web::ServerFeed>(
        options.host, options.server_port, std::chrono::milliseconds(options.interval_ms),
        platform::SystemSteadyClock(), [&](web::FeedStatus status) { log(StatusLine(status)); });
    // ConnectFeed makes the first connection before any port is taken, so a refusal ends the run
    // with its own status.
    if (const int status = ConnectFeed(*server_feed, err); status != 0) {
      return status;
    }
    feed = std::move(server_feed);
    announce = "relaying " + options.host + ":" + std::to_string(options.server_port) + " to";
  }

  // Drives the viewer server and the signal wait; io.run below blocks until no work is left in it.
  asio::io_context io;
  std::unique_ptr<web::ViewerServer> server;
  try {
    // A std::system_error from construction means the address or port could not be listened on,
    // for example a port already in use.
    server = std::make_unique<web::ViewerServer>(io, server_options);
  } catch (const std::system_error& error) {
    err << "velmora-cli web: cannot listen on " << options.bind_address << " port " << options.http_port
        << ": " << error.what() << "\n";
    return kExitPort;
  }
  // With --http 0, Port() reports the port the system chose, and this first line of standard
  // output is how a caller learns it.
  out << "listening on port " << server->Port() << "\n" << std::flush;
  boost::system::error_code unused;
  const bool any_address = asio::ip::make_address(options.bind_address, unused).is_unspecified();
  const std::string where = (any_address ? std::string("ADDRESS-OF-THIS-MACHINE") : options.bind_address) +
                            ":" + std::to_string(server->Port()) + "/";
  log(announce + " http://" + where);
  if (made_token) {
    // Shown once: this line is the only place it is written.
    log("warning: " + options.bind_address +
        " is reachable from the network and no token was given, so anyone there could watch; made a "
        "token for this run: open http://" +
        where + "?token=" + server_options.token);
  }

  // The feed is attached to the server before the signal wait is set up and the loop runs.
  feed->Serve(*server);
  asio::signal_set signals(io, SIGINT, SIGTERM);
  // On SIGINT or SIGTERM the feed is stopped and the server closed so that io.run can return; an
  // error, such as the wait being cancelled, does nothing.
  signals.async_wait([&](const boost::system::error_code& error, int) {
    if (error) {
      return;
    }
    log("stopping");
    feed->Stop();
    server->Close();
  });
  io.run();
  // Stop is also called here, so the feed is stopped when io.run returns without a signal; after a
  // signal this is its second call.
  feed->Stop();
  return 0;
}

}  // namespace

// Registers the web subcommand with its name, its synopsis, its long help text and RunWeb as the
// function that runs it.
const Subcommand kWebCommand{
    "web",
    "--from HOST[:PORT] [--http PORT] [--bind ADDRESS] [--interval MS] [--token TEXT | --token-file FILE]\n"
    "    [--allow-host NAME]... [--max-viewers N] [--max-requests N] [--max-per-address N]\n"
    "  web --broker URL [--topic-prefix PREFIX] [--ca FILE] [--password-file FILE] [the options above]\n"
    "  web --db FILE --session N [the options above but --interval]",
    "The pit-wall relay: connects to a Velmora server as the dashboard's client does (PORT 6000\n"
    "unless given; the server keeps its one client however many watch) and serves a live, read-only\n"
    "page of the car to any number of browsers at http://ADDRESS:PORT/ (PORT 8080 unless given, 0 takes\n"
    "any free port; the first line of standard output, \"listening on port N\", tells which). ADDRESS is\n"
    "127.0.0.1 unless given: --bind 0.0.0.0 lets the team's tablets and laptops in. With a token, the\n"
    "page and its update stream answer 403 unless the URL carries ?token=TEXT. The token is --token\n"
    "TEXT, the first line of --token-file FILE, or the environment variable VELMORA_WEB_TOKEN (which,\n"
    "unlike the command line, other users' ps does not show). An ADDRESS other than loopback without\n"
    "a token gets a warning and a random 128-bit token, written once on standard error with the URL to\n"
    "open. After 5 wrong tokens from one address, its requests are answered one a second until it has\n"
    "sent none for a minute.\n"
    "Requests must name the relay in their Host header: a loopback address or localhost, the address\n"
    "they reached, ADDRESS, or a NAME given with --allow-host (repeatable), else 403; so does a\n"
    "WebSocket whose Origin is another site than the page's. Connections served at once: N update\n"
    "streams (--max-viewers, default 200), N HTTP connections that are not streams (--max-requests,\n"
    "default 64) and N of both from one address (--max-per-address, default 64); one past them is\n"
    "closed at once, and a viewer past --max-viewers gets 503. When connections cannot be accepted\n"
    "(out of file descriptors), the relay tries again every 100 ms and says so once.\n"
    "The relay asks the server for a record every MS milliseconds (default 100) and pushes over a\n"
    "WebSocket only what changed; a viewer that stops reading skips to the latest state, and one\n"
    "that reads nothing for 10 seconds is dropped. The page lists the last 50 laps; figures no car\n"
    "shows (not a number, or far out of range) are shown as none. Viewers joining and leaving are\n"
    "logged on standard error. Losing the server later is shown on the page and retried every second.\n"
    "The page charts the lap times (the best lap marked), the fuel each lap used, and the tyres' mean\n"
    "tread temperatures and the water and oil temperatures over the last ten minutes; a viewer who\n"
    "comes late gets that history at once. With --db FILE --session N instead of --from it shows\n"
    "session N of a history file (see record): its laps, its last values, and its charts over the whole\n"
    "session.\n"
    "With --broker URL instead of --from (URL and password as for publish), the relay subscribes to\n"
    "every car that velmora-cli publish sends under PREFIX (\"velmora\" unless given) and the page\n"
    "shows the team or the league: a tile per car (name, online or offline, position, last and best\n"
    "lap, laps of fuel left, tyre temperatures in their colours), live; choosing a car shows its\n"
    "whole pit-wall view. Viewers get what changed at most every 20 ms; up to 100 cars are shown.\n"
    "Stops cleanly on SIGINT or SIGTERM (status 0). Exit status: 4 with \"Impossible connection\" or\n"
    "\"Not same version\" on standard error when the server refuses the relay at start; 8 when the\n"
    "broker cannot be reached at start and 9 when it refuses the login; 7 when the history file or the\n"
    "session cannot be read; 5 when ADDRESS or PORT cannot be listened on; 2 for a bad command line.",
    RunWeb};

}  // namespace velmora::cli
