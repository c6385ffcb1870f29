/*
 * Implements velmora-cli tables. It picks the address table that a window title and product
 * version select and applies it to a fresh game model. Then it prints each entry's assignment as
 * read back from that model, in the table's order.
 */
#include <ostream>
#include <string>

#include "command_line.h"
#include "game/address_tables.h"
#include "game/game.h"
#include "game/game_member.h"
#include "game/select_address_table.h"
#include "platform/tick_clock.h"
#include "subcommand.h"

namespace velmora::cli {
namespace {

int RunTables(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
  std::string title;
  std::string version;
  CommandLine line;
  line.Positional("<title>", title);
  line.Positional("<version>", version);
  if (const std::string problem = line.Parse(arguments); !problem.empty()) {
    return RefuseCommandLine(kTablesCommand, problem, err);
  }
  platform::SystemTickClock clock;
  TGame game(nullptr, clock);
  // SelectAddressTable applies the table to the game model. When no table accepts the pair,
  // nothing is printed on standard output and the status is kExitUsage (2).
  if (!SelectAddressTable(title, version, game)) {
    err << "no address table for " << title << " " << version << "\n";
    return kExitUsage;
  }
  // The table gives the order only; each line is read back from the game, so it shows what an attach
  // really does to the model.
  for (const AddressTableEntry& entry : FindAddressTable(title, version)->entries) {
    // FindAddressTable is looked up with the same pair that SelectAddressTable has just accepted,
    // so the order matches what was applied.
    out << DescribeAssignment(game, entry.member) << "\n";
  }
  out.flush();
  // Writing to standard output may fail, for instance on a closed pipe; that gives status 1.
  return out.good() ? 0 : 1;
}

}  // namespace

// The help text's line forms are the ones DescribeAssignment prints, and its status 2 is the one
// RunTables returns.
const Subcommand kTablesCommand{
    "tables",
    "<title> <version>",
    "Applies the address table that a simulator window title and executable product version select\n"
    "(for example \"Race 07\" \"1, 2, 1, 9\") to a fresh game model and prints one line per entry, in the\n"
    "table's order, as the game model holds it:\n"
    "  <member> address <addr>          <member> base <addr>\n"
    "  <member> address <addr> delta 8  FTemps base <addr> deltas 4 8 188 192 196\n"
    "  FSession session <type> <timer> <time> <green flag time> <laps>\n"
    "  FMoyenneFuel active              FRecLongueur length <bytes>\n"
    "Addresses are hexadecimal with 0x, other numbers decimal. Letter case does not matter; spaces,\n"
    "separators and leading zeros do. When no table accepts the pair it says so on standard error\n"
    "and exits with status 2.",
    RunTables,
};

}  // namespace velmora::cli
