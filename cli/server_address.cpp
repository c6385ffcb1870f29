/*
 * Checks number text and splits a "HOST" or "HOST:PORT" server address, using the protocol's
 * default port when none is given.
 */
#include "server_address.h"

#include "net/protocol.h"

namespace velmora::cli {

bool Decimal(const std::string& text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

bool ParseServer(const std::string& text, std::string& host, std::uint16_t& port) {
  // The last colon splits the text: "a:b:7000" gives host "a:b" and port 7000, "host:" fails
  // because the port is empty, and ":7000" fails because the host is empty.
  const auto colon = text.rfind(':');
  host = text.substr(0, colon);
  if (colon == std::string::npos) {
    port = kDefaultPort;
  } else if (!WholeNumber<std::uint16_t>(text.substr(colon + 1), 1, 65535, port)) {
    return false;
  }
  return !host.empty();
}

}  // namespace velmora::cli
