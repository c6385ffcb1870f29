/*
 * Reads the simulator's per-car records and turns them into the driver list rows and the command
 * line standings. Each car's datum sits at a fixed place in its record, so SlotAddress offsets
 * slot 0's address by whole records. SlotAtPosition finds the car at a race position, and both
 * ReadAndDisplay and ReadStandings walk positions through it. TDisplayPlayers keeps the last rows
 * and tells its view only of rows that changed; its time column flips between best laps and gaps
 * on a timer checked in each ReadAndDisplay.
 */
#include "race/display_players.h"

#include <cmath>

#include "game/game.h"
#include "platform/tick_clock.h"
#include "race/lap_time_text.h"

namespace velmora {
namespace {

// Offset of the best lap in a record's lap timing block.
constexpr std::uint32_t kBestLapOffset = 188;

}  // namespace

std::uint32_t SlotAddress(const TGame& game, std::uint32_t base_address, int slot) {
  // Example: base 0x1000, record length 100, slot 3 gives 0x1000 + 300 = 0x112C.
  return base_address + static_cast<std::uint32_t>(slot) * game.FRecLongueur;
}

std::uint32_t SlotBestLapAddress(const TGame& game, int slot) {
  // The best lap lies 188 bytes into the lap timing block whose slot 0 address is
  // FTemps.FBaseAddress.
  return SlotAddress(game, game.FTemps.FBaseAddress + kBestLapOffset, slot);
}

int SlotAtPosition(TGame& game, int position) {
  // The lowest matching slot wins; a slot with distance 0 is passed over even when its position
  // matches. Each call reads up to two values per slot, 100 in all.
  for (int slot = 0; slot < TDisplayPlayers::kRows; ++slot) {
    const float distance = game.ReadSingleValue(SlotAddress(game, game.FDistance.FBaseAddress, slot));
    const std::int16_t at = game.ReadSmallIntValue(SlotAddress(game, game.FPosition.FBaseAddress, slot));
    if (distance != 0.0F && at == position) {
      return slot;
    }
  }
  return -1;
}

TDisplayPlayers::TDisplayPlayers(TGame& AOwner) : FGame(&AOwner), FTimeBookmark(AOwner.TickCount()) {}

void TDisplayPlayers::SetTreeView(PlayerListTarget* view) {
  // The same view or null leaves the binding and the rows as they are.
  if (view == FTreeView || view == nullptr) {
    return;
  }
  FTreeView = view;
  // Rows are emptied before RowsReset so the view's all-hidden rows match the list's data.
  NodeList_.fill(PlayerRow{});
  FTreeView->RowsReset(*this);
  FTreeView->SetTimeColumnTitle(TimeColumnTitle());
}

void TDisplayPlayers::SetRow(int row, const PlayerRow& content) {
  PlayerRow& node = NodeList_[static_cast<std::size_t>(row)];
  // Equal content raises no RowChanged, so the view redraws only rows that differ.
  if (node == content) {
    return;
  }
  node = content;
  if (FTreeView != nullptr) {
    FTreeView->RowChanged(row);
  }
}

void TDisplayPlayers::ReadAndDisplay() {
  TGame& game = *FGame;
  const int drivers = game.ReadSmallIntValue(game.FNombreJoueur.FAddress);
  const float own_best = game.FTemps.FMeilleurTour;

  // The bookmark is reset to the current tick, so the next flip comes 5000 ms after this one.
  if (platform::TicksElapsed(game.TickCount(), FTimeBookmark, kHeaderSwitchMs)) {
    FIsTime = !FIsTime;
    if (FTreeView != nullptr) {
      FTreeView->SetTimeColumnTitle(TimeColumnTitle());
    }
    FTimeBookmark = game.TickCount();
  }

  for (int row = 0; row < kRows; ++row) {
    PlayerRow content = NodeList_[static_cast<std::size_t>(row)];
    if (row >= drivers) {
      content.Visible = false;
      SetRow(row, content);
      continue;
    }
    // Content starts from the previous row, so a position no car holds keeps its old text.
    const int slot = SlotAtPosition(game, row + 1);
    if (slot < 0) {
      continue;  // keeps what it showed
    }
    TDataDisplayPlayer& data = content.Data;
    data.PalyerName = game.ReadStringValue(SlotAddress(game, game.FNomPilote.FBaseAddress, slot));
    const float best = game.ReadSingleValue(SlotBestLapAddress(game, slot));
    data.IsGap = !FIsTime && best > 0.0F && own_best > 0.0F;
    if (FIsTime || best < 0.0F) {
      data.BestTime = best;
    } else if (best == 0.0F || own_best == 0.0F) {
      // 0 is no time: a gap to it would read a whole lap time as seconds behind, or ahead.
      data.BestTime = -1.0F;
    } else {
      // Example: best 92.5, own best 90.0 gives BestTime 2.5 with IsGap true.
      data.BestTime = own_best < 0.0F ? own_best : best - own_best;
    }
    data.InPit = game.ReadByteValue(SlotAddress(game, game.FInPIT.FBaseAddress, slot));
    data.Position = static_cast<std::int16_t>(row + 1);
    content.Visible = true;
    SetRow(row, content);
  }
}

std::string TDisplayPlayers::CellText(const TDataDisplayPlayer& row, int column) {
  switch (column) {
    case 0:
      return row.Position == 0 ? std::string() : std::to_string(row.Position);
    case 1:
      return row.PalyerName;
    case 2:
      // -1 without IsGap is "no time" and shows nothing; a gap of exactly -1 s still prints.
      if (row.BestTime == -1.0F && !row.IsGap) {
        return {};
      }
      if (row.BestTime >= 0.0F) {
        return FormatValue(row.BestTime);
      }
      return "-" + FormatValue(std::abs(row.BestTime));
    default:
      return {};
  }
}

int TDisplayPlayers::RowImage(const TDataDisplayPlayer& row) {
  if (row.PalyerName.empty()) {
    return -1;
  }
  // InPit 1 shows picture 0; any other byte shows picture 1.
  return row.InPit == 1 ? 0 : 1;
}

std::vector<Standing> ReadStandings(TGame& game) {
  std::vector<Standing> standings;
  // Capped at kRows so a large count read from memory cannot walk past 50 positions; positions
  // with no car are left out, so Position values can skip.
  const int drivers =
      std::min<int>(game.ReadSmallIntValue(game.FNombreJoueur.FAddress), TDisplayPlayers::kRows);
  for (int position = 1; position <= drivers; ++position) {
    const int slot = SlotAtPosition(game, position);
    if (slot < 0) {
      continue;
    }
    Standing standing;
    standing.Position = position;
    standing.Slot = slot;
    standing.Name = game.ReadStringValue(SlotAddress(game, game.FNomPilote.FBaseAddress, slot));
    standing.Car = game.ReadStringValue(SlotAddress(game, game.FNomVoiture.FBaseAddress, slot));
    standing.InPits = game.ReadByteValue(SlotAddress(game, game.FInPIT.FBaseAddress, slot)) == 1;
    standing.BestLap = game.ReadSingleValue(SlotBestLapAddress(game, slot));
    standings.push_back(std::move(standing));
  }
  return standings;
}

}  // namespace velmora
