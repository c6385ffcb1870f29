/*
 * Implements TIncomingFile on top of a QSaveFile and a running SHA-256. Open clears the target
 * name. Each Take counts, checks, hashes and writes one chunk. Is compares the byte count and the
 * hash with what is expected, and Commit or Cancel ends the write.
 */
#include "update/incoming_file.h"

#include <QFile>

namespace velmora::update {

TIncomingFile::TIncomingFile(const QString& file_name, std::optional<std::uint64_t> limit)
    : file_(file_name), limit_(limit) {}

bool TIncomingFile::Open(QString* error) {
  QFile::remove(file_.fileName());
  if (!file_.open(QIODevice::WriteOnly)) {
    *error = file_.errorString();
    return false;
  }
  return true;
}

TIncomingFile::TTake TIncomingFile::Take(const QByteArray& chunk) {
  // The count includes a refused chunk, so after kTooLong Received is past the limit, while the
  // hash and the file stop at the chunk before.
  received_ += static_cast<std::uint64_t>(chunk.size());
  if (!Fits(received_)) {
    return TTake::kTooLong;
  }
  digest_.addData(chunk);
  // A short write is reported as a failure even though the chunk is already in the hash.
  return file_.write(chunk) == chunk.size() ? TTake::kTaken : TTake::kWriteFailed;
}

bool TIncomingFile::Is(std::uint64_t size, const QByteArray& sha256_hex) const {
  return received_ == size && digest_.result().toHex() == sha256_hex;
}

bool TIncomingFile::Commit(QString* error) {
  if (!file_.commit()) {
    *error = file_.errorString();
    return false;
  }
  return true;
}

}  // namespace velmora::update
