#pragma once

#include <cstdint>
#include <string>

#include "command_line.h"
#include "net/protocol.h"

namespace velmora {
struct ServerOptions;
}

namespace velmora::cli {

// A Velmora server to read: HOST, and PORT 6000 unless given. An empty host: none given.
struct ServerAddress {
  std::string host;
  std::uint16_t port = kDefaultPort;
};

// The options several commands share, each defined once, with the words its refusals use.

// --from HOST[:PORT]: read this server instead of the simulator.
void AddFromOption(CommandLine& line, ServerAddress& server);
// --port N and --bind ADDRESS (IPv4) of the Velmora server this program runs.
void AddListenOptions(CommandLine& line, ServerOptions& server);
// --interval MS, 10 to 60000: how often the car is read.
void AddIntervalOption(CommandLine& line, int& interval_ms);
// --timeout SECONDS, 0 to 86400: how long to look for a simulator.
void AddTimeoutOption(CommandLine& line, double& seconds);
// --laps N, 1 to 100000: stop after N laps.
void AddLapsOption(CommandLine& line, long long& laps);
// --db FILE: the history file.
void AddDbOption(CommandLine& line, std::string& db);
// --session N: a session of the history file.
void AddSessionOption(CommandLine& line, std::int64_t& session);

}  // namespace velmora::cli
