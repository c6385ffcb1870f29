/*
 * Creates a folder that only the current user can enter, and opens files so that a checked file
 * stays held. MakePrivateFolder returns false on an empty path or when creation fails; Open
 * returns null when the file cannot be opened read-only.
 */
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/private_folder.h"

namespace velmora::platform {
namespace {

class PosixHeldFile final : public HeldFile {
 public:
  explicit PosixHeldFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixHeldFile() override { ::close(descriptor_); }
  PosixHeldFile(const PosixHeldFile&) = delete;
  PosixHeldFile& operator=(const PosixHeldFile&) = delete;

 private:
  const int descriptor_;
};

}  // namespace

bool MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty()) {
    return false;
  }
  std::filesystem::create_directories(folder, error);
  struct stat status {};
  // lstat does not follow a link, so a symlink or another user's folder under that name is refused
  // before chmod.
  if (error || ::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid()) {
    return false;
  }
  return ::chmod(folder.c_str(), S_IRWXU) == 0;
}

// POSIX has no sharing modes: the descriptor keeps the checked file itself, whatever takes its name.
std::unique_ptr<HeldFile> HeldFile::Open(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  return descriptor < 0 ? nullptr : std::make_unique<PosixHeldFile>(descriptor);
}

}  // namespace velmora::platform
