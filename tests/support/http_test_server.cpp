#include "http_test_server.h"

#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

HttpTestServer::HttpTestServer(const std::string& root)
    : process_(std::make_unique<ChildProcess>(
          std::vector<std::string>{VELMORA_PYTHON, VELMORA_HTTP_TEST_SERVER, "--root", root})) {
  // The server has 10000 ms to announce itself. Anything else, including nothing at all, throws
  // with the line it did print. For "port 8123", substr(5) leaves "8123".
  const std::string line = process_->ReadLine(10000);
  if (line.rfind("port ", 0) != 0) {
    throw std::runtime_error("the test HTTP server did not start: \"" + line + "\"");
  }
  port_ = std::stoi(line.substr(5));
}

std::string HttpTestServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// A line that does not start with "GET " counts as no request, and so does the empty line of a
// timeout. "GET /a.xml" gives "/a.xml".
std::string HttpTestServer::NextRequest(int timeout_ms) {
  const std::string line = process_->ReadLine(timeout_ms);
  return line.rfind("GET ", 0) == 0 ? line.substr(4) : std::string();
}

int ClosedLoopbackPort() {
  // Bind a port and let it go: nothing listens there afterwards, and connecting is refused at once.
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // sin_port stays 0, so bind lets the kernel choose a free port, and getsockname reads back which
  // one it was. The result is 0 if either call fails.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket_fd);
  return port;
}

SilentLoopbackListener::SilentLoopbackListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // A queue of one: the first filler's handshake completes, the second's is dropped, and so is every later
  // one.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 0) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // If setup fails, port_ stays 0.
    return;
  }
  for (int& filler : fillers_) {
    // Non-blocking, so that connect returns at once even when the kernel drops this handshake.
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::usleep(50000);  // the handshake's time on loopback
  }
  port_ = ntohs(address.sin_port);
}

SilentLoopbackListener::~SilentLoopbackListener() {
  for (const int filler : fillers_) {
    ::close(filler);
  }
  ::close(listener_);
}

}  // namespace velmora::test
