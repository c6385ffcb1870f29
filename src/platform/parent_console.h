#pragma once

namespace velmora::app {

// The Windows dashboard is a windowed program and gets no console of its own: help, the version and
// command-line errors go to the console it was started from, where there is one and its output is not
// sent elsewhere already (a pipe or a file).
void UseParentConsole();

}  // namespace velmora::app
