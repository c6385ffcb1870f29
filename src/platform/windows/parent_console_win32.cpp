/*
 * Attaches to the starting process's console only when no standard output is set, then points
 * stdout and stderr at it.
 */
#include <cstdio>

#include <windows.h>

#include "platform/parent_console.h"

namespace velmora::platform {

void UseParentConsole() {
  if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr || !AttachConsole(ATTACH_PARENT_PROCESS)) {
    return;
  }
  [[maybe_unused]] FILE* out = std::freopen("CONOUT$", "w", stdout);
  [[maybe_unused]] FILE* err = std::freopen("CONOUT$", "w", stderr);
}

}  // namespace velmora::platform
