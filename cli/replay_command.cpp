// velmora-cli replay: a recorded session served to Velmora clients as if its car were live.
#include <atomic>
#include <cmath>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

#include "command_line.h"
#include "common_options.h"
#include "history/replay_source.h"
#include "history_file.h"
#include "net/protocol_server.h"
#include "platform/application_version.h"
#include "server_address.h"
#include "stop_on_signals.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

// Returned when Activate throws while trying to listen.
constexpr int kExitPort = 5;
// A session of 0 means no --session was given, and ParseOptions refuses it.
struct Options {
  std::string db;
  std::int64_t session = 0;
  ServerOptions server;
  double speed = 1.0;
};

// Empty when the arguments are good; otherwise what is wrong with them.
std::string ParseOptions(std::span<const std::string> arguments, Options& options) {
  // Defaults are set before parsing, so --port and --bind can override them.
  options.server.port = kDefaultPort;
  options.server.bind_address = "127.0.0.1";
  CommandLine line;
  AddDbOption(line, options.db);
  AddSessionOption(line, options.session);
  AddListenOptions(line, options.server);
  line.Option("--speed", [&options](const std::string& value) {
    // Written as !(speed >= 0.1), the test also refuses NaN, since every comparison with NaN is
    // false.
    if (!Decimal(value, options.speed) || !(options.speed >= 0.1) || options.speed > 1000.0) {
      return std::string("--speed takes a factor from 0.1 to 1000 (1: real time)");
    }
    return std::string();
  });
  if (std::string problem = line.Parse(arguments); !problem.empty()) {
    return problem;
  }
  // Both the file and the session are required.
  if (options.db.empty() || options.session == 0) {
    return "--db FILE and --session N choose the session to replay";
  }
  return {};
}

int RunReplay(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  Options options;
  if (const std::string problem = ParseOptions(arguments, options); !problem.empty()) {
    return RefuseCommandLine(kReplayCommand, problem, err);
  }
  {
    // Says plainly when the file is missing, before SQLite's own words.
    std::unique_ptr<history::HistoryStore> check;
    // This store is opened only as a check. It closes at the end of the block, before ReplaySource
    // opens the file itself.
    if (const int opened =
            OpenHistory(options.db, history::HistoryStore::Access::kRead, check, err, "replay");
        opened != 0) {
      return opened;
    }
  }
  std::unique_ptr<history::ReplaySource> source;
  try {
    // A session that cannot be read surfaces as SqliteError here and becomes exit status 7.
    source = std::make_unique<history::ReplaySource>(options.db, options.session, options.speed);
  } catch (const history::SqliteError& error) {
    err << "velmora-cli replay: cannot replay " << options.db << ": " << error.what() << "\n";
    return kExitHistoryFile;
  }
  options.server.version = platform::ApplicationVersion();
  options.server.on_event = [&err](std::string_view what) {
    err << "velmora-cli replay: " << what << "\n" << std::flush;
  };
  // The server holds a reference to the source. Because source is declared first, it is destroyed
  // after server.
  TProtocolServer server(*source, options.server);
  const StopOnSignals stop_on_signals;
  try {
    // A busy or refused address surfaces as std::system_error and becomes exit status 5.
    server.Activate();
  } catch (const std::system_error& error) {
    err << "velmora-cli replay: cannot listen on " << options.server.bind_address << " port "
        << options.server.port << ": " << error.what() << "\n";
    return kExitPort;
  }
  // Printing Port() rather than the option shows the port actually taken when --port 0 was given.
  out << "listening on port " << server.Port() << "\n" << std::flush;
  // The duration is rounded to whole seconds, so 12.6 s prints as 13.
  err << "velmora-cli replay: session " << options.session << ", " << std::lround(source->Duration())
      << " s recorded, at " << options.speed << " times real time\n"
      << std::flush;
  // The server serves clients on its own while this thread waits for a signal, then deactivates
  // it.
  while (!StopOnSignals::Requested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  server.Deactivate();
  err << "velmora-cli replay: stopped\n";
  return 0;
}

}  // namespace

const Subcommand kReplayCommand{
    "replay", "--db FILE --session N [--port P] [--bind ADDRESS] [--speed X]",
    "Serves session N of the history file FILE as a Velmora server does (the same handshake and\n"
    "440-byte record), so that a dashboard in the client role, fetch or the pit-wall relay follow the\n"
    "recorded car as if it were live. It listens on port P (default 6000; 0 takes any free port) of\n"
    "ADDRESS (default 127.0.0.1) and prints \"listening on port P\" on standard output once it listens.\n"
    "The recording starts at the first \"DATA\" and runs at X times real time (default 1, 0.1 to 1000);\n"
    "each record is the sample recorded at the time reached, with every value the file keeps\n"
    "(docs/history-file.md); after the last sample the last record stays. Connections are\n"
    "traced in \"protocole.txt\" in the current folder, as serve traces them, and connections that\n"
    "cannot be accepted are tried again every 100 ms, as serve does. Stops cleanly on\n"
    "SIGINT or SIGTERM (status 0). Exit status: 7 when the file or session cannot be read, 5 when the\n"
    "port cannot be listened on, 2 for a bad command line.",
    RunReplay};

}  // namespace velmora::cli
