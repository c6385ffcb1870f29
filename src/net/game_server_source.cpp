#include "net/game_server_source.h"

#include <mutex>

#include "game/game.h"

namespace velmora {

bool GameServerSource::CommandData(TGameData& record, std::stop_token stop) {
  TGame& game = link_.Game();
  {
    // Detection may be attaching on the main thread: its addresses and process must not change under
    // the read.
    std::lock_guard lock(link_.AttachMutex());
    const bool window_present = link_.TestProgramActif();
    if (window_present && game.FProgramHandleProcess != nullptr) {
      game.ReadServer();
      record = game.GameData;
      return true;
    }
    if (window_present) {
      // The simulator is there but cannot be read: detection, still running, shows why and tries again
      // each second. Nothing is lost, and the reason stays on screen while it holds.
      return false;
    }
  }
  // The timer and the status belong to the main thread.
  link_.HandOver().RunAndWait(
      [this] {
        std::lock_guard lock(link_.AttachMutex());
        link_.SyncGameLost();
      },
      stop);
  return false;
}

}  // namespace velmora
