/*
 * Defines the options that several commands share. Each is a CommandLine::Option whose callback
 * parses its value into a variable the caller owns. The callback returns an empty string on
 * success, or a refusal that names the option and its accepted range, and that refusal becomes
 * Parse's result. All targets are captured by reference, so they must outlive Parse.
 */
#include "common_options.h"

#include <cmath>
#include <limits>

#include "net/network_address.h"
#include "net/protocol_server.h"
#include "server_address.h"

namespace velmora::cli {

void AddFromOption(CommandLine& line, ServerAddress& server) {
  // ParseServer fills host and port together. The refusal states the accepted form and port range.
  line.Option("--from", [&server](const std::string& value) {
    return ParseServer(value, server.host, server.port)
               ? std::string()
               : std::string("--from takes HOST or HOST:PORT, PORT from 1 to 65535");
  });
}

void AddListenOptions(CommandLine& line, ServerOptions& server) {
  line.Option("--port", [&server](const std::string& value) {
    // The accepted range starts at 0, which the message offers as "any free port".
    return WholeNumber<std::uint16_t>(value, 0, 65535, server.port)
               ? std::string()
               : std::string("--port takes a number from 1 to 65535, or 0 for any free port");
  });
  line.Option("--bind", [&server](const std::string& value) {
    // bind_address changes only when IsValidIP accepts the word, so a refused value keeps the
    // earlier address.
    if (!IsValidIP(value)) {
      return std::string("--bind takes an IPv4 address such as 127.0.0.1");
    }
    server.bind_address = value;
    return std::string();
  });
}

void AddIntervalOption(CommandLine& line, int& interval_ms) {
  line.Option("--interval", [&interval_ms](const std::string& value) {
    // WholeNumber's type follows interval_ms, so the bounds 10 and 60000 are ints.
    return WholeNumber(value, 10, 60000, interval_ms)
               ? std::string()
               : std::string("--interval takes milliseconds from 10 to 60000");
  });
}

void AddTimeoutOption(CommandLine& line, double& seconds) {
  line.Option("--timeout", [&seconds](const std::string& value) {
    // Written as !(seconds >= 0.0) so that a NaN, which fails every comparison, is refused too. An
    // infinity fails the 86400 bound.
    if (!Decimal(value, seconds) || !(seconds >= 0.0) || seconds > 86400.0) {
      return std::string("--timeout takes a number of seconds from 0 to 86400");
    }
    return std::string();
  });
}

void AddLapsOption(CommandLine& line, long long& laps) {
  line.Option("--laps", [&laps](const std::string& value) {
    // The LL literals make the bounds long long, matching `laps`.
    return WholeNumber(value, 1LL, 100000LL, laps)
               ? std::string()
               : std::string("--laps takes a whole number of laps from 1 to 100000");
  });
}

void AddDbOption(CommandLine& line, std::string& db) {
  line.Option("--db", [&db](const std::string& value) {
    // This catches an empty word given as the value, such as --db "", which would otherwise name
    // no file.
    if (value.empty()) {
      return std::string("--db needs a file name");
    }
    db = value;
    return std::string();
  });
}

void AddSessionOption(CommandLine& line, std::int64_t& session) {
  line.Option("--session", [&session](const std::string& value) {
    // The upper bound is int64's maximum, so in practice only the lower bound applies: 0 and
    // negative numbers are refused.
    return WholeNumber<std::int64_t>(value, 1, std::numeric_limits<std::int64_t>::max(), session)
               ? std::string()
               : std::string("--session takes a session number from velmora-cli sessions");
  });
}

}  // namespace velmora::cli
