/*
 * Keeps the names of the simulator window being watched, tests whether it still exists, shows the
 * attach status and owns the scan thread. The names and last window sit behind names_mutex_
 * because the scan thread reads them while an attach may set them; TestProgramActif copies them
 * out and searches without the lock held. The scan thread lives in FThreadData, so replacing or
 * resetting it ends the old one.
 */
#include "game/game_link.h"

#include "game/game.h"
#include "game/scan_thread.h"

namespace velmora {

TGameLink::TGameLink(TGame& game, platform::WindowFinder& finder, MainThreadHandOver& hand_over,
                     DetectionTimer& timer)
    : game_(game), finder_(finder), hand_over_(hand_over), timer_(timer) {}

TGameLink::~TGameLink() {
  StopScanThread();
}

std::string TGameLink::ProgramNameWindows() const {
  std::lock_guard lock(names_mutex_);
  return title_;
}

std::string TGameLink::ProgrammeWindowsType() const {
  std::lock_guard lock(names_mutex_);
  return class_name_;
}

void TGameLink::SetProgramWindow(std::string title, std::string class_name, platform::WindowHandle window) {
  std::lock_guard lock(names_mutex_);
  title_ = std::move(title);
  class_name_ = std::move(class_name);
  window_ = window;
}

bool TGameLink::TestProgramActif() {
  std::string title;
  std::string class_name;
  platform::WindowHandle window = 0;
  {
    std::lock_guard lock(names_mutex_);
    title = title_;
    class_name = class_name_;
    window = window_;
  }
  if (title.empty() || class_name.empty()) {
    return false;
  }
  // The window found last is asked first; a search runs only when it no longer answers, and then the
  // window it finds (if any) is the one asked next time.
  if (finder_.WindowMatches(window, class_name, title)) {
    return true;
  }
  const platform::WindowHandle found = finder_.FindWindow(class_name, title);
  std::lock_guard lock(names_mutex_);
  // The lock was let go during the search; the found window is kept only if no attach changed the
  // names meanwhile, though the result is returned either way.
  if (title_ == title && class_name_ == class_name) {
    window_ = found;
  }
  return found != 0;
}

void TGameLink::LedApplication(std::string_view ANameAppliaction, int ALedGreen) {
  // Marks that a status is up, so ShowNoGameUntilToldOtherwise no longer overwrites it.
  status_shown_ = true;
  if (status_note != nullptr) {
    // The note speaks of a simulator read through a table with estimates; any other status has none.
    const bool estimates = ALedGreen == 1 && ProgramSupported && !ProgramEstimated.empty() &&
                           game_.FProgramHandleProcess != nullptr && ANameAppliaction == StatusText();
    status_note->SetText(estimates ? kSomeValuesEstimated : "");
  }
  if (lbl_application != nullptr) {
    lbl_application->SetText(ANameAppliaction);
  }
  if (img_application != nullptr) {
    // Level 0 shows picture 1, level 2 picture 0, any other level picture 2.
    img_application->ShowPicture(ALedGreen == 0 ? 1 : ALedGreen == 2 ? 0 : 2);
  }
}

void TGameLink::ShowNoGameUntilToldOtherwise() {
  if (!status_shown_) {
    LedApplication(no_game_text_, 0);
  }
}

void TGameLink::StartScanThread() {
  // Stopping first means at most one scan thread runs.
  StopScanThread();
  FThreadData = std::make_unique<TThreadData>(*this);
}

void TGameLink::StopScanThread() {
  FThreadData.reset();
}

bool TGameLink::ScanThreadRunning() const {
  return FThreadData != nullptr && !FThreadData->Finished();
}

std::uint32_t TGameLink::ScanThreadStart() const {
  return FThreadData != nullptr ? FThreadData->FStart.load() : 0;
}

void TGameLink::SyncGameLost() {
  timer_.SetEnabled(true);
  LedApplication(no_game_text_, 0);
  game_.FProgramHandleProcess.reset();
}

}  // namespace velmora
