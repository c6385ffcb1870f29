#include "web/chart_history.h"

#include <string>

#include "text/number_text.h"

namespace velmora::web {
namespace {

using text::JsonFixed;

double MeanTread(double outer, double middle, double inner) {
  return (outer + middle + inner) / 3.0;
}

}  // namespace

void ChartHistory::Add(double time_s, const TGameData& record, ViewState& state) {
  if (next_s_ && time_s < last_s_) {
    // Another time line (a recording read again from its start): the old points mean nothing on it.
    for (std::size_t slot = 0; slot < kSlots && slot < points_; ++slot) {
      state["h" + std::to_string(slot)] = "null";
    }
    next_s_.reset();
    points_ = 0;
  }
  last_s_ = time_s;
  if (next_s_ && time_s < *next_s_) {
    return;
  }
  const double tyres[4] = {
      MeanTread(record.PneuAvantGaucheTempExterieure, record.PneuAvantGaucheTempMilieu,
                record.PneuAvantGaucheTempInterieure),
      MeanTread(record.PneuAvantDroitTempExterieure, record.PneuAvantDroitTempMilieu,
                record.PneuAvantDroitTempInterieure),
      MeanTread(record.PneuArriereGaucheTempExterieure, record.PneuArriereGaucheTempMilieu,
                record.PneuArriereGaucheTempInterieure),
      MeanTread(record.PneuArriereDroitTempExterieure, record.PneuArriereDroitTempMilieu,
                record.PneuArriereDroitTempInterieure),
  };
  std::string point = "[" + JsonFixed(time_s, 1);
  for (const double tyre : tyres) {
    point += "," + JsonFixed(tyre, 1);
  }
  point += "," + JsonFixed(record.Eau, 1) + "," + JsonFixed(record.Huille, 1) + "]";
  state["h" + std::to_string(points_ % kSlots)] = std::move(point);
  ++points_;
  // On a fixed beat, so that late polls do not stretch the period.
  next_s_ = next_s_ ? *next_s_ + period_s_ : time_s + period_s_;
  if (*next_s_ <= time_s) {
    next_s_ = time_s + period_s_;
  }
}

}  // namespace velmora::web
