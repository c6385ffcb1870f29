/*
 * Refreshes the outside temperature, humidity and weather gauges at most once per period of each
 * value, on both the game-read path and the client path. TakeRefresh records the tick each time it
 * lets a refresh through. A call it rejects leaves the value and its gauge unchanged.
 */
#include "values/weather_values.h"

#include "game/game.h"

namespace velmora {

void TTemperatureValueSingle::Display(TGame& AGame) {
  if (FEtiquette != nullptr) {
    // The unit is set before the value, so the gauge formats the new value in the current unit.
    FEtiquette->SetMetrique(AGame.FMetrique);
    FEtiquette->SetValue(FValue);
  }
}

void TTemperatureValueSingle::ReadAndDisplay(TGame& AGame) {
  // FActive is tested first, so an inactive value never uses up its refresh period.
  if (FActive && TakeRefresh(AGame.TickCount())) {
    FValue = Read(AGame);
    Display(AGame);
  }
}

void TTemperatureValueSingle::WriteAndDisplayClient(TGame& AGame, float AValue) {
  // The client path ignores FActive. A value handed in before the period has passed is dropped,
  // not kept for later.
  if (TakeRefresh(AGame.TickCount())) {
    FValue = AValue;
    Display(AGame);
  }
}

void THumidityValueSingle::Display() {
  if (FEtiquette != nullptr) {
    FEtiquette->SetValue(FValue);
  }
}

void THumidityValueSingle::ReadAndDisplay(TGame& AGame) {
  if (FActive && TakeRefresh(AGame.TickCount())) {
    FValue = Read(AGame);
    Display();
  }
}

void THumidityValueSingle::WriteAndDisplayClient(TGame& AGame, float AValue) {
  if (TakeRefresh(AGame.TickCount())) {
    FValue = AValue;
    Display();
  }
}

void TMeteoValueSingle::Display(TGame&) {
  if (FEtiquette != nullptr) {
    FEtiquette->SetValue(FValue);
  }
}

void TMeteoValueSingle::ReadAndDisplay(TGame& AGame) {
  if (FActive && TakeRefresh(AGame.TickCount())) {
    FValue = Read(AGame);
    Display(AGame);
  }
}

void TMeteoValueSingle::WriteAndDisplayClient(TGame& AGame, float AValue) {
  if (TakeRefresh(AGame.TickCount())) {
    FValue = AValue;
    Display(AGame);
  }
}

}  // namespace velmora
