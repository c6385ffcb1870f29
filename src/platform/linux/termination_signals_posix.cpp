#include <csignal>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/termination_signals.h"

namespace velmora::platform {
namespace {

int signal_pipe[2] = {-1, -1};
std::mutex handler_mutex;
std::function<void()> handler;

// A signal handler may do almost nothing; it hands the signal to the watcher through a socket.
extern "C" void OnSignal(int number) {
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

// Lives as long as the process: a signal may come at any time, up to the end.
void Watch() {
  char byte = 0;
  while (::read(signal_pipe[0], &byte, 1) == 1) {
    std::function<void()> call;
    {
      std::lock_guard lock(handler_mutex);
      call = handler;
    }
    if (call) {
      call();
    }
  }
}

}  // namespace

void OnTerminationSignals(std::function<void()> on_signal) {
  {
    std::lock_guard lock(handler_mutex);
    handler = std::move(on_signal);
    if (signal_pipe[0] >= 0) {
      return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) {
      return;
    }
  }
  std::thread(Watch).detach();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

void TerminationHandled() {}

}  // namespace velmora::platform
