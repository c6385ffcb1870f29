/*
 * Stores a driver record's race position; a change to 0 also calls ClearLapGridAndFuelAverage on
 * the owning game.
 */
#include "race/driver_values.h"

#include "game/game.h"
#include "race/lap_values.h"

namespace velmora {

void TPositionValue::SetValue(std::int16_t Value) {
  if (Value == FValue) {
    return;
  }
  FValue = Value;
  if (Value == 0) {
    ClearLapGridAndFuelAverage(*FGame);
  }
}

}  // namespace velmora
