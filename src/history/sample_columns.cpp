/*
 * Maps the history file's sample columns onto TGameData fields and converts values in both
 * directions. Each SampleColumn pairs a column name and unit with a record field, found by name in
 * kGameDataFields at compile time, and a scale. SampleValue reads the field's bytes at its offset
 * according to the field's kind and multiplies by the scale. SetSampleValue divides by the scale
 * and writes the value back: integers are rounded and clamped to their type's range, and singles
 * that are out of range become infinite. Every read and write goes through memcpy at a byte
 * offset, so fields are reached without typed pointers into the record.
 */
#include "history/sample_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velmora::history {
namespace {

// Scale of the four pressure columns: SampleValue multiplies the field by it, so a field value of
// 180 is stored as 180000 Pa, and SetSampleValue divides it back to 180.
constexpr double kPascalPerKilopascal = 1000.0;

// Resolved while compiling: a misspelt field name does not build.
consteval TGameDataField Field(std::string_view name) {
  // A linear search over kGameDataFields; the first entry with the name wins, so a name listed
  // twice would resolve to its first entry.
  for (const TGameDataField& field : kGameDataFields) {
    if (field.name == name) {
      return field;
    }
  }
  throw std::logic_error("no such record field");
}

// SampleColumns returns the columns in this order. Entries written without a fourth argument take
// SampleColumn's default scale.
constexpr std::array kColumns{
    SampleColumn{"fl_tread_outer_k", "K", Field("PneuAvantGaucheTempExterieure")},
    SampleColumn{"fl_tread_middle_k", "K", Field("PneuAvantGaucheTempMilieu")},
    SampleColumn{"fl_tread_inner_k", "K", Field("PneuAvantGaucheTempInterieure")},
    SampleColumn{"fr_tread_outer_k", "K", Field("PneuAvantDroitTempExterieure")},
    SampleColumn{"fr_tread_middle_k", "K", Field("PneuAvantDroitTempMilieu")},
    SampleColumn{"fr_tread_inner_k", "K", Field("PneuAvantDroitTempInterieure")},
    SampleColumn{"rl_tread_outer_k", "K", Field("PneuArriereGaucheTempExterieure")},
    SampleColumn{"rl_tread_middle_k", "K", Field("PneuArriereGaucheTempMilieu")},
    SampleColumn{"rl_tread_inner_k", "K", Field("PneuArriereGaucheTempInterieure")},
    SampleColumn{"rr_tread_outer_k", "K", Field("PneuArriereDroitTempExterieure")},
    SampleColumn{"rr_tread_middle_k", "K", Field("PneuArriereDroitTempMilieu")},
    SampleColumn{"rr_tread_inner_k", "K", Field("PneuArriereDroitTempInterieure")},
    SampleColumn{"fl_pressure_pa", "Pa", Field("PneuAvantGauchePression"), kPascalPerKilopascal},
    SampleColumn{"fr_pressure_pa", "Pa", Field("PneuAvantDroitPression"), kPascalPerKilopascal},
    SampleColumn{"rl_pressure_pa", "Pa", Field("PneuArriereGauchePression"), kPascalPerKilopascal},
    SampleColumn{"rr_pressure_pa", "Pa", Field("PneuArriereDroitPression"), kPascalPerKilopascal},
    SampleColumn{"fl_brake_k", "K", Field("PneuAvantGaucheDisqueFrein")},
    SampleColumn{"fr_brake_k", "K", Field("PneuAvantDroitDisqueFrein")},
    SampleColumn{"rl_brake_k", "K", Field("PneuArriereGaucheDisqueFrein")},
    SampleColumn{"rr_brake_k", "K", Field("PneuArriereDroitDisqueFrein")},
    SampleColumn{"fl_wear", "fraction", Field("PneuAvantGaucheUsure")},
    SampleColumn{"fr_wear", "fraction", Field("PneuAvantDroitUsure")},
    SampleColumn{"rl_wear", "fraction", Field("PneuArriereGaucheUsure")},
    SampleColumn{"rr_wear", "fraction", Field("PneuArriereDroitUsure")},
    SampleColumn{"fl_radius_m", "m", Field("PneuAvantGaucheRayon")},
    SampleColumn{"fr_radius_m", "m", Field("PneuAvantDroitRayon")},
    SampleColumn{"rl_radius_m", "m", Field("PneuArriereGaucheRayon")},
    SampleColumn{"rr_radius_m", "m", Field("PneuArriereDroitRayon")},
    SampleColumn{"fl_wheel_rad_s", "rad/s", Field("PneuAvantGaucheVitesse")},
    SampleColumn{"fr_wheel_rad_s", "rad/s", Field("PneuAvantDroitVitesse")},
    SampleColumn{"rl_wheel_rad_s", "rad/s", Field("PneuArriereGaucheVitesse")},
    SampleColumn{"rr_wheel_rad_s", "rad/s", Field("PneuArriereDroitVitesse")},
    SampleColumn{"water_k", "K", Field("Eau")},
    SampleColumn{"oil_k", "K", Field("Huille")},
    SampleColumn{"engine_wear", "the simulator's figure", Field("UsureMoteur")},
    SampleColumn{"engine_wear_reference", "the simulator's figure", Field("UsureMoteurReference")},
    SampleColumn{"engine_rad_s", "rad/s", Field("MotorRPM")},
    SampleColumn{"fuel_l", "L", Field("Fuel")},
    SampleColumn{"speed_m_s", "m/s", Field("Vitesse")},
    SampleColumn{"gear", "-1 reverse, 0 neutral", Field("RapportVitesse")},
    SampleColumn{"throttle", "fraction", Field("Acceleration")},
    SampleColumn{"brake", "fraction", Field("Freinage")},
    SampleColumn{"clutch", "fraction", Field("Embrayage")},
    SampleColumn{"traction_control", "level 0 to 2", Field("Traction")},
    SampleColumn{"abs", "level 0 to 2", Field("ABS")},
    SampleColumn{"stability_control", "lamp", Field("Stabilite")},
    SampleColumn{"clutch_aid", "lamp", Field("EmbrayageLed")},
    SampleColumn{"pit_limiter", "lamp", Field("Limiteur")},
    SampleColumn{"headlights", "lamp", Field("Phares")},
    SampleColumn{"pit_request", "lamp", Field("PitIn")},
    SampleColumn{"in_pit_lane", "lamp", Field("InPit")},
    SampleColumn{"ignition", "lamp", Field("Contact")},
    SampleColumn{"in_cockpit", "0 or 1", Field("InCockpit")},
    SampleColumn{"lap_count", "laps", Field("NombreTour")},
    SampleColumn{"sector", "1 to 3", Field("Secteur")},
    SampleColumn{"position", "place", Field("Position")},
    SampleColumn{"lap_distance_m", "m", Field("Distance")},
    SampleColumn{"track_length_m", "m", Field("LongueurCircuit")},
    SampleColumn{"drivers", "cars", Field("NombreJoueur")},
    SampleColumn{"last_lap_s", "s", Field("TempsDernierTour")},
    SampleColumn{"last_lap_intermediate1_s", "s", Field("TempsDernierTourSecteur1")},
    SampleColumn{"last_lap_intermediate2_s", "s", Field("TempsDernierTourSecteur2")},
    SampleColumn{"best_lap_s", "s", Field("TempsMeilleurTour")},
    SampleColumn{"best_lap_intermediate1_s", "s", Field("TempsMeilleurTourSecteur1")},
    SampleColumn{"best_lap_intermediate2_s", "s", Field("TempsMeilleurTourSecteur2")},
    SampleColumn{"session_type", "the simulator's code", Field("TypeSession")},
    SampleColumn{"session_clock_s", "s", Field("TimerSession")},
    SampleColumn{"session_length_s", "s", Field("TempsSession")},
    SampleColumn{"session_green_flag_s", "s", Field("TempsSessionGreenFlag")},
    SampleColumn{"session_laps", "laps", Field("NbDeToursSession")},
    SampleColumn{"air_k", "K", Field("TemperatureAir")},
    SampleColumn{"track_k", "K", Field("TemperaturePiste")},
    SampleColumn{"rain", "fraction", Field("HumidityRainfall")},
    SampleColumn{"wetness_on_path", "fraction", Field("HumidityOnPath")},
    SampleColumn{"wetness_off_path", "fraction", Field("HumidityOffPath")},
    SampleColumn{"forecast", "fraction", Field("PrevisionMeteo")},
};

// memcpy from the byte offset avoids alignment and aliasing limits on the field. Nothing checks
// that the offset leaves sizeof(T) bytes inside the record; the field table must guarantee it.
template <typename T>
T Load(const TGameData& record, std::uint16_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const std::byte*>(&record) + offset, sizeof value);
  return value;
}

// Writes exactly sizeof(T) bytes at the offset and leaves the rest of the record untouched.
template <typename T>
void Store(TGameData& record, std::uint16_t offset, T value) {
  std::memcpy(reinterpret_cast<std::byte*>(&record) + offset, &value, sizeof value);
}

// A stored number back into an integer field: rounded, and held to the field's range so that a file
// edited by hand cannot make the conversion undefined.
template <typename T>
T Whole(double value) {
  // NaN and either infinity become 0 instead of reaching the cast.
  if (!std::isfinite(value)) {
    return T{};
  }
  // In the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4. The
  // clamp then bounds the result; for std::uint8_t, 300.4 becomes 255 and -3 becomes 0.
  const double rounded = std::nearbyint(value);
  return static_cast<T>(std::clamp(rounded, static_cast<double>(std::numeric_limits<T>::min()),
                                   static_cast<double>(std::numeric_limits<T>::max())));
}

// A stored number back into a single-precision field: one beyond its range is infinite (as the float
// arithmetic of a simulator would make it) rather than an undefined conversion.
float Single(double value) {
  // For example, 1e39 becomes +infinity and -1e39 becomes -infinity. NaN fails both tests and is
  // cast as NaN.
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (value > kLargest) {
    return std::numeric_limits<float>::infinity();
  }
  if (value < -kLargest) {
    return -std::numeric_limits<float>::infinity();
  }
  // An in-range value is cast to the nearest float, which keeps about seven significant digits.
  return static_cast<float>(value);
}

}  // namespace

// A span over the constant table, valid for the whole program; no columns are copied.
std::span<const SampleColumn> SampleColumns() {
  return kColumns;
}

// Each field kind widens to double without loss, so the only change to the value is the column's
// scale.
double SampleValue(const TGameData& record, const SampleColumn& column) {
  const TGameDataField& field = column.field;
  double raw = 0.0;
  // The switch has no default: a kind outside these five leaves raw at 0 and the value at 0.
  switch (field.kind) {
    case TGameDataField::Kind::kByte:
      raw = Load<std::uint8_t>(record, field.offset);
      break;
    case TGameDataField::Kind::kSmallInt:
      raw = Load<std::int16_t>(record, field.offset);
      break;
    case TGameDataField::Kind::kInteger:
      raw = Load<std::int32_t>(record, field.offset);
      break;
    case TGameDataField::Kind::kSingle:
      raw = Load<float>(record, field.offset);
      break;
    case TGameDataField::Kind::kDouble:
      raw = Load<double>(record, field.offset);
      break;
  }
  return raw * column.scale;
}

void SetSampleValue(TGameData& record, const SampleColumn& column, double value) {
  const TGameDataField& field = column.field;
  // Inverse of SampleValue's scaling; for example, 180000 Pa / 1000 gives 180 before the field's
  // conversion.
  const double raw = value / column.scale;
  switch (field.kind) {
    case TGameDataField::Kind::kByte:
      Store(record, field.offset, Whole<std::uint8_t>(raw));
      break;
    case TGameDataField::Kind::kSmallInt:
      Store(record, field.offset, Whole<std::int16_t>(raw));
      break;
    case TGameDataField::Kind::kInteger:
      Store(record, field.offset, Whole<std::int32_t>(raw));
      break;
    case TGameDataField::Kind::kSingle:
      Store(record, field.offset, Single(raw));
      break;
    case TGameDataField::Kind::kDouble:
      // A double field takes the value as it is, with no finiteness or range check.
      Store(record, field.offset, raw);
      break;
  }
}

}  // namespace velmora::history
