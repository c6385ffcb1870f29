#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

#include "update/incoming_file.h"

namespace velmora::update {

struct TTransferTimeouts {
  // The request must be sent within this long, or the connection attempt is given up.
  int ConnectMs = 1000;
  // Once connected, a transfer that receives nothing for this long is given up.
  int StallMs = 30000;
};

enum class TTransferEnd { kDone, kConnectTimedOut, kStalled, kTooLong, kWriteFailed, kFailed };

struct TTransferResult {
  TTransferEnd End = TTransferEnd::kDone;
  QString Error;  // the network's words when End is kFailed
};

// Bytes received so far and the whole length (0 when unknown), as they arrive.
using TTransferProgress = std::function<void(std::int64_t received, std::int64_t total)>;

// GETs `url` (redirects only to places as safe) into `file`, stopping at the first sign that it is larger
// than the file may be. It runs its own event loop until the reply ends, so it works on any thread with a
// QCoreApplication behind it.
TTransferResult Transfer(const QUrl& url, TIncomingFile& file, const TTransferTimeouts& timeouts,
                         const TTransferProgress& progress);

}  // namespace velmora::update
