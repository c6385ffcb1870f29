#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace velmora::cli {

// Exit status of a command line that cannot be carried out as asked.
inline constexpr int kExitUsage = 2;

// One subcommand of velmora-cli: its name, the arguments it takes, what --help says about it, and the
// function that runs it with the arguments after its name.
struct Subcommand {
  std::string_view name;
  std::string_view arguments;
  std::string_view help;
  int (*run)(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);
};

// "velmora-cli NAME ARGUMENTS", a line for each form of the command, the second and later ones indented
// under the first's name.
std::string UsageLines(const Subcommand& command);

// Says on `err` what is wrong with the command line and how it goes ("velmora-cli NAME: PROBLEM", then
// "usage: " and the usage lines), and gives kExitUsage.
int RefuseCommandLine(const Subcommand& command, std::string_view problem, std::ostream& err);

extern const Subcommand kFetchCommand;
extern const Subcommand kLapsCommand;
extern const Subcommand kProbeCommand;
extern const Subcommand kServeCommand;
extern const Subcommand kTablesCommand;
extern const Subcommand kVersionCommand;
extern const Subcommand kWebCommand;
#ifdef VELMORA_CLI_UPDATE_CHECK
extern const Subcommand kUpdateCheckCommand;
#endif
#ifdef VELMORA_CLI_LEAGUE
extern const Subcommand kPublishCommand;
#endif
#ifdef VELMORA_CLI_HISTORY
extern const Subcommand kCompareCommand;
extern const Subcommand kExportCommand;
extern const Subcommand kRecordCommand;
extern const Subcommand kReplayCommand;
extern const Subcommand kSessionsCommand;
#endif

}  // namespace velmora::cli
