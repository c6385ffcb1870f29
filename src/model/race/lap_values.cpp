/*
 * Drives the lap grid from the simulator's readings. The sector index, the lap count and the
 * timing block each take new values through Set methods that return early when the value is
 * unchanged, so only changes move rows. TSecteurValue settles fuel and maximum speed as the sector
 * falls to 0, and TNombreTourValue empties the grid as the count falls to 0. TTemps writes the
 * times into the row numbered lap count + 1 and keeps the best splits that colour the cells. The
 * client path goes through the same Set methods as local reads, and a server adds or edits no
 * rows.
 */
#include "race/lap_values.h"

#include "game/game.h"
#include "race/lap_time_text.h"
#include "values/rounding.h"

namespace velmora {
namespace {

// A best split takes a smaller time, or any time after 0 or -1 (no split yet); 0 itself resets it.
bool TakeBestSplit(std::atomic<float>& best, float split) {
  // Equal values change nothing, so a repeated 0 does not report a change either.
  if (split == best) {
    return false;
  }
  // Example: with best 21.4, a split of 21.1 is taken and 22.0 is not; with best -1 or 0, any
  // split is taken.
  if (split == 0.0F || split < best || best == -1.0F || best == 0.0F) {
    best = split;
    return true;
  }
  return false;
}

std::optional<double> Rounded(std::optional<double> value, int decimals) {
  return value ? RoundToDecimals(*value, decimals) : std::nullopt;
}

}  // namespace

// Called as the lap count falls to 0; without a table, only the fuel average is reset.
void ClearLapGridAndFuelAverage(TGame& game) {
  if (TLapTable* table = game.FTemps.Data()) {
    table->Clear();
  }
  game.FMoyenneFuel.Clear();
  game.FMoyenneFuel.FValue = 0.0;
}

// --- TSecteurValue

void TSecteurValue::SetValue(std::int16_t Value) {
  // Only a change counts, so reading the same sector on every cycle settles each crossing once.
  if (Value == FValue) {
    return;
  }
  FValue = Value;
  if (Value == 0) {
    LapCompleted();
  }
}

void TSecteurValue::LapCompleted() {
  TGame& game = *FGame;
  double& memorised = game.FMemoFuel.FValue;
  const double fuel = game.FFuel.Value();
  // The first crossing after getting into the car only takes the reference for the next lap.
  if (memorised == -1.0) {
    memorised = fuel;
    return;
  }
  // Example: 42.50 l memorised at the last crossing and 39.80 l now gives 2.70 l for the lap, and
  // 39.80 becomes the reference for the next one.
  const double consumption = memorised - fuel;
  game.FConsommationFuel.FValue = consumption;
  memorised = fuel;
  game.FMoyenneFuel.AddValue(consumption);
  game.FMoyenneFuel.Display();

  TVitesseValue& speed = game.FVitesse;
  // The maximum is converted to the display unit before it is reset, so the next lap's maximum
  // starts from 0.
  const double maximum = game.ConvertSpeed(speed.FVitesseMaxi);
  speed.FVitesseMaxi = 0.0F;
  TLapTable* table = game.FTemps.Data();
  // A server fills records for its client; its own grid stays as it is.
  if (table == nullptr || game.FNetwork.NetworkType() == TNetworkType::ntServer) {
    return;
  }
  // The row is the lap count + 1, the same rule TTemps::LapRow uses, so these cells join that
  // row's times.
  const std::size_t row = table->FindOrAppend(game.FNombreTour.Value() + 1);
  table->EditRow(row, [&](TLapRow& lap) {
    // Stored already rounded: speed to one decimal, fuel to two, as LapCellText shows them.
    lap.MaximumSpeed = RoundToDecimals(maximum, 1);
    lap.Fuel = RoundToDecimals(consumption, 2);
  });
}

void TSecteurValue::ReadAndDisplay(TGame& AGame) {
  // An inactive value is neither read nor changed.
  if (FActive) {
    SetValue(Read(AGame));
  }
}

void TSecteurValue::WriteAndDisplayClient(TGame&, std::int16_t AValue) {
  // A client applies the server's sector through the same change test, so its crossings also
  // settle laps.
  SetValue(AValue);
}

// --- TNombreTourValue

void TNombreTourValue::SetValue(std::int16_t Value) {
  if (Value == FValue) {
    return;
  }
  FValue = Value;
  // A count that stays at 0 clears only once, on the change to 0.
  if (Value == 0) {
    ClearLapGridAndFuelAverage(*FGame);
  }
}

void TNombreTourValue::Display() {
  if (FEtiquette != nullptr) {
    FEtiquette->SetText(WholeNumberText(FValue));
  }
}

bool TNombreTourValue::TakeFirstCount(TGame& AGame) {
  // Runs once per attachment: Affectation sets FCountPending, and an inactive value leaves it
  // pending.
  if (!FCountPending || !FActive) {
    return false;
  }
  FCountPending = false;
  // Set directly rather than through SetValue, so a count of 0 found at attachment does not clear
  // the grid.
  FValue = Read(AGame);
  Display();
  return true;
}

void TNombreTourValue::ReadAndDisplay(TGame& AGame) {
  if (FActive) {
    SetValue(Read(AGame));
    Display();
  }
}

bool TNombreTourValue::TakeFirstClientCount(std::int16_t AValue) {
  // FClientCountPending starts true, and ExpectFirstClientCount sets it again for each new
  // connection.
  if (!FClientCountPending) {
    return false;
  }
  FClientCountPending = false;
  // Like TakeFirstCount, this bypasses SetValue, so the first count never clears the grid.
  FValue = AValue;
  Display();
  return true;
}

void TNombreTourValue::WriteAndDisplayClient(TGame&, std::int16_t AValue) {
  SetValue(AValue);
  Display();
}

// --- TTemps

void TTemps::Affectation(std::uint32_t ABaseAddress, std::uint32_t ADeltaDernierTourSecteur1,
                         std::uint32_t ADeltaDernierTourSecteur2, std::uint32_t ADeltaMeilleurTourFinal,
                         std::uint32_t ADeltaMeilleurTourSecteur1, std::uint32_t ADeltaMeilleurTourSecteur2,
                         bool AActive) {
  FBaseAddress = ABaseAddress;
  FDeltaAddressDernierTourSecteur1 = ADeltaDernierTourSecteur1;
  FDeltaAddressDernierTourSecteur2 = ADeltaDernierTourSecteur2;
  FDeltaAddressMeilleurTourFinal = ADeltaMeilleurTourFinal;
  FDeltaAddressMeilleurTourSecteur1 = ADeltaMeilleurTourSecteur1;
  FDeltaAddressMeilleurTourSecteur2 = ADeltaMeilleurTourSecteur2;
  FActive = AActive;
  // All times go back to 0, meaning no time, so the next reads are all changes and the best splits
  // take whatever comes first.
  FDernierTour = FDernierTourSecteur1 = FDernierTourSecteur2 = 0.0F;
  FMeilleurTour = FMeilleurTourSecteur1 = FMeilleurTourSecteur2 = 0.0F;
  FMeilleurSecteur1 = FMeilleurSecteur2 = FMeilleurSecteur3 = 0.0F;
}

void TTemps::ReadValue() {
  if (!FActive) {
    return;
  }
  TGame& game = *FGame;
  // Bests come first so the highlights are current before the last-lap times are written.
  // Intermediate 1 precedes intermediate 2 and the lap, because each later split subtracts the
  // earlier intermediate.
  SetMeilleurTour(game.ReadSingleValue(FAddress + FDeltaAddressMeilleurTourFinal));
  SetMeilleurTourSecteur1(game.ReadSingleValue(FAddress + FDeltaAddressMeilleurTourSecteur1));
  SetMeilleurTourSecteur2(game.ReadSingleValue(FAddress + FDeltaAddressMeilleurTourSecteur2));
  SetDernierTourSecteur1(game.ReadSingleValue(FAddress + FDeltaAddressDernierTourSecteur1));
  SetDernierTourSecteur2(game.ReadSingleValue(FAddress + FDeltaAddressDernierTourSecteur2));
  SetDernierTour(game.ReadSingleValue(FAddress));
}

void TTemps::WriteAndDisplayClient(float AMeilleurTour, float AMeilleurTourSecteur1,
                                   float AMeilleurTourSecteur2, float ADernierTour,
                                   float ADernierTourSecteur1, float ADernierTourSecteur2) {
  // Same order as ReadValue, for the same reasons.
  SetMeilleurTour(AMeilleurTour);
  SetMeilleurTourSecteur1(AMeilleurTourSecteur1);
  SetMeilleurTourSecteur2(AMeilleurTourSecteur2);
  SetDernierTourSecteur1(ADernierTourSecteur1);
  SetDernierTourSecteur2(ADernierTourSecteur2);
  SetDernierTour(ADernierTour);
}

void TTemps::BestChanged() {
  // A server reads its times on its connection thread, and its grid stays as it was anyway.
  if (WritesRows()) {
    FData->NotifyHighlightsChanged();
  }
}

void TTemps::SetMeilleurTour(float AValue) {
  if (AValue == FMeilleurTour) {
    return;
  }
  FMeilleurTour = AValue;
  // Each change of the best lap also goes to the footer.
  FGame->FFooterInformation.AddInformationMeilleurTourFinal(AValue);
  // A best lap of -1 clears the sector 3 best split too; TakeBestSplit takes -1 as smaller than
  // any time.
  if (AValue == -1.0F) {
    SetMeilleurSecteur3(-1.0F);
  }
  BestChanged();
}

void TTemps::SetMeilleurTourSecteur1(float AValue) {
  if (AValue == FMeilleurTourSecteur1) {
    return;
  }
  FMeilleurTourSecteur1 = AValue;
  FGame->FFooterInformation.AddInformationMeilleurTourSecteur1(AValue);
  if (AValue == -1.0F) {
    SetMeilleurSecteur1(-1.0F);
  }
  BestChanged();
}

void TTemps::SetMeilleurTourSecteur2(float AValue) {
  if (AValue == FMeilleurTourSecteur2) {
    return;
  }
  FMeilleurTourSecteur2 = AValue;
  FGame->FFooterInformation.AddInformationMeilleurTourSecteur2(AValue);
  if (AValue == -1.0F) {
    SetMeilleurSecteur2(-1.0F);
  }
  BestChanged();
}

void TTemps::SetMeilleurSecteur1(float AValue) {
  // Reports a change only when TakeBestSplit kept the split.
  if (TakeBestSplit(FMeilleurSecteur1, AValue)) {
    BestChanged();
  }
}

void TTemps::SetMeilleurSecteur2(float AValue) {
  if (TakeBestSplit(FMeilleurSecteur2, AValue)) {
    BestChanged();
  }
}

void TTemps::SetMeilleurSecteur3(float AValue) {
  if (TakeBestSplit(FMeilleurSecteur3, AValue)) {
    BestChanged();
  }
}

void TTemps::SetDernierTourSecteur1(float AValue) {
  if (AValue == FDernierTourSecteur1) {
    return;
  }
  FDernierTourSecteur1 = AValue;
  // Intermediate 1 is itself the sector 1 split.
  SetMeilleurSecteur1(AValue);
  // Rows are written only outside the pits, though the best split is kept either way.
  if (FGame->FInPIT.FValue == 0) {
    WriteDernierTourSecteur1();
  }
}

void TTemps::SetDernierTourSecteur2(float AValue) {
  if (AValue == FDernierTourSecteur2) {
    return;
  }
  FDernierTourSecteur2 = AValue;
  // Sector 2's split is intermediate 2 minus intermediate 1: 55.3 - 21.1 = 34.2 s.
  SetMeilleurSecteur2(AValue - FDernierTourSecteur1);
  if (FGame->FInPIT.FValue == 0) {
    WriteDernierTourSecteur2();
  }
}

void TTemps::SetDernierTour(float AValue) {
  if (AValue == FDernierTour) {
    return;
  }
  FDernierTour = AValue;
  // Sector 3's split is the lap minus intermediate 2: 83.4 - 55.3 = 28.1 s.
  SetMeilleurSecteur3(AValue - FDernierTourSecteur2);
  // The lap's cells are written only while the sector index is 0.
  if (FGame->FSecteur.Value() == 0) {
    WriteDernierTour();
  }
}

bool TTemps::WritesRows() const {
  // A server keeps its times but writes no rows, and nothing is written without a table.
  return FData != nullptr && FGame->FNetwork.NetworkType() != TNetworkType::ntServer;
}

std::optional<std::size_t> TTemps::LapRow() {
  if (!WritesRows()) {
    return std::nullopt;
  }
  return FData->FindOrAppend(FGame->FNombreTour.Value() + 1);
}

void TTemps::ShowLastRow() {
  // LapRow has just ensured that a row exists, so size() - 1 does not wrap.
  FData->SetCurrentRow(FData->Rows().size() - 1);
}

void TTemps::WriteDernierTourSecteur1() {
  const auto row = LapRow();
  if (!row) {
    return;
  }
  // The same text goes to both fields, since intermediate 1 and the sector 1 split are one time.
  const std::string text = FormatValue(FDernierTourSecteur1);
  FData->EditRow(*row, [&](TLapRow& lap) {
    lap.Sector1 = text;
    lap.BestSector1 = text;
  });
  ShowLastRow();
}

void TTemps::WriteDernierTourSecteur2() {
  const auto row = LapRow();
  if (!row) {
    return;
  }
  const float split = FDernierTourSecteur2 - FDernierTourSecteur1;
  FData->EditRow(*row, [&](TLapRow& lap) {
    lap.Sector2 = FormatValue(FDernierTourSecteur2);
    lap.BestSector2 = FormatValue(split);
  });
  ShowLastRow();
}

void TTemps::WriteDernierTour() {
  const auto row = LapRow();
  if (!row) {
    return;
  }
  const float split = FDernierTour - FDernierTourSecteur2;
  // No lap time (0, or -1 from a simulator that has none yet) gives no speed rather than a negative one.
  std::optional<double> average = 0.0;
  if (FDernierTour > 0.0F) {
    const double length_m = FGame->FLongueurCircuit.FValue;
    // Example: 5000 m in 100 s is 50 m/s, which ConvertSpeed turns into the chosen unit before
    // rounding to one decimal.
    average = Rounded(FGame->ConvertSpeed(length_m / FDernierTour), 1);
  }
  FData->EditRow(*row, [&](TLapRow& lap) {
    lap.Final = FormatValue(FDernierTour);
    lap.BestSector3 = FormatValue(split);
    lap.AverageSpeed = average;
  });
  ShowLastRow();
}

void TTemps::SetSecteurTime(bool ASecteurTime) {
  if (ASecteurTime == FSecteurTime) {
    return;
  }
  FSecteurTime = ASecteurTime;
  if (FData != nullptr) {
    // Without a grid widget no width is passed, so only the columns' visibility changes.
    FData->SetColumnLayout(ASecteurTime,
                           FGrid != nullptr ? std::optional<int>(FGrid->ClientWidth()) : std::nullopt);
  }
}

std::optional<Rgb> TTemps::CellColor(TLapField field, const std::string& text) const {
  float best = 0.0F;
  // Intermediates are compared with the best lap's intermediates and splits with the best splits.
  // Lap, speeds and fuel never get a highlight.
  switch (field) {
    case TLapField::Sector1:
      best = FMeilleurTourSecteur1;
      break;
    case TLapField::Sector2:
      best = FMeilleurTourSecteur2;
      break;
    case TLapField::Final:
      best = FMeilleurTour;
      break;
    case TLapField::BestSector1:
      best = FMeilleurSecteur1;
      break;
    case TLapField::BestSector2:
      best = FMeilleurSecteur2;
      break;
    case TLapField::BestSector3:
      best = FMeilleurSecteur3;
      break;
    default:
      return std::nullopt;
  }
  // Without a best time there is nothing to mark, not even the cells that show no time either.
  if (best != 0.0F && best != -1.0F && text == FormatValue(best)) {
    return kBestTimeColor;
  }
  return std::nullopt;
}

}  // namespace velmora
