#include <mutex>
#include <utility>

#include <windows.h>

#include "platform/termination_signals.h"

namespace velmora::platform {
namespace {

std::mutex handler_mutex;
std::function<void()> handler;
HANDLE handled = nullptr;

// Runs on a thread of its own that Windows starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  std::function<void()> call;
  {
    std::lock_guard lock(handler_mutex);
    call = handler;
  }
  if (!call) {
    return FALSE;
  }
  call();
  // After a console close, a logoff or a shutdown Windows ends the process as soon as this returns: what
  // the program keeps must be written by then. Windows itself allows a handler a few seconds.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    WaitForSingleObject(handled, 4000);
  }
  return TRUE;
}

}  // namespace

void OnTerminationSignals(std::function<void()> on_signal) {
  std::lock_guard lock(handler_mutex);
  if (handled == nullptr) {
    handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  handler = std::move(on_signal);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void TerminationHandled() {
  std::lock_guard lock(handler_mutex);
  if (handled != nullptr) {
    SetEvent(handled);
  }
}

}  // namespace velmora::platform
