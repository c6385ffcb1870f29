#pragma once

#include <memory>
#include <string>

#include "child_process.h"

namespace velmora::test {

// A real HTTP server on 127.0.0.1 in a second process, serving the files of one folder. Paths under
// /cut/ send half a file and close the connection; under /endless/ bytes that never end, without a length;
// under /announce/ a length of 2 GiB and then only 1 KiB.
class HttpTestServer final {
 public:
  explicit HttpTestServer(const std::string& root);

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string Url() const;
  // The path of the next request it received ("/VelmoraVersion.xml"); empty when none came in
  // `timeout_ms`.
  std::string NextRequest(int timeout_ms);

 private:
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

// A loopback port on which nothing listens.
int ClosedLoopbackPort();

// A listener on 127.0.0.1 that never accepts, its queue filled: the kernel drops further handshakes, so a
// connection to it waits until the client's own timeout, as with a server that has stopped answering.
class SilentLoopbackListener final {
 public:
  SilentLoopbackListener();
  ~SilentLoopbackListener();
  SilentLoopbackListener(const SilentLoopbackListener&) = delete;
  SilentLoopbackListener& operator=(const SilentLoopbackListener&) = delete;

  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int fillers_[2] = {-1, -1};
  int port_ = 0;
};

}  // namespace velmora::test
