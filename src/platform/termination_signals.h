#pragma once

#include <functional>

namespace velmora::platform {

// From now on SIGTERM and SIGINT (on Windows: Ctrl+C, Ctrl+Break, and the close of its console, the logoff
// or the shutdown) no longer end the program on the spot: each calls `on_signal` on a thread of its own,
// never inside a signal handler, which hands the closing to the thread that does it and returns. A later
// call replaces `on_signal`.
// After a console close, a logoff or a shutdown Windows ends the process as soon as the handler returns, so
// there the handler then waits, a few seconds at most, for TerminationHandled().
void OnTerminationSignals(std::function<void()> on_signal);

// Says that the program has closed what a termination signal asked it to close.
void TerminationHandled();

}  // namespace velmora::platform
