#pragma once

namespace velmora::platform {

// Whether a debugger is attached to this process.
bool DebuggerAttached();

}  // namespace velmora::platform
