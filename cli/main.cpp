/*
 * Entry point of velmora-cli. It turns argv, without the program name, into strings and handles
 * the global --help and --version. Otherwise it hands the remaining arguments to the first
 * subcommand whose name equals the first argument. Which subcommands a build contains is decided
 * at compile time by the table below. Any std::exception that escapes becomes a message and status
 * 1.
 */
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/application_version.h"
#include "subcommand.h"

namespace {

using velmora::cli::Subcommand;

// The order here is the order of the --help listing; the history, update-check and league commands
// exist only in builds that define their macros.
const Subcommand* const kSubcommands[] = {
    &velmora::cli::kLapsCommand,        &velmora::cli::kProbeCommand,    &velmora::cli::kTablesCommand,
    &velmora::cli::kVersionCommand,     &velmora::cli::kServeCommand,    &velmora::cli::kFetchCommand,
    &velmora::cli::kWebCommand,
#ifdef VELMORA_CLI_HISTORY
    &velmora::cli::kRecordCommand,      &velmora::cli::kSessionsCommand, &velmora::cli::kReplayCommand,
    &velmora::cli::kCompareCommand,     &velmora::cli::kExportCommand,
#endif
#ifdef VELMORA_CLI_UPDATE_CHECK
    &velmora::cli::kUpdateCheckCommand,
#endif
#ifdef VELMORA_CLI_LEAGUE
    &velmora::cli::kPublishCommand,
#endif
};

void PrintCommandHelp(const Subcommand& command, std::ostream& out) {
  out << "  " << command.name << " " << command.arguments << "\n";
  std::string_view help = command.help;
  // Prints the help text one line at a time, each indented six spaces; the text "a\nb" gives two
  // lines, and a last line without a newline is still printed.
  while (!help.empty()) {
    const auto end = help.find('\n');
    out << "      " << help.substr(0, end) << "\n";
    help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
  }
}

void PrintHelp(std::ostream& out) {
  out << "Usage: velmora-cli <command> [arguments]\n"
         "       velmora-cli <command> --help\n"
         "       velmora-cli --help\n"
         "       velmora-cli --version\n"
         "\n"
         "The command-line companion of the Velmora dashboard.\n"
         "\n"
         "Commands:\n";
  for (const Subcommand* command : kSubcommands) {
    PrintCommandHelp(*command, out);
  }
  out << "\n"
         "--version prints this program's own version (the text the network handshake sends).\n"
         "\n"
         "Exit status: 0 on success, 2 when the command line cannot be carried out as asked, 1 when the\n"
         "output cannot be written or this program's own version cannot be read (the reason on standard\n"
         "error); the commands add their own (see above).\n";
}

bool IsHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

}  // namespace

namespace {

int Run(const std::vector<std::string>& arguments) {
  // With no arguments nothing was asked, so the help goes to standard error with the usage status.
  if (arguments.empty()) {
    PrintHelp(std::cerr);
    return velmora::cli::kExitUsage;
  }
  // Global help only when it is the sole argument; "--help extra" falls through to the
  // unknown-command message.
  if (arguments.size() == 1 && IsHelp(arguments[0])) {
    PrintHelp(std::cout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << velmora::platform::ApplicationVersion() << "\n";
    return std::cout ? 0 : 1;
  }
  for (const Subcommand* command : kSubcommands) {
    if (arguments[0] != command->name) {
      continue;
    }
    // "<command> --help" is answered here only with exactly two arguments; in any longer line
    // --help goes to the command's own parser.
    if (arguments.size() == 2 && IsHelp(arguments[1])) {
      std::cout << "Usage: " << velmora::cli::UsageLines(*command) << "\n\n" << command->help << "\n";
      return 0;
    }
    // The command name is dropped, so each run function sees only its own arguments.
    return command->run(std::span(arguments).subspan(1), std::cout, std::cerr);
  }
  std::cerr << "velmora-cli: unknown command \"" << arguments[0] << "\"; see velmora-cli --help\n";
  return velmora::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    return Run(arguments);
  } catch (const std::exception& error) {
    // An executable built without its version resource cannot say which version it speaks: say why,
    // rather than end without a word.
    std::cerr << "velmora-cli: " << error.what() << "\n";
    return 1;
  }
}
