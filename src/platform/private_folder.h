#pragma once

#include <filesystem>
#include <memory>

namespace velmora::platform {

// Makes `folder` and its parents when missing and leaves the folder to this user alone, so that no other
// user can put or change a file there (a downloaded installer above all): on POSIX mode 0700, on Windows
// an access list naming this user only and inheriting nothing. False, with nothing changed, when the
// folder is a link, a junction or someone else's.
bool MakePrivateFolder(const std::filesystem::path& folder);

// A file opened for reading that, while this object lives, no other program may change, replace or
// delete where the system enforces it (Windows: shared for reading only); what was checked in it is what
// is started.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  // Null when the file cannot be opened or is held for writing elsewhere.
  static std::unique_ptr<HeldFile> Open(const std::filesystem::path& file);
};

}  // namespace velmora::platform
