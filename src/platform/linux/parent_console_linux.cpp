/*
 * The Linux version of UseParentConsole, which does nothing here.
 */
#include "platform/parent_console.h"

namespace velmora::platform {

void UseParentConsole() {}

}  // namespace velmora::platform
