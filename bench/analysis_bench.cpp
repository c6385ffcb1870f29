// What lap analysis costs: one live delta update per read cycle, and velmora-cli compare's work (open
// the file, follow and judge two laps from their samples, lay them over each other) on a file that holds
// 24 hours of racing, which the benchmark writes first.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "analysis/lap_comparison.h"
#include "analysis/live_delta.h"
#include "history/history_store.h"
#include "history/recorded_laps.h"
#include "history/recorder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr double kTrack_m = 4112.0;

// Metres a second at a place on the lap: three corners, straights between; a little slower or faster
// lap by lap.
double Speed(double position_m, int lap) {
  const double pace = 1.0 + 0.01 * std::sin(lap * 1.7);
  return pace * (45.0 + 15.0 * std::cos(2.0 * std::numbers::pi * 3.0 * position_m / kTrack_m));
}

// A car driven in 10 ms steps, read every `every` steps: the read cycles and the lap times.
struct Drive {
  std::vector<analysis::CarCycle> cycles;
  std::vector<double> lap_times_s;
};

Drive DriveLaps(int laps, int every) {
  Drive drive;
  double now_s = 0.0;
  double position_m = 0.0;
  double lap_start_s = 0.0;
  int completed = 0;
  double last_lap_s = 0.0;
  for (long step = 0; completed < laps; ++step) {
    const double speed = Speed(position_m, completed);
    if (step % every == 0) {
      analysis::CarCycle cycle;
      cycle.clock_s = now_s;
      cycle.lap_count = completed;
      cycle.distance_m = completed * kTrack_m + position_m;
      cycle.track_length_m = kTrack_m;
      cycle.speed_m_s = speed;
      cycle.last_lap_s = last_lap_s;
      drive.cycles.push_back(cycle);
    }
    position_m += speed * 0.01;
    if (position_m >= kTrack_m) {
      position_m -= kTrack_m;
      const double crossed_s = now_s + 0.01 - position_m / speed;
      last_lap_s = crossed_s - lap_start_s;
      drive.lap_times_s.push_back(last_lap_s);
      lap_start_s = crossed_s;
      ++completed;
    }
    now_s += 0.01;
  }
  return drive;
}

// One update per read cycle of a dashboard reading every 50 ms, laps ends included.
void BM_DeltaUpdatePerReadCycle(benchmark::State& state) {
  const Drive drive = DriveLaps(40, 5);
  analysis::LiveDelta delta;
  std::size_t i = 0;
  for (; drive.cycles[i].lap_count < 3; ++i) {
    delta.Update(drive.cycles[i]);  // a reference to measure against
  }
  const std::size_t first = i;
  for (auto _ : state) {
    // Forty laps, then the same again: the follower sees a restart there and waits for the next line.
    const analysis::DeltaReading& reading = delta.Update(drive.cycles[i]);
    benchmark::DoNotOptimize(reading.delta_s);
    if (++i == drive.cycles.size()) {
      i = first;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

std::filesystem::path TemporaryFile(const std::string& name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("velmora_analysis_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

// 24 one-hour sessions of a car sampled ten times a second, its laps and their times as the recorder
// writes them.
class DayOfRacing {
 public:
  DayOfRacing() : file_(TemporaryFile("day.sqlite")) {
    std::filesystem::remove(file_);
    history::HistoryStore store(file_, history::HistoryStore::Access::kWrite);
    const Drive hour = DriveLaps(39, 10);  // 10 Hz: one cycle a sample
    for (int session = 0; session < 24; ++session) {
      history::Recorder recorder(store, 100ms);
      recorder.Attach({"simulator", "Race 07", "1, 2, 1, 9"});
      const auto start = history::Recorder::Clock::now();
      int laps = 0;
      for (const analysis::CarCycle& cycle : hour.cycles) {
        TGameData car{};
        car.InCockpit = 1;
        car.TypeSession = 6;
        car.LongueurCircuit = static_cast<float>(kTrack_m);
        car.NombreTour = static_cast<std::int16_t>(cycle.lap_count);
        car.Distance = static_cast<float>(cycle.distance_m);
        car.Vitesse = static_cast<float>(cycle.speed_m_s);
        car.TimerSession = static_cast<float>(cycle.clock_s);
        car.TempsDernierTour = static_cast<float>(cycle.last_lap_s);
        car.Fuel = 80.0 - cycle.clock_s * 0.02;
        const auto at = start + std::chrono::duration_cast<history::Recorder::Clock::duration>(
                                    std::chrono::duration<double>(cycle.clock_s));
        std::vector<history::LapRecord> completed;
        if (cycle.lap_count > laps) {
          history::LapRecord lap;
          lap.lap = cycle.lap_count;
          lap.lap_time_s = hour.lap_times_s[static_cast<std::size_t>(cycle.lap_count - 1)];
          completed.push_back(lap);
          laps = cycle.lap_count;
        }
        recorder.Cycle(at, car, completed, {});
      }
      recorder.Flush();
    }
  }
  ~DayOfRacing() { std::filesystem::remove_all(file_.parent_path()); }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

const DayOfRacing& Day() {
  static const DayOfRacing day;
  return day;
}

// As velmora-cli compare does it: open the file, load both laps (B the file's best), compare.
void BM_CompareOn24HourFile(benchmark::State& state) {
  const auto& day = Day();
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(day.File())) / 1e6;
  double delta_s = 0.0;
  for (auto _ : state) {
    history::HistoryStore store(day.File(), history::HistoryStore::Access::kRead);
    auto a = history::LoadRecordedLap(store, 13, 20);
    const auto b = history::BestRecordedLap(store, "Race 07", kTrack_m);
    if (!std::holds_alternative<history::RecordedLap>(a) || !b) {
      state.SkipWithError("the laps of the generated file do not serve");
      break;
    }
    const auto& lap_a = std::get<history::RecordedLap>(a);
    const auto comparison = analysis::CompareLaps(
        lap_a.trace, b->trace,
        analysis::SectorEnds(lap_a.trace, lap_a.intermediate1_s, lap_a.intermediate2_s));
    delta_s = comparison ? comparison->delta_s : 0.0;
    benchmark::DoNotOptimize(delta_s);
  }
  state.counters["delta_s"] = delta_s;
}

BENCHMARK(BM_DeltaUpdatePerReadCycle);
BENCHMARK(BM_CompareOn24HourFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
