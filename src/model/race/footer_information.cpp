/*
 * Keeps the texts and column colours of the summary row under the lap grid, and asks the attached
 * FooterTarget to redraw when they change. Each AddInformation method does nothing while no widget
 * is attached or the game runs as network server; otherwise it formats its value into its
 * FirstNodeData slot. The widget reads the row back through GetText and ColumnColor. Reading
 * column 5 also steps the laps-left blink, which is driven by the TTourRestant warning state.
 */
#include "race/footer_information.h"

#include "game/game.h"
#include "race/lap_time_text.h"
#include "values/rounding.h"

namespace velmora {

// When RoundToDecimals gives no result, the unrounded value is written instead, so the slot still
// gets a text.
std::string FooterNumberText(double value, int decimals) {
  const auto rounded = RoundToDecimals(value, decimals);
  return GeneralNumberText(rounded ? *rounded : value);
}

std::string TFooterInformation::FormatValue(float ASingle) {
  return velmora::FormatValue(ASingle);
}

void TFooterInformation::SetVirtualTree(FooterTarget* AVirtualTree) {
  if (AVirtualTree == FVirtualTree) {
    return;
  }
  FVirtualTree = AVirtualTree;
  if (FVirtualTree != nullptr) {
    // Attaching a widget resets every colour, so a laps-left column left on a warning colour shows
    // its resting colour again.
    column_colors_ = {kTimeColumns, kTimeColumns, kTimeColumns, kFuelColumns, kFuelColumns, kFuelColumns};
  }
}

bool TFooterInformation::Ignored() const {
  return FVirtualTree == nullptr || FGame->FNetwork.NetworkType() == TNetworkType::ntServer;
}

void TFooterInformation::Repaint() {
  FVirtualTree->RepaintRow();
}

void TFooterInformation::SetIfDifferent(Slot slot, const std::string& text) {
  // The texts are digits and a point, so an exact comparison is as good as a case-blind one.
  if (FirstNodeData[slot] != text) {
    FirstNodeData[slot] = text;
    Repaint();
  }
}

void TFooterInformation::AddInformationMeilleurTourFinal(float AValue) {
  if (Ignored()) {
    return;
  }
  FirstNodeData[kMeilleurTour] = FormatValue(AValue);
  Repaint();
}

void TFooterInformation::AddInformationMeilleurTourSecteur1(float AValue) {
  if (Ignored()) {
    return;
  }
  FirstNodeData[kMeilleurTourSecteur1] = FormatValue(AValue);
  Repaint();
}

void TFooterInformation::AddInformationMeilleurTourSecteur2(float AValue) {
  if (Ignored()) {
    return;
  }
  FirstNodeData[kMeilleurTourSecteur2] = FormatValue(AValue);
  Repaint();
}

void TFooterInformation::AddInformationFuel(double AFuel) {
  if (Ignored()) {
    return;
  }
  SetIfDifferent(kFuel, FooterNumberText(AFuel, 1));
}

void TFooterInformation::AddInformationMoyenneFuel(double AMoyenneFuel) {
  if (Ignored()) {
    return;
  }
  SetIfDifferent(kMoyenneFuel, FooterNumberText(AMoyenneFuel, 2));
}

void TFooterInformation::AddInformationToursRestants(double AToursRestants) {
  if (Ignored()) {
    return;
  }
  std::string text;
  TTourRestant& laps_left = FGame->FTourRestant;
  // No laps left means no estimate, so the warning goes off and the text stays empty; 2.46 laps
  // would give "2.5".
  if (AToursRestants == 0.0) {
    laps_left.SetBlinkOn(false);
  } else {
    text = FooterNumberText(AToursRestants, 1);
  }
  if (laps_left.BlinkOn()) {
    // While the warning is on the row is drawn every cycle, which is what moves the blink on.
    FirstNodeData[kToursRestants] = text;
    Repaint();
  } else {
    SetIfDifferent(kToursRestants, text);
  }
}

void TFooterInformation::BlinkStep() {
  Rgb& color = column_colors_[5];
  TTourRestant& laps_left = FGame->FTourRestant;
  if (!laps_left.BlinkOn()) {
    color = kFuelColumns;
    return;
  }
  const std::uint32_t now = FGame->TickCount();
  // Steps at most once per kBlinkStep_ms since BlinkTime, and only when GetText is asked for
  // column 5.
  if (!platform::TicksElapsed(now, laps_left.BlinkTime, kBlinkStep_ms)) {
    return;
  }
  if (color == kFuelColumns) {
    const double left = laps_left.Value();
    // From the resting colour the column turns red at one lap or less (0.8 laps) and orange above
    // it (2.4 laps), then back again on the next step.
    color = left > 0.0 && left <= 1.0 ? kWarningRed : kWarningOrange;
  } else {
    color = kFuelColumns;
  }
  laps_left.BlinkTime = now;
}

// Columns run intermediate 1, intermediate 2, best lap, fuel, average fuel, laps left; the two
// temperature slots are never returned here.
std::string TFooterInformation::GetText(std::size_t column) {
  switch (column) {
    case 0:
      return FirstNodeData[kMeilleurTourSecteur1];
    case 1:
      return FirstNodeData[kMeilleurTourSecteur2];
    case 2:
      return FirstNodeData[kMeilleurTour];
    case 3:
      return FirstNodeData[kFuel];
    case 4:
      return FirstNodeData[kMoyenneFuel];
    case 5:
      BlinkStep();
      return FirstNodeData[kToursRestants];
    default:
      return {};
  }
}

}  // namespace velmora
