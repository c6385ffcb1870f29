#pragma once

namespace velmora::web {

class ViewerServer;

// Where the relay's page gets its car or cars: a Velmora server, a recorded session or a league's broker.
// Each source is opened in its own way first (each has its own reasons to refuse); once open, the relay
// makes the viewers' server and the feed publishes to it until it is stopped.
class RelayFeed {
 public:
  virtual ~RelayFeed() = default;

  // Publishes the page's state to `viewers` from now on: at once, and on a thread of the feed's own for as
  // long as the source changes. Returns at once.
  virtual void Serve(ViewerServer& viewers) = 0;
  // Stops publishing; `viewers` may go once this returns. Stopping a stopped feed does nothing.
  virtual void Stop() = 0;

 protected:
  RelayFeed() = default;
  RelayFeed(const RelayFeed&) = default;
  RelayFeed& operator=(const RelayFeed&) = default;
};

}  // namespace velmora::web
