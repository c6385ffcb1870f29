#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <optional>

namespace velmora::update {

// The bytes of a download on their way to their file: counted against a limit, hashed as they come, and
// written to a temporary file that takes the final name only when committed. A file that is cancelled, or
// never committed, leaves nothing under that name.
class TIncomingFile final {
 public:
  enum class TTake { kTaken, kTooLong, kWriteFailed };

  // `limit`: the most bytes the file may have; none for any size.
  TIncomingFile(const QString& file_name, std::optional<std::uint64_t> limit);

  // Removes what the name held before (a failed download must not leave an older file of that name to be
  // mistaken for this one) and opens the temporary file; false with the reason in `error`.
  bool Open(QString* error);
  // Whether a file announced at `size` bytes may come at all.
  bool Fits(std::uint64_t size) const { return !limit_ || size <= *limit_; }
  // Counts, hashes and writes `chunk`; the chunk that goes past the limit is neither hashed nor written.
  TTake Take(const QByteArray& chunk);
  std::uint64_t Received() const { return received_; }
  // Exactly `size` bytes whose SHA-256 is `sha256_hex`.
  bool Is(std::uint64_t size, const QByteArray& sha256_hex) const;
  // Gives the file its name; false with the reason in `error`, and then nothing has the name.
  bool Commit(QString* error);
  void Cancel() { file_.cancelWriting(); }
  QString ErrorString() const { return file_.errorString(); }

 private:
  QSaveFile file_;
  std::optional<std::uint64_t> limit_;
  QCryptographicHash digest_{QCryptographicHash::Sha256};
  std::uint64_t received_ = 0;
};

}  // namespace velmora::update
