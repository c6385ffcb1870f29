#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "league/broker_client.h"
#include "league/broker_url.h"

namespace velmora::cli {

// What the broker options of a command say: --broker URL, and the password from --password-file FILE,
// else the environment variable VELMORA_MQTT_PASSWORD, else the URL (where `ps` shows it to anyone).
struct BrokerLogin {
  league::BrokerUrl url;
  std::string ca_file;
  std::string password_file;
  bool have_url = false;
  bool password_in_url = false;
};

// --broker URL, --ca FILE and --password-file FILE.
void AddBrokerOptions(CommandLine& line, BrokerLogin& login);
// --topic-prefix PREFIX: the topics' first levels.
void AddTopicPrefixOption(CommandLine& line, std::string& prefix);

// Fills in the password from the file or the environment: empty, or what is wrong. `warnings` gets what
// the user should know before the password travels: a password written in the URL, and one that would
// cross the network unencrypted.
std::string CompleteBrokerLogin(BrokerLogin& login, std::vector<std::string>& warnings);

// Whether every address `host` stands for is one of this machine's loopback addresses: a loopback
// literal, or a name that resolves to loopback addresses only. A name that does not resolve is not.
bool OnlyLoopback(const std::string& host);

inline constexpr int kExitBrokerUnreachable = 8;
inline constexpr int kExitBrokerRefused = 9;

// 0 when the broker took the connection; otherwise says why on `err` as "velmora-cli COMMAND: ..." and
// gives the exit status.
int ExitForBrokerStart(league::BrokerStart start, const league::BrokerUrl& url, const std::string& why,
                       std::string_view command, std::ostream& err);

}  // namespace velmora::cli
