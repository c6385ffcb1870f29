/*
 * Downloads a file over HTTP into a named local file through Transfer and TIncomingFile, and then
 * decides whether to keep it. ByteLimit merges a size cap and an expected size into one limit,
 * which stops an oversized transfer early. After the transfer, the expected size and SHA-256 are
 * checked again before Commit gives the file its name. TransferError turns the way a transfer
 * ended into text, and FileIsExpected repeats the size and hash check on a file already on disk.
 */
#include "update/remote_file_download.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "update/incoming_file.h"

namespace velmora::update {
namespace {

qint64 Kilobytes(std::int64_t bytes) {
  // The default rounding mode takes halves to even, like every other rounding the dashboard shows.
  return static_cast<qint64>(std::nearbyint(static_cast<double>(bytes) / 1024.0));
}

}  // namespace

QString ProgressText(std::int64_t received_bytes, std::int64_t total_bytes) {
  return QStringLiteral("%1 / %2 KB").arg(Kilobytes(received_bytes)).arg(Kilobytes(total_bytes));
}

std::optional<std::uint64_t> ByteLimit(const TDownloadOptions& options) {
  std::optional<std::uint64_t> limit;
  // A MaxSize of 0 sets no cap.
  if (options.MaxSize > 0) {
    limit = options.MaxSize;
  }
  // The smaller value wins: a cap of 10000 and an expected size of 4000 give 4000, and no cap with
  // an expected size of 4000 also gives 4000.
  if (options.Expected && (!limit || options.Expected->Size < *limit)) {
    limit = options.Expected->Size;
  }
  return limit;
}

namespace {

// Why a transfer that did not arrive failed, in the racer's words; empty when it failed only by not being
// the file it had to be (too long for what the history says), which the caller sees from the missing name.
QString TransferError(const TTransferResult& transfer, const QUrl& url, const TIncomingFile& file,
                      const TDownloadOptions& options, const TTransferTimeouts& timeouts) {
  switch (transfer.End) {
    case TTransferEnd::kDone:
      return {};
    case TTransferEnd::kConnectTimedOut:
      return QStringLiteral("Connection to %1 timed out").arg(url.host());
    case TTransferEnd::kStalled:
      return QStringLiteral("No data from %1 for %2 s").arg(url.host()).arg(timeouts.StallMs / 1000.0);
    case TTransferEnd::kWriteFailed:
      return file.ErrorString();
    case TTransferEnd::kFailed:
      return transfer.Error;
    case TTransferEnd::kTooLong:
      break;
  }
  // kTooLong produces text only when the cap set the limit. When a smaller expected size set it,
  // the error stays empty and the empty FileName shows the failure.
  if (options.MaxSize > 0 && ByteLimit(options) == options.MaxSize) {
    return QStringLiteral("%1 is larger than %2 bytes").arg(url.toString()).arg(options.MaxSize);
  }
  return {};
}

}  // namespace

TDownloadResult LoadFile(const QString& remote_path, const QString& remote_file_name,
                         const QString& local_path, const QString& local_file_name,
                         const TDownloadOptions& options) {
  TDownloadResult result;
  // The folder is created even when there turns out to be nothing to fetch.
  if (!QDir().mkpath(local_path)) {
    result.Error = QStringLiteral("Cannot create the folder %1").arg(local_path);
    return result;
  }
  // An empty remote location returns with neither a file name nor an error.
  if (remote_path.isEmpty()) {
    return result;
  }
  const QUrl url(remote_path + remote_file_name);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    result.Error = QStringLiteral("Not an HTTP location: %1").arg(url.toString());
    return result;
  }
  // cleanPath folds any "." and ".." left in the joined name.
  const QString target = QDir::cleanPath(QDir(local_path).absoluteFilePath(local_file_name));
  TIncomingFile file(target, ByteLimit(options));
  // Open removes any earlier file of this name before anything is fetched, so every failure below
  // leaves nothing under the name.
  if (!file.Open(&result.Error)) {
    return result;
  }

  const std::optional<TExpectedFile>& expected = options.Expected;
  TTransferProgress progress;
  if (options.Progress) {
    progress = [&](std::int64_t bytes, std::int64_t total) {
      // When the server sends no length, the expected size is used as the total, so the text still
      // reads, for example, "120 / 2048 KB".
      if (total <= 0 && expected) {
        total = static_cast<std::int64_t>(expected->Size);
      }
      // A total that is still unknown, which Qt reports as -1, is shown as 0.
      options.Progress(ProgressText(bytes, std::max<std::int64_t>(total, 0)));
    };
  }
  const TTransferResult transfer = Transfer(url, file, options.Timeouts, progress);
  if (options.Progress) {
    // An empty text tells the progress window that the transfer is over.
    options.Progress(QString());
  }
  result.Error = TransferError(transfer, url, file, options, options.Timeouts);
  // Only the complete file can be hashed, so a file of the right size with the wrong SHA-256 is
  // cancelled here, and Error stays empty.
  if (transfer.End != TTransferEnd::kDone || (expected && !file.Is(expected->Size, expected->Sha256Hex))) {
    file.Cancel();
    return result;
  }
  if (file.Commit(&result.Error)) {
    result.FileName = target;
  }
  return result;
}

bool FileIsExpected(const QString& file_name, const TExpectedFile& expected) {
  QFile file(file_name);
  // A size mismatch returns before any byte is read.
  if (!file.open(QIODevice::ReadOnly) || static_cast<std::uint64_t>(file.size()) != expected.Size) {
    return false;
  }
  QCryptographicHash digest(QCryptographicHash::Sha256);
  // atEnd confirms that the whole file went into the hash.
  return digest.addData(&file) && file.atEnd() && digest.result().toHex() == expected.Sha256Hex;
}

}  // namespace velmora::update
