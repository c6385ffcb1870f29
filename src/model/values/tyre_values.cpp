/*
 * Reads each wheel's values from the game model, or takes them from the client, and paints their
 * panels. Tread and brake temperatures and the pressure colour a panel by comparing the stored
 * kelvin or kPa value against a band, and only their text is converted to the user's unit. Wear
 * moves a gauge. The wheel speed, multiplied by the radius read just before it in
 * TPneu::ReadAndDisplay, is compared with the car speed to mark a spinning or locked wheel.
 */
#include "values/tyre_values.h"

#include <cmath>

#include "game/game.h"
#include "values/rounding.h"
#include "values/units.h"

namespace velmora {
namespace {

// Band limits in kelvin and kPa: the tread band 353.15 to 373.15 K is 80 to 100 °C.
constexpr double kTreadLow = 353.15;
constexpr double kTreadHigh = 373.15;
constexpr double kBrakeLow = 573.15;
constexpr double kBrakeHigh = 873.15;
constexpr double kPressureLow = 180.0;
constexpr double kPressureHigh = 220.0;
constexpr double kFlatPressure = 30.0;
constexpr double kPsiPerKpa = 0.14503773773017;

constexpr Rgb kWheelNormal{0, 0, 0};
constexpr Rgb kWheelSpins{255, 128, 64};
constexpr Rgb kWheelLocks{255, 0, 0};
constexpr float kSpinFactor = 1.2F;
constexpr float kLockFactor = 0.8F;
constexpr float kCarStopped = 0.01F;

}  // namespace

// --- TTemperaturePneuValue: rounded, halves to even

void TTemperaturePneuValue::Display(bool AMetrique) {
  if (FPanel == nullptr) {
    return;
  }
  FPanel->SetColor(BandColor(FValue, kTreadLow, kTreadHigh));
  // Rounds halves to even, while brake discs truncate, so 373.15 K in metric (99.99999999999997)
  // reads 100 here but 99 on a disc. A value out of int64 range reads "0".
  FPanel->SetText(WholeNumberText(RoundHalfEven(KelvinToDisplayDegrees(FValue, AMetrique)).value_or(0)));
}

void TTemperaturePneuValue::ReadAndDisplay(TGame& AGame) {
  if (FActive) {
    FValue = Read(AGame);
    Display(AGame.FMetrique);
  }
}

void TTemperaturePneuValue::WriteAndDisplayClient(TGame& AGame, double AValue) {
  FValue = AValue;
  Display(AGame.FMetrique);
}

// --- TDisqueFreinValue: truncated toward zero

void TDisqueFreinValue::Display(bool AMetrique) {
  if (FPanel == nullptr) {
    return;
  }
  FPanel->SetColor(BandColor(FValue, kBrakeLow, kBrakeHigh));
  FPanel->SetText(WholeNumberText(TruncateTowardZero(KelvinToDisplayDegrees(FValue, AMetrique)).value_or(0)));
}

void TDisqueFreinValue::ReadAndDisplay(TGame& AGame) {
  if (FActive) {
    FValue = Read(AGame);
    Display(AGame.FMetrique);
  }
}

void TDisqueFreinValue::WriteAndDisplayClient(TGame& AGame, double AValue) {
  FValue = AValue;
  Display(AGame.FMetrique);
}

// --- TPressionPneuValue

void TPressionPneuValue::Display(bool AMetrique) {
  if (FPanel == nullptr) {
    return;
  }
  // Any pressure from 0 up to 30 kPa counts as flat and shows "XXX" in the over-band colour. A
  // negative value takes the normal path.
  if (FValue >= 0.0 && FValue <= kFlatPressure) {
    FPanel->SetColor(kBandAbove);
    FPanel->SetText("XXX");
    return;
  }
  FPanel->SetColor(BandColor(FValue, kPressureLow, kPressureHigh));
  // Imperial shows psi: 200 kPa times 0.14503773773017 is 29.0075, which is shown as 29.
  const double shown = AMetrique ? FValue : FValue * kPsiPerKpa;
  FPanel->SetText(WholeNumberText(RoundHalfEven(shown).value_or(0)));
}

void TPressionPneuValue::ReadAndDisplay(TGame& AGame) {
  if (FActive) {
    FValue = Read(AGame);
    Display(AGame.FMetrique);
  }
}

void TPressionPneuValue::WriteAndDisplayClient(TGame& AGame, double AValue) {
  FValue = AValue;
  Display(AGame.FMetrique);
}

// --- TUsurePneuValue

void TUsurePneuValue::Display() {
  if (FGauge == nullptr) {
    return;
  }
  // Maps wear 0.8..1.0 onto gauge positions 0..100: 0.9 gives 450 - 400 = 50. Anything at or below
  // 0.8 stays at 0.
  const std::int64_t position = FValue <= 0.8 ? 0 : RoundHalfEven(FValue * 500.0 - 400.0).value_or(0);
  FGauge->SetPosition(ClampToInt(position));
}

void TUsurePneuValue::ReadAndDisplay(TGame& AGame) {
  if (FActive) {
    FValue = Read(AGame);
    Display();
  }
}

void TUsurePneuValue::WriteAndDisplayClient(TGame&, double AValue) {
  FValue = AValue;
  Display();
}

// --- TVitessePneuValue

void TVitessePneuValue::Display(TGame& AGame, TPneu& APneu) {
  if (FPanel == nullptr) {
    return;
  }
  const float car_speed = AGame.FVitesse.FValue;
  // At or below 0.01 m/s no ratio is meaningful, so the wheel is shown as normal and no debug
  // speed is written.
  if (car_speed <= kCarStopped) {
    FPanel->SetColor(kWheelNormal);
    return;
  }
  // Surface speed is the radius times the rotation speed. fabs drops the sign, so a wheel turning
  // backwards is compared by magnitude. Example: 0.3 m at 100 rad/s is 30 m/s, and with the car at
  // 20 m/s that exceeds the 24 m/s limit, so the wheel spins.
  const auto surface_speed = static_cast<float>(std::fabs(APneu.FRayon.FValue * FValue));
  if (AGame.FDebugWheelSpeed != nullptr) {
    AGame.FDebugWheelSpeed->SetText(GeneralNumberText(surface_speed));
  }
  // The limits are the exact products of the single-precision speed and factors, which a double holds;
  // a product rounded to single precision can land on the surface speed itself and hide a locked wheel.
  const double car = car_speed;
  if (surface_speed > car * double{kSpinFactor}) {
    FPanel->SetColor(kWheelSpins);
  } else if (surface_speed < car * double{kLockFactor}) {
    FPanel->SetColor(kWheelLocks);
  } else {
    FPanel->SetColor(kWheelNormal);
  }
}

void TVitessePneuValue::ReadAndDisplay(TGame& AGame, TPneu& APneu) {
  if (FActive) {
    FValue = Read(AGame);
    Display(AGame, APneu);
  }
}

void TVitessePneuValue::WriteAndDisplayClient(TGame& AGame, TPneu& APneu, double AValue) {
  FValue = AValue;
  Display(AGame, APneu);
}

// --- TRayonPneuValue

void TRayonPneuValue::ReadAndDisplay(TGame& AGame) {
  if (FActive) {
    // Only stored, since the radius has no panel of its own.
    FValue = Read(AGame);
  }
}

void TRayonPneuValue::WriteAndDisplayClient(TGame&, double AValue) {
  FValue = AValue;
}

// --- TPneu

void TPneu::ReadAndDisplay(TGame& AGame) {
  FTempExterieure.ReadAndDisplay(AGame);
  FTempMilieu.ReadAndDisplay(AGame);
  FTempInterieure.ReadAndDisplay(AGame);
  FPression.ReadAndDisplay(AGame);
  FDisqueFrein.ReadAndDisplay(AGame);
  FUsure.ReadAndDisplay(AGame);
  FRayon.ReadAndDisplay(AGame);
  FVitesse.ReadAndDisplay(AGame, *this);
}

}  // namespace velmora
