// velmora-cli probe: find and attach a simulator as the dashboard does, read it once, print it as JSON.
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>

#include "game/game.h"
#include "game/game_link.h"
#include "game/game_member.h"
#include "json_writer.h"
#include "not_attached.h"
#include "platform/tick_clock.h"
#include "platform/window_finder.h"
#include "race/display_players.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

// The same status laps uses when no simulator is found or its process cannot be read.
constexpr int kExitNotFound = 3;
// The pause between two attach attempts while the deadline has not passed.
constexpr auto kAttemptPause = std::chrono::milliseconds(250);

// The texts of a driver record are not part of the read cycle; the probe reads the player's own.
void ReadPlayerTexts(TGame& game) {
  // Every text is read from the player's own slot in the driver records, and each is read only
  // when the address table made it active.
  const std::uint32_t slot = game.FSlotJoueur.FValue;
  if (game.FNomPilote.FActive) {
    game.FNomPilote.FValue = game.ReadStringValue(game.FNomPilote.RecordAddress(slot, game.FRecLongueur));
  }
  if (game.FNomVoiture.FActive) {
    game.FNomVoiture.FValue = game.ReadStringValue(game.FNomVoiture.RecordAddress(slot, game.FRecLongueur));
  }
  if (game.FPosition.FActive) {
    game.FPosition.FValue = game.ReadSmallIntValue(game.FPosition.RecordAddress(slot, game.FRecLongueur));
  }
  game.FNombreJoueur.ReadAndDisplay(game);
}

// Writes one member under its name, or nothing at all. A monostate writes nothing. A plain
// uint32_t is written only when it is non-zero. TTemps and TSessionGTR each write a group of
// dotted keys. Every other member is written by the type of its FValue: as a string, as an
// integer, or as a double. An inactive member is left out, so "values" holds active members only.
void WriteValue(JsonObjectWriter& values, const std::string& name, TGame& game, Member member) {
  std::visit(
      [&](auto object) {
        using Object = std::remove_pointer_t<decltype(object)>;
        if constexpr (std::is_same_v<decltype(object), std::monostate>) {
          return;
        } else if constexpr (std::is_same_v<Object, std::uint32_t>) {
          // A zero value is left out exactly as an absent member would be.
          if (*object != 0) {
            values.Number(name, static_cast<std::int64_t>(*object));
          }
        } else if constexpr (std::is_same_v<Object, TTemps>) {
          if (object->FActive) {
            // The six times share the one FActive flag of the TTemps, so they appear all together
            // or not at all.
            values.Number(name + ".DernierTour", object->FDernierTour);
            values.Number(name + ".DernierTourSecteur1", object->FDernierTourSecteur1);
            values.Number(name + ".DernierTourSecteur2", object->FDernierTourSecteur2);
            values.Number(name + ".MeilleurTour", object->FMeilleurTour);
            values.Number(name + ".MeilleurTourSecteur1", object->FMeilleurTourSecteur1);
            values.Number(name + ".MeilleurTourSecteur2", object->FMeilleurTourSecteur2);
          }
        } else if constexpr (std::is_same_v<Object, TSessionGTR>) {
          // The whole group of five session keys is gated on FTypeSession alone.
          if (object->FTypeSession.FActive) {
            values.Number(name + ".TypeSession", static_cast<std::int64_t>(object->FTypeSession.FValue));
            values.Number(name + ".TimerSession", object->FTimerSession.FValue);
            values.Number(name + ".TempsSession", object->FTempsSesion.FValue);
            values.Number(name + ".TempsSessionGreenFlag", object->FTempsGreenFlag.FValue);
            values.Number(name + ".NbToursSession",
                          static_cast<std::int64_t>(object->FNbDeToursSession.FValue));
          }
        } else {
          if (!object->FActive) {
            return;
          }
          using Value = decltype(object->FValue);
          // The branch is chosen at compile time from FValue's type, so each member type writes
          // exactly one JSON kind.
          if constexpr (std::is_same_v<Value, std::string>) {
            values.String(name, object->FValue);
          } else if constexpr (std::is_integral_v<Value>) {
            values.Number(name, static_cast<std::int64_t>(object->FValue));
          } else {
            values.Number(name, static_cast<double>(object->FValue));
          }
          if constexpr (std::is_same_v<Object, TUsureMoteurValue>) {
            // Members of this type also carry their reference value under a separate ".Reference"
            // key.
            values.Number(name + ".Reference", object->FUsureReference);
          }
        }
      },
      MemberOf(game, member));
}

// The field in position order, found as the dashboard's driver list finds it.
void WriteStandings(JsonObjectWriter& probe, TGame& game) {
  std::vector<Standing> standings;
  // ReadStandings runs inside the callback given to WithDriverRecords; the JSON is written
  // afterwards from the copy.
  game.WithDriverRecords([&] { standings = ReadStandings(game); });
  JsonArrayWriter list = probe.Array("standings");
  for (const Standing& standing : standings) {
    JsonObjectWriter car = list.Object();
    car.Number("position", static_cast<std::int64_t>(standing.Position));
    car.Number("slot", static_cast<std::int64_t>(standing.Slot));
    car.String("name", standing.Name);
    car.String("car", standing.Car);
    car.Bool("in_pits", standing.InPits);
    // 0 and -1 stand for no lap yet.
    if (standing.BestLap > 0.0F) {
      car.Number("best_lap", static_cast<double>(standing.BestLap));
    } else {
      car.Null("best_lap");
    }
    car.Close();
  }
  list.Close();
}

// Unlike "values", an inactive weather member is written as null rather than left out, so
// "weather" always holds all six keys.
template <typename Value>
void WriteWeatherValue(JsonObjectWriter& weather, std::string_view key, TGame& game, const Value& value) {
  if (value.FActive) {
    // Read here rather than taken from FValue, so the number is the one in memory at this moment.
    weather.Number(key, static_cast<double>(value.Read(game)));
  } else {
    weather.Null(key);
  }
}

// The weather as read now, without the gauges' pace.
void WriteWeather(JsonObjectWriter& probe, TGame& game) {
  JsonObjectWriter weather = probe.Object("weather");
  WriteWeatherValue(weather, "air_c", game, game.FTemperatureAir);
  WriteWeatherValue(weather, "track_c", game, game.FTemperaturePiste);
  WriteWeatherValue(weather, "rainfall", game, game.FHumidityRainfall);
  WriteWeatherValue(weather, "wet_on_path", game, game.FHumidityOnPath);
  WriteWeatherValue(weather, "wet_off_path", game, game.FHumidityOffPath);
  WriteWeatherValue(weather, "forecast", game, game.FPrevisionMeteo);
  weather.Close();
}

// Attaches within the timeout, stops the scan thread, takes a single read on this thread, and then
// writes one JSON object to out.
int RunProbe(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  double timeout_seconds = 10.0;
  // Parsed by hand: either exactly "--timeout SECONDS" or no arguments at all.
  if (arguments.size() == 2 && arguments[0] == "--timeout") {
    char* end = nullptr;
    timeout_seconds = std::strtod(arguments[1].c_str(), &end);
    // The whole text must be a number; !(x >= 0.0) also refuses NaN, and strtod accepts forms such
    // as "1e3" as 1000.
    if (end == arguments[1].c_str() || *end != '\0' || !(timeout_seconds >= 0.0) ||
        timeout_seconds > 86400.0) {
      err << "velmora-cli probe: --timeout takes a number of seconds from 0 to 86400\n";
      return kExitUsage;
    }
  } else if (!arguments.empty()) {
    err << "velmora-cli probe: usage: velmora-cli probe [--timeout SECONDS]\n";
    return kExitUsage;
  }

  auto finder = platform::CreateWindowFinder();
  if (finder == nullptr) {
    err << "velmora-cli probe: cannot reach the X display to look for a simulator window\n"
        << "no simulator found\n";
    return kExitNotFound;
  }
  platform::SystemTickClock clock;
  TGame game(nullptr, clock);
  QueuedHandOver hand_over;
  FlagDetectionTimer timer(true);
  TGameLink link(game, *finder, hand_over, timer);

  // With a timeout of 0 one attempt is still made, because the first attempt comes before any
  // deadline check.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  for (;;) {
    link.TimerProgramTimer();
    // The detection timer is switched off once a simulator is attached, which ends the search.
    if (!timer.Enabled()) {
      break;
    }
    // Gives up when the next pause would run past the deadline, so no attempt is ever made after
    // it.
    if (std::chrono::steady_clock::now() + kAttemptPause > deadline) {
      ReportNotAttached(link, err);
      return kExitNotFound;
    }
    std::this_thread::sleep_for(kAttemptPause);
  }
  // One snapshot is read here, on this thread; the scan thread the attach started has nothing to add.
  link.StopScanThread();
  // The order follows the help text's "when the driver gets into the car": the cockpit value
  // first, then its entry steps, then the full read and the player's texts.
  if (game.FInCokpit.FActive) {
    game.FInCokpit.FValue = game.FInCokpit.Read(game);
  }
  // The entry steps run even when the cockpit member is inactive.
  game.FInCokpit.RunEntrySteps();
  game.ReadAndDisplay();
  ReadPlayerTexts(game);

  // Indent 0 makes this the top-level object, with its members two spaces in.
  JsonObjectWriter probe(out, 0);
  probe.String("title", link.ProgramNameWindows());
  probe.String("class", link.ProgrammeWindowsType());
  probe.Number("pid", static_cast<std::int64_t>(link.ProgramProcessId));
  probe.String("exe", link.ProgramExeName);
  // Both "exe" and "executable" carry the same name, as the help text promises.
  probe.String("executable", link.ProgramExeName);
  probe.String("runtime", platform::RuntimeName(link.ProgramRuntime));
  probe.String("version", link.ProgramVersion);
  probe.Bool("supported", link.ProgramSupported);
  // Written as an empty array when the table estimates no member.
  JsonArrayWriter estimated = probe.Array("estimated");
  for (const Member member : link.ProgramEstimated) {
    estimated.String(MemberName(member));
  }
  estimated.Close();
  JsonObjectWriter values = probe.Object("values");
  // Walks every member index, and a member whose name is empty is skipped.
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    const auto member = static_cast<Member>(i);
    const std::string_view name = MemberName(member);
    if (!name.empty()) {
      WriteValue(values, std::string(name), game, member);
    }
  }
  values.Close();
  WriteStandings(probe, game);
  WriteWeather(probe, game);
  // Each nested writer has been closed before the next top-level key, as the shared stream
  // requires.
  probe.Close();
  // The newline after the closing brace ends the output; status 1 when the stream failed anywhere
  // along the way.
  out << "\n";
  return out ? 0 : 1;
}

}  // namespace

const Subcommand kProbeCommand{
    "probe", "[--timeout SECONDS]",
    "Finds and attaches a running simulator exactly as the dashboard does (its window by title and\n"
    "class, its process, its executable's product version and the matching address table), reads\n"
    "it once as the dashboard does when the driver gets into the car, and prints one JSON object:\n"
    "\"title\", \"class\", \"pid\", \"exe\", \"version\", \"supported\", \"runtime\" (\"native\", or "
    "\"wine\"\n"
    "for a Windows simulator run through Wine or Proton, found by its title and a window class that\n"
    "names its executable), \"executable\" (the simulator's executable as this system sees it, the\n"
    "same as \"exe\"), \"estimated\" (the members whose addresses the table only estimates for this\n"
    "version, carried over from another version's layout: the first to doubt when a value looks wrong;\n"
    "empty when none or when no table accepts the version), and \"values\" with every member\n"
    "the address table made active, in the simulator's own units (kelvin, kPa, m/s, litres...);\n"
    "\"standings\", an array in position order of {\"position\", \"slot\", \"name\", \"car\",\n"
    "\"in_pits\", \"best_lap\"} (seconds, null for no lap yet); and \"weather\" with \"air_c\" and\n"
    "\"track_c\" (degrees Celsius), \"rainfall\", \"wet_on_path\", \"wet_off_path\" (0 dry to 1 wet)\n"
    "and \"forecast\" (0 clear to 1 rain), null where the table gives no address.\n"
    "It keeps looking for up to SECONDS (default 10); when no simulator shows up it says\n"
    "\"no simulator found\" on standard error and exits with status 3. When a simulator window\n"
    "shows up but its process may not be read (another user's process, or kernel.yama.ptrace_scope),\n"
    "it says \"cannot read the memory of process PID: REASON\", with a hint where one helps, and\n"
    "also exits with status 3.",
    RunProbe};

}  // namespace velmora::cli
