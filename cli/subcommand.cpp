#include "subcommand.h"

#include <ostream>

namespace velmora::cli {

std::string UsageLines(const Subcommand& command) {
  // In `arguments`, a line that starts with two spaces and the command's name is another form of the
  // command; a line indented otherwise goes on with the form above it.
  const std::string program = "velmora-cli ";
  const std::string form = "\n  " + std::string(command.name) + " ";
  std::string usage = program + std::string(command.name) + " " + std::string(command.arguments);
  for (auto at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1)) {
    if (usage.compare(at, form.size(), form) == 0) {
      usage.replace(at, 3, "\n       " + program);
    } else {
      usage.insert(at + 1, "       ");
    }
  }
  return usage;
}

int RefuseCommandLine(const Subcommand& command, std::string_view problem, std::ostream& err) {
  err << "velmora-cli " << command.name << ": " << problem << "\nusage: " << UsageLines(command) << "\n";
  return kExitUsage;
}

}  // namespace velmora::cli
