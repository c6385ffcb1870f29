/*
 * Turns velmora-sim's command-line words into SimOptions with CLI11, or into a HelpRequested
 * marker or the message to print, and builds the --help text. Text options keep the last value
 * given; numeric options are checked in callbacks that throw Refused, which ParseOptions catches
 * after the parse. Help comes before every problem and unknown words before refused values; only
 * then is the memory layout chosen: the table accepted for the title and version, else the one for
 * --layout. HelpText takes its lists and figures from the address table rules and the session
 * model's constants.
 */
#include "options.h"

#include <charconv>
#include <cmath>

#include <CLI/CLI.hpp>

#include "session_model.h"
#include "track.h"

namespace velmora::sim {

namespace {

// Largest --time-scale accepted, in session seconds per wall-clock second.
constexpr double kMaxTimeScale = 1000.0;

// What a value's check said, carried out of CLI11's parse.
struct Refused {
  std::string what;
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Each supported version quoted and joined with ", ", in the order AddressTableRules gives; used
// both in the unknown-layout message and in the help text.
std::string SupportedVersions() {
  std::string list;
  for (const AddressTableRule& rule : AddressTableRules()) {
    list += list.empty() ? "" : ", ";
    list += "\"" + std::string(rule.version) + "\"";
  }
  return list;
}

template <typename T>
bool ReadNumber(const std::string& text, T& value) {
  // Neither a leading '+' nor trailing characters are accepted; an empty text or a value out of
  // T's range is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string Whole(double value) {
  // Drops any fraction, so 1234.5 becomes "1234".
  return std::to_string(static_cast<long long>(value));
}

std::string SessionText() {
  // Built from the SessionModel and Track constants, so the help text follows any change to them.
  return "a race of " + std::to_string(SessionModel::kRaceLaps) + " laps on a " + Whole(Track::kLength_m) +
         " m track with three equal sectors. The player sits in the\n"
         "garage (FInCokpit 0) until " +
         Whole(SessionModel::kGetIn_s) +
         " session seconds, when the green flag falls and the field leaves the grid;\n"
         "ignition at " +
         Whole(SessionModel::kIgnition_s) + ", engine at " + Whole(SessionModel::kEngineStart_s) +
         ", out of the pit box at " + Whole(SessionModel::kLeaveBox_s) +
         " along the pit lane (FInPIT and FLimiteur 1);\n"
         "a pit stop with refuelling and new tyres when the fuel runs low (FPitIn 1 on the lap before). The\n"
         "player's slot is the seed modulo the number of drivers (0 in a layout without records). Showers "
         "come\n"
         "and go within the first half hour.";
}

}  // namespace

std::variant<SimOptions, HelpRequested, std::string> ParseOptions(const std::vector<std::string>& arguments) {
  SimOptions options;
  CLI::App app;
  // Called without arguments this removes CLI11's own help flag, so -h and --help become an
  // ordinary flag read after the parse.
  app.set_help_flag();
  // Unknown words are collected rather than thrown, so that the first of them can be named.
  app.allow_extras();
  // Declared first, so that its flag is set before any value is judged.
  bool help = false;
  app.add_flag("-h,--help", help);
  // Each text option may be repeated; only the last value given is kept.
  app.add_option("--title", options.title)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--class", options.window_class)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--version", options.version)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--layout", options.layout)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // A value that is not good ends the parse with what to say about it.
  const auto checked = [&app](const std::string& name, std::string needs, auto take) {
    app.add_option(name,
                   [name, needs, take](const CLI::results_t& values) {
                     for (const std::string& value : values) {
                       if (!take(value)) {
                         throw Refused{name + " needs " + needs + ", not " + Quoted(value)};
                       }
                     }
                     return true;
                   })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  // --drivers 0 is refused with "--drivers needs a whole number from 1 to ..., not "0"".
  checked("--drivers", "a whole number from 1 to " + std::to_string(SessionModel::kMaxDrivers),
          [&options](const std::string& value) {
            return ReadNumber(value, options.drivers) && options.drivers >= 1 &&
                   options.drivers <= SessionModel::kMaxDrivers;
          });
  checked("--seed", "a whole number from 0 to 18446744073709551615",
          [&options](const std::string& value) { return ReadNumber(value, options.seed); });
  checked("--time-scale", "a number above 0 and up to 1000", [&options](const std::string& value) {
    // The value must be finite, above 0 and at most kMaxTimeScale, so 0 and inf are refused.
    return ReadNumber(value, options.time_scale) && std::isfinite(options.time_scale) &&
           options.time_scale > 0.0 && options.time_scale <= kMaxTimeScale;
  });

  std::vector<std::string> words(arguments.rbegin(), arguments.rend());  // CLI11 takes them last first
  std::string problem;
  // Only the first problem thrown is kept; help and unknown words are still judged after it.
  try {
    app.parse(words);
  } catch (const Refused& refused) {
    problem = refused.what;
  } catch (const CLI::ArgumentMismatch& error) {
    // Values are taken whatever they look like: only the last word can miss its value.
    std::string last = arguments.back();
    // A last word like "--title=" loses its '=' so the message names "--title"; a last word
    // without "--" gets CLI11's own text.
    if (last.ends_with('=')) {
      last.pop_back();
    }
    problem = last.starts_with("--") ? last + " needs a value" : error.what();
  } catch (const CLI::Error& error) {
    problem = error.what();
  }
  // Help is answered even when the parse recorded a problem or met unknown words.
  if (help) {
    return HelpRequested{};
  }
  // CLI11 keeps the "--" that ends the options among the words it did not take.
  std::vector<std::string> unknown = app.remaining();
  std::erase(unknown, "--");
  // Only the first unknown word is named, and it is reported before any refused value.
  if (!unknown.empty()) {
    return "unknown argument " + Quoted(unknown.front()) + " (see --help)";
  }
  if (!problem.empty()) {
    return problem;
  }
  // The --layout text must name a supported version even when the title and version find a table
  // of their own.
  const AddressTable* layout = FindAddressTableForVersion(options.layout);
  if (layout == nullptr) {
    return "unknown layout " + Quoted(options.layout) + "; the supported versions are " + SupportedVersions();
  }
  // A table accepted for the title and version wins; otherwise the layout's table is used and
  // table_from_layout records that choice.
  options.table = FindAddressTable(options.title, options.version);
  if (options.table == nullptr) {
    options.table = layout;
    options.table_from_layout = true;
  }
  return options;
}

std::string HelpText() {
  // The supported versions and the session description are joined between raw string pieces, so
  // the text follows the rules and constants.
  return R"(Usage: velmora-sim [options]

A stand-in for a racing simulator: a real top-level window, an executable image with a product version,
and the simulator's data at the fixed memory addresses of one executable version, driven by a race
session that plays out the same way for the same seed.

Options:
  --title T        window title (default "Race 07")
  --class C        window class (default "CUBERealtime"; the simulators use "CUBERealtime" or "CUBEApp",
                   any other text makes a window the dashboard must not find)
  --version V      product version text of the executable image (default "1, 2, 1, 9"); any text
  --layout L       the supported version whose memory layout to use when no rule accepts the title and
                   the version (default "1, 2, 1, 9"); otherwise the accepted pair decides
  --drivers N      number of drivers, 1 to 50 (default 20); a layout without a record length holds
                   the player's record only
  --seed S         seed of the session, 0 to 2^64-1 (default 1)
  --time-scale X   session seconds per wall-clock second, above 0 up to 1000 (default 1)
  -h, --help       this text

Supported versions:
  )" + SupportedVersions() +
         R"(

Once the window and the memory are ready the first line on standard output is "ready pid=<pid>".

Commands, one per line on standard input; each answers one line on standard output, "ok", a value, or
"error: <reason>":
  set <member> <value>   write a datum: FEau, FPneuAvantGauche.FTempExterieure, FUsureMoteur.Reference,
                         FSession.TypeSession, FTemps.MeilleurTour, ... Per-driver members take the
                         player's record, or another's as <member>@<slot> (FNomPilote@3). Numbers in
                         the datum's own type and range (nan and inf for floating point); text takes the
                         rest of the line (UTF-8, characters up to U+00FF, at most 31).
  get <member>           answer the value as a reader of the memory sees it
  pause                  freeze the session, so that set values stay as set
  resume                 let it run on
  step <seconds>         move a paused session on (0 to 86400)
  sector <1|2> <s>       the player's car ends sector 1 or 2 now, <s> seconds after it crossed the line
                         (its intermediate time); it is out of the pit lane
  line <s>               the player's car crosses the line now with a lap of <s> seconds: last lap, best
                         lap with its intermediates when faster, lap count + 1, sector 0
  session <type> <length> <laps>
                         a new session starts: type code (1 Practice 1, 2 Practice 2, 3 Qualifying,
                         5 Warmup, 6 Race 1, 7 Race 2, 8 Event Result), length in seconds, laps of a race
                         (-1 for a race on time); its clock at 0, every car without laps or times
  close                  destroy the window and keep running
  open                   show the window again
  quit                   exit (so does the end of standard input, SIGTERM and SIGINT)

Members by table: the lap timing FTemps gives FTemps.DernierTour, .DernierTourSecteur1,
.DernierTourSecteur2, .MeilleurTour, .MeilleurTourSecteur1, .MeilleurTourSecteur2; the session FSession
gives FSession.TypeSession, .TimerSession, .TempsSession, .TempsSessionGreenFlag, .NbToursSession; the
engine wear FUsureMoteur and FUsureMoteur.Reference. A member the layout does not list is not there.

The session: )" +
         SessionText() + R"(

Pause the session before sector, line or session to keep the moment exactly as commanded; a running
session carries on from it. Fuel and speeds are set with set FFuel and set FVitesse.

Units: temperatures of tyres, brakes, water and oil in kelvin, pressure in kPa, tread left as a fraction
(1 new), engine life in the unit of its reference, wheel rotation in rad/s, radius in m, fuel in litres,
pedals 0 to 1, gear -1 reverse 0 neutral, speeds in m/s, air and track in degrees Celsius, wetness, rain
and forecast 0 to 1, session times in seconds.

Exit status: 0 after quit, 2 for a bad argument, 1 when the window, the memory or the executable image
cannot be had.
)";
}

}  // namespace velmora::sim
