#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "web/view_state.h"

namespace velmora::league {

// The team's or the league's cars as the relay's viewers see them, built from the messages of the cars'
// topics under one prefix. Each car's keys are the relay's own keys of one car, under "~NAME\u0001KEY"
// (NAME as JSON text); "league" marks the state as a league's. Publishers are not trusted: a payload is
// taken only as far as it is JSON with plain values, a car only with a name IsCarName takes, and the
// numbers of cars and keys and the bytes of the whole state are bounded.
class LeagueState final {
 public:
  static constexpr std::size_t kMaxCars = 100;
  static constexpr std::size_t kMaxKeysPerCar = 400;
  static constexpr std::size_t kMaxValueBytes = 512;
  static constexpr std::size_t kMaxPayloadBytes = 256 * 1024;
  // The relay, its viewers' server and every message to a viewer each hold the state: this bound keeps
  // all of them a few times its size. A car's state is some 20 KB with its laps, so a full league fits.
  static constexpr std::size_t kMaxStateBytes = 4 * 1024 * 1024;
  // The laps a car keeps on the page: older rows go, as on the one-car page.
  static constexpr int kLapsKept = 50;

  explicit LeagueState(std::string prefix);

  // One message of the subscription PREFIX/#; true when the state changed.
  bool Apply(std::string_view topic, std::string_view payload);

  const web::ViewState& State() const { return state_; }
  std::size_t Cars() const { return cars_.size(); }
  // The state's size as Set counts it: keys, values and what the map spends on each entry.
  std::size_t Bytes() const { return bytes_; }
  // Messages whose topic named a car by a name IsCarName refuses, since the start.
  std::size_t RefusedNames() const { return refused_names_; }

 private:
  struct Car {
    std::string key_prefix;  // "~NAME\u0001" as it stands in the state
    std::size_t keys = 0;
    std::set<int> laps;  // the laps whose rows the state holds
  };

  Car* FindOrAddCar(std::string_view name);
  bool ApplyValues(Car& car, std::string_view payload, bool whole);
  bool Set(Car& car, std::string_view key, std::string value);
  void DropOldLaps(Car& car);
  void Erase(Car& car, const std::string& key);

  const std::string prefix_;  // with its trailing '/'
  std::map<std::string, Car, std::less<>> cars_;
  web::ViewState state_;
  std::size_t bytes_ = 0;
  std::size_t refused_names_ = 0;
};

}  // namespace velmora::league
