/*
 * Puts the broker options on a command line and finishes the login once the line is parsed. The
 * option callbacks only record what was given: the URL is parsed at once, and the CA and password
 * file names are stored. CompleteBrokerLogin must run after Parse, because it reads the password
 * file or the environment and checks combinations that no single option can see. OnlyLoopback
 * decides whether a password sent without TLS is worth a warning. ExitForBrokerStart turns the
 * outcome of connecting into a message and an exit status.
 */
#include "broker_login.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "net/asio.h"
#include "topic_names.h"

namespace velmora::cli {

// Every callback captures `login` by reference, so `login` must outlive the line's Parse. A
// repeated --broker replaces the earlier URL.
void AddBrokerOptions(CommandLine& line, BrokerLogin& login) {
  line.Option("--broker", [&login](const std::string& value) {
    std::string why;
    const auto url = league::ParseBrokerUrl(value, &why);
    // A bad URL leaves `login` as it was, and the returned text, prefixed with the option's name,
    // becomes what Parse reports.
    if (!url) {
      return "--broker: " + why;
    }
    login.url = *url;
    login.have_url = true;
    // This is recorded before a password file or the environment can overwrite url.password, so
    // CompleteBrokerLogin can still warn that the URL held one.
    login.password_in_url = url->has_password;
    return std::string();
  });
  line.Option("--ca", [&login](const std::string& value) {
    login.ca_file = value;
    return std::string();
  });
  line.Option("--password-file", [&login](const std::string& value) {
    login.password_file = value;
    return std::string();
  });
}

void AddTopicPrefixOption(CommandLine& line, std::string& prefix) {
  line.Option("--topic-prefix", [&prefix](const std::string& value) {
    // The prefix is replaced only when TopicPrefixProblem finds nothing, so a refused value leaves
    // any earlier prefix in place.
    if (const std::string problem = TopicPrefixProblem(value); !problem.empty()) {
      return "--topic-prefix takes topic levels separated by '/', none empty, each at most " +
             std::to_string(kMaxCarNameBytes) +
             " bytes of UTF-8 without '+', '#' or control characters, the first not starting with '$'; "
             "this one " +
             problem;
    }
    prefix = value;
    return std::string();
  });
}

bool OnlyLoopback(const std::string& host) {
  boost::system::error_code error;
  // A literal address is judged without any lookup. Only a word that make_address rejects goes to
  // the resolver, which blocks on a local io_context.
  if (const auto address = asio::ip::make_address(host, error); !error) {
    return address.is_loopback();
  }
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  const auto found = resolver.resolve(host, "", error);
  // all_of is true on an empty range, so the empty check stops a name that resolves to nothing
  // from counting as loopback. A name with one loopback address and one other address gives false.
  return !error && !found.empty() && std::all_of(found.begin(), found.end(), [](const auto& entry) {
    return entry.endpoint().address().is_loopback();
  });
}

std::string CompleteBrokerLogin(BrokerLogin& login, std::vector<std::string>& warnings) {
  if (login.password_in_url) {
    warnings.push_back(
        "the password in the broker's URL can be read by every user of this machine (ps); give it with "
        "--password-file FILE or the environment variable VELMORA_MQTT_PASSWORD");
  }
  // A password file takes precedence over VELMORA_MQTT_PASSWORD, and the environment variable is
  // read only when no file is named. Either one replaces a password written in the URL.
  if (!login.password_file.empty()) {
    std::ifstream file(login.password_file);
    if (!file) {
      return "cannot read the password file " + login.password_file;
    }
    std::string password;
    // Only the first line counts. For example, "secret\r\n" gives "secret" once the '\r' is
    // dropped. An empty file still sets has_password, so it meets the user check below.
    std::getline(file, password);
    if (!password.empty() && password.back() == '\r') {
      password.pop_back();
    }
    login.url.password = password;
    login.url.has_password = true;
  } else if (const char* password = std::getenv("VELMORA_MQTT_PASSWORD"); password != nullptr) {
    login.url.password = password;
    login.url.has_password = true;
  }
  // This runs after the file and environment step, so a password from any of the three sources
  // needs a user.
  if (login.url.has_password && login.url.user.empty()) {
    return "a password needs a user: mqtt://USER@HOST";
  }
  // The client library takes them as C strings: everything after a NUL would be dropped unseen.
  if (login.url.user.find('\0') != std::string::npos || login.url.password.find('\0') != std::string::npos) {
    return "the broker's user and password cannot hold a NUL character (%00)";
  }
  if (!login.ca_file.empty() && !login.url.tls) {
    return "--ca is for mqtts:// brokers";
  }
  // The resolver is reached only when there is a password and no TLS, because && stops at the
  // first false.
  if (login.url.has_password && !login.url.tls && !OnlyLoopback(login.url.host)) {
    warnings.push_back("the password goes to " + login.url.host +
                       " unencrypted over mqtt://, where anyone on the way can read it; use mqtts://");
  }
  return {};
}

int ExitForBrokerStart(league::BrokerStart start, const league::BrokerUrl& url, const std::string& why,
                       std::string_view command, std::ostream& err) {
  // kConnected maps to 0, and kUnreachable prints its own message and returns 8.
  switch (start) {
    case league::BrokerStart::kConnected:
      return 0;
    case league::BrokerStart::kUnreachable:
      err << "velmora-cli " << command << ": cannot reach the broker " << url.Shown() << ": " << why << "\n";
      return kExitBrokerUnreachable;
    case league::BrokerStart::kRefused:
      // The refused case leaves the switch and ends at the shared message below, with status 9.
      break;
  }
  err << "velmora-cli " << command << ": the broker " << url.Shown() << " refused the login: " << why << "\n";
  return kExitBrokerRefused;
}

}  // namespace velmora::cli
