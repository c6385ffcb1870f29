// velmora-cli serve: the server role without a window, for the machine that runs the simulator.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "command_line.h"
#include "common_options.h"
#include "detection_loop.h"
#include "game/game.h"
#include "game/game_link.h"
#include "net/game_server_source.h"
#include "net/protocol_server.h"
#include "platform/application_version.h"
#include "platform/launched_command.h"
#include "platform/tick_clock.h"
#include "platform/window_finder.h"
#include "stop_on_signals.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

// Exit status when the port or address cannot be opened, as the help text promises; no X display
// gives 3, and a command that cannot start gives kExitUsage.
constexpr int kExitPort = 5;

// The status line of the dashboard, as lines on standard error.
class StatusLines final : public TextTarget {
 public:
  // Only references are kept, so the stream, the mutex and the link must outlive this object, as
  // the locals of RunServe declared before it do.
  StatusLines(std::ostream& err, std::mutex& mutex, const TGameLink& link)
      : err_(err), mutex_(mutex), link_(link) {}
  void SetText(std::string_view text) override {
    // Setting the same text again writes nothing, so a status set repeatedly leaves one line per
    // change. Because last_ starts empty, an empty first text is dropped as well.
    if (text == last_) {
      return;
    }
    last_ = text;
    // This is the same mutex that on_event and RunServe's own messages lock, so a status line
    // never interleaves with a server event on err.
    std::lock_guard lock(mutex_);
    err_ << "velmora-cli serve: ";
    // There are three forms: the link's no-game text; an open failure, with its reason in
    // parentheses and an optional hint on a second line; or an attached simulator named by the
    // text.
    if (text == link_.NoGameText()) {
      err_ << "no simulator attached";
    } else if (link_.LastOpenFailure) {
      err_ << text << " (" << link_.LastOpenFailure->reason << ")";
      if (!link_.LastOpenFailure->hint.empty()) {
        err_ << "\nvelmora-cli serve: hint: " << link_.LastOpenFailure->hint;
      }
    } else {
      err_ << "attached: " << text;
    }
    // Each line is flushed at once so that it reaches a pipe or a log file when it happens.
    err_ << "\n" << std::flush;
  }

 private:
  std::ostream& err_;
  std::mutex& mutex_;
  const TGameLink& link_;
  std::string last_;
};

// Splits its arguments at "--", builds the server-role game model, the link and the protocol
// server, and opens the port. It can then launch the simulator, and it runs detection until a
// signal or the launched command's end. It returns 0, the command's exit status or an error
// status.
int RunServe(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  // Everything after "--" is the simulator's command line, whatever it looks like.
  const auto separator = std::find(arguments.begin(), arguments.end(), "--");
  // Only the part before "--" goes to the option parser: {"--port", "0", "--", "sim", "-x"} gives
  // own {"--port", "0"} and command {"sim", "-x"}.
  const std::span<const std::string> own(arguments.begin(), separator);
  // Empty both when there is no "--" and when "--" comes last; the check after parsing tells these
  // two cases apart.
  const std::span<const std::string> command = separator == arguments.end()
                                                   ? std::span<const std::string>()
                                                   : std::span(separator + 1, arguments.end());
  ServerOptions options;
  CommandLine line;
  AddListenOptions(line, options);
  // The trace path is stored as given, with no check here.
  line.Option("--trace-log", [&options](const std::string& value) {
    options.trace_log_path = value;
    return std::string();
  });
  if (const std::string problem = line.Parse(own); !problem.empty()) {
    return RefuseCommandLine(kServeCommand, problem, err);
  }
  // A bare trailing "--" is refused rather than taken as a server with no child.
  if (separator != arguments.end() && command.empty()) {
    return RefuseCommandLine(kServeCommand, "-- must be followed by the simulator's command", err);
  }

  // A null finder means the X display cannot be reached. Nothing has been opened yet, so returning
  // 3 leaves nothing to undo.
  auto finder = platform::CreateWindowFinder();
  if (finder == nullptr) {
    err << "velmora-cli serve: cannot reach the X display to look for a simulator window\n";
    return 3;
  }
  // Serializes the writes to err made by StatusLines, by on_event and by the launch and stop
  // messages below.
  std::mutex err_mutex;
  platform::SystemTickClock clock;
  TGame game(nullptr, clock);
  // The model is set to the server network role before the link and the source are built on it.
  game.FNetwork.SetNetworkType(TNetworkType::ntServer);
  QueuedHandOver hand_over;
  LoopTimer timer;
  TGameLink link(game, *finder, hand_over, timer);
  StatusLines status(err, err_mutex, link);
  // The link's status label is the StatusLines object, so attachments and open failures reach
  // standard error.
  link.lbl_application = &status;
  GameServerSource source(link);
  options.version = platform::ApplicationVersion();
  // The server's events are written under the same mutex, one flushed line each, since they may
  // come from the server's thread.
  options.on_event = [&](std::string_view what) {
    std::lock_guard lock(err_mutex);
    err << "velmora-cli serve: " << what << "\n" << std::flush;
  };
  TProtocolServer server(source, options);
  // Before anyone can learn the port, so that a stop asked at once is a clean one.
  const StopOnSignals stop_on_signals;
  try {
    // Activate opens the port. If it throws, no simulator has been started yet, and kExitPort is
    // returned after the address and port are named.
    server.Activate();
  } catch (const std::system_error& error) {
    err << "velmora-cli serve: cannot listen on " << options.bind_address << " port " << options.port << ": "
        << error.what() << "\n";
    return kExitPort;
  }
  // Started once the port is open, so that a server that cannot listen starts no simulator; "listening"
  // is said once both stand.
  std::unique_ptr<platform::LaunchedCommand> launched;
  if (!command.empty()) {
    std::string why;
    launched = platform::LaunchedCommand::Start(command, &why);
    // On failure the port is closed again before returning, and why holds the reason that Start
    // gave.
    if (launched == nullptr) {
      server.Deactivate();
      err << "velmora-cli serve: cannot start " << command.front() << ": " << why << "\n";
      return kExitUsage;
    }
    std::lock_guard lock(err_mutex);
    err << "velmora-cli serve: started " << command.front() << " (process " << launched->ProcessId() << ")\n"
        << std::flush;
  }
  // This is the only write to standard output, so a script can read the real port, such as the
  // free one that --port 0 picked.
  out << "listening on port " << server.Port() << "\n" << std::flush;

  // Stays 0 when a signal stops serve or when no command was launched.
  int exit_status = 0;
  // The callback decides whether detection goes on. It returns false on a stop signal or once the
  // launched command has reported an exit status.
  RunDetection(link, timer, hand_over, clock, [&] {
    if (StopOnSignals::Requested()) {
      return false;
    }
    // Without a launched command, ended is always empty, so only a signal ends the loop.
    const auto ended = launched != nullptr ? launched->ExitStatus() : std::nullopt;
    if (ended) {
      exit_status = *ended;
      std::lock_guard lock(err_mutex);
      err << "velmora-cli serve: " << command.front() << " ended with exit status " << exit_status << "\n";
    }
    return !ended;
  });
  // The server's thread may wait for a step of this thread: refuse further steps before joining it.
  hand_over.Close();
  server.Deactivate();
  // The lock is held until the return so that another writer cannot split the "stopped" line.
  std::lock_guard lock(err_mutex);
  err << "velmora-cli serve: stopped\n";
  return exit_status;
}

}  // namespace

// Besides the launched command's own status, the statuses that the help names (0, 2, 3 and 5) are
// the ones RunServe returns.
const Subcommand kServeCommand{
    "serve", "[--port N] [--bind ADDRESS] [--trace-log FILE] [-- COMMAND [ARG...]]",
    "Runs the dashboard's server role without a window, for the machine that runs the simulator:\n"
    "listens on port N (default 6000; 0 takes any free port) of the IPv4 ADDRESS (default 0.0.0.0,\n"
    "every IPv4 address of the machine; 127.0.0.1 keeps it to this machine), finds and\n"
    "attaches the simulator as the dashboard does, and answers Velmora clients (\"DATA\", \"VERSION\",\n"
    "\"QUIT\"), one at a time; a client that sends no such command for 30 seconds loses its slot\n"
    "(other lines do not count). When the simulator goes it answers \"501 No data\" and looks for it\n"
    "again. When connections cannot be accepted (out of file descriptors), it tries again every\n"
    "100 ms and says so once. Every connection is traced in FILE (default \"protocole.txt\" in the current "
    "folder).\n"
    "It prints \"listening on port N\" on standard output once it listens, logs attachments and\n"
    "connections on standard error, and stops cleanly on SIGINT or SIGTERM (exit status 0). A port\n"
    "or address that cannot be opened exits with status 5; no X display, with status 3. The trace\n"
    "starts afresh past 16 MiB, the previous one kept beside it with \".1\" before its extension.\n"
    "With \"-- COMMAND [ARG...]\" it starts the simulator itself, as its own child, once it listens:\n"
    "where the kernel lets a program read only its descendants' memory (kernel.yama.ptrace_scope\n"
    "1), that is what allows reading it without privileges (in a game launcher's options:\n"
    "velmora-cli serve -- %command%). The command gets this program's environment, folder and\n"
    "standard streams; when it ends, serve ends with its exit status (128 and the signal's number\n"
    "when a signal ended it). A command that cannot be started exits with status 2 and the reason.",
    RunServe};

}  // namespace velmora::cli
