#pragma once

namespace velmora::platform {

// A windowed Windows program gets no console of its own: help, the version and command-line errors go to
// the console it was started from, where there is one and its output is not sent elsewhere already (a pipe
// or a file). Elsewhere a program keeps the terminal it was started from, and this does nothing.
void UseParentConsole();

}  // namespace velmora::platform
