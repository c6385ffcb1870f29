/*
 * On Windows, makes a folder that only this user's account may use, and opens a file that others
 * cannot change while it is held. MakePrivateFolder creates the path, refuses anything that is not
 * a plain folder or is owned by someone other than this user or the token's default owner, and
 * then replaces the folder's access list with a protected one granting this user full control.
 * TokenInformation reads that user and owner from the process token. HeldFile::Open wraps a read
 * handle shared for reading only in a Win32HeldFile, which closes the handle when it is destroyed.
 */
#include <string>
#include <vector>

#include <windows.h>
// After windows.h:
#include <aclapi.h>

#include "platform/private_folder.h"

namespace velmora::platform {
namespace {

class Win32HeldFile final : public HeldFile {
 public:
  explicit Win32HeldFile(HANDLE handle) : handle_(handle) {}
  ~Win32HeldFile() override { CloseHandle(handle_); }
  Win32HeldFile(const Win32HeldFile&) = delete;
  Win32HeldFile& operator=(const Win32HeldFile&) = delete;

 private:
  const HANDLE handle_;
};

// A token's information of one class (TokenUser, TokenOwner), empty when it cannot be read.
std::vector<unsigned char> TokenInformation(TOKEN_INFORMATION_CLASS kind) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == FALSE) {
    return {};
  }
  DWORD size = 0;
  // The first call, given no buffer, only reports the size needed; a size of 0 means the token
  // cannot be read.
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || GetTokenInformation(token, kind, buffer.data(), size, &size) == FALSE) {
    buffer.clear();
  }
  CloseHandle(token);
  return buffer;
}

}  // namespace

bool MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty()) {
    return false;
  }
  // An existing folder is not an error; the outcome is judged below, together with the attributes.
  std::filesystem::create_directories(folder, error);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // GetFileAttributesW reports on the path itself, so a symbolic link or junction shows the
  // reparse-point bit and is refused.
  if (error || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  const std::vector<unsigned char> user = TokenInformation(TokenUser);
  const std::vector<unsigned char> owner = TokenInformation(TokenOwner);
  if (user.empty() || owner.empty()) {
    return false;
  }
  PSID user_sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  PSID default_owner = reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
  // The owner may always change the access list back: a folder someone else owns is refused. An elevated
  // program's folders belong to the Administrators group, its token's default owner.
  PSID folder_owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &folder_owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // Either the user or the token's default owner counts as this program's own.
  const bool ours =
      EqualSid(folder_owner, user_sid) != FALSE || EqualSid(folder_owner, default_owner) != FALSE;
  LocalFree(descriptor);
  if (!ours) {
    return false;
  }
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  // Subfolders and files made later inside the folder inherit this entry.
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_USER;
  access.Trustee.ptstrName = static_cast<LPWSTR>(user_sid);
  PACL list = nullptr;
  // With no old list given, the new list holds this single entry and nothing else.
  if (SetEntriesInAclW(1, &access, nullptr, &list) != ERROR_SUCCESS) {
    return false;
  }
  // Protected: nothing of the parent folder's list (Users may write in a folder of C:\) comes in.
  std::wstring path = folder.wstring();
  // SetNamedSecurityInfoW takes a writable string, so a copy of the path is passed.
  const DWORD result = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, list, nullptr);
  LocalFree(list);
  return result == ERROR_SUCCESS;
}

std::unique_ptr<HeldFile> HeldFile::Open(const std::filesystem::path& file) {
  // Sharing for reading only makes any later open for writing or deleting fail, and this open
  // fails if another handle already writes the file.
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : std::make_unique<Win32HeldFile>(handle);
}

}  // namespace velmora::platform
