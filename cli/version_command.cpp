// velmora-cli version: the product version text of a Windows executable, as detection reads it.
#include <ostream>
#include <string>

#include "command_line.h"
#include "game/game_link.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

// Takes exactly one file argument and prints the product version text that TGameLink::GetFileInfo2
// reads from it.
int RunVersion(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::string file;
  CommandLine line;
  line.Positional("<file>", file);
  if (const std::string problem = line.Parse(arguments); !problem.empty()) {
    return RefuseCommandLine(kVersionCommand, problem, err);
  }
  const std::string version = TGameLink::GetFileInfo2(file);
  // An empty result covers both a file with no product version and a file that is not an
  // executable; both give status 1.
  if (version.empty()) {
    err << "no product version in " << file << "\n";
    return 1;
  }
  out << version << "\n";
  // Status 1 also when the version could not be written to standard output.
  return out ? 0 : 1;
}

}  // namespace

// The example text "1, 2, 1, 9" is the form that the tables command takes as its version argument.
const Subcommand kVersionCommand{
    "version", "<file>",
    "Prints the product version text of a Windows executable exactly as Velmora reads it to choose\n"
    "an address table (for example \"1, 2, 1, 9\"). When the file has none, or is no executable, it\n"
    "says \"no product version in <file>\" on standard error and exits with status 1.",
    RunVersion};

}  // namespace velmora::cli
