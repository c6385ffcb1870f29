#include <cstdio>

#include <windows.h>

#include "app/parent_console.h"

namespace velmora::app {

void UseParentConsole() {
  if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr || !AttachConsole(ATTACH_PARENT_PROCESS)) {
    return;
  }
  [[maybe_unused]] FILE* out = std::freopen("CONOUT$", "w", stdout);
  [[maybe_unused]] FILE* err = std::freopen("CONOUT$", "w", stderr);
}

}  // namespace velmora::app
