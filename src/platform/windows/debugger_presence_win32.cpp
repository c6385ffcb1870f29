/*
 * Tells whether a debugger is attached to this process, through IsDebuggerPresent.
 */
#include <windows.h>

#include "platform/debugger_presence.h"

namespace velmora::platform {

bool DebuggerAttached() {
  return IsDebuggerPresent() != FALSE;
}

}  // namespace velmora::platform
