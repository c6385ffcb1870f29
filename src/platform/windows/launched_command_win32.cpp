#include <array>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/launched_command.h"
#include "platform/windows/win32_text.h"

namespace velmora::platform {
namespace {

// One argument as the C runtime of the started program splits its command line again: quoted when it
// holds a space, a tab or a quote or is empty, a quote escaped with a backslash, and the backslashes
// before a quote or the closing quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// This process's standard handles, duplicated as inheritable for one child: the only handles it may
// inherit. Asio's sockets are inheritable, so without a list the game would keep the server's listening
// socket, and the port, after the server ended.
class StandardHandles final {
 public:
  StandardHandles() {
    const std::array<DWORD, 3> kinds = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const HANDLE own = GetStdHandle(kinds[i]);
      HANDLE copy = nullptr;
      // No console or a closed stream gives none; a duplicate is always a handle of its own, so that the
      // list never names one twice (which Windows refuses) when output and error are one console.
      if (own != nullptr && own != INVALID_HANDLE_VALUE &&
          DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS) != FALSE) {
        slots_[i] = copy;
        list_.push_back(copy);
      }
    }
  }
  ~StandardHandles() {
    for (const HANDLE handle : list_) {
      CloseHandle(handle);
    }
  }
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

  HANDLE Input() const { return slots_[0]; }
  HANDLE Output() const { return slots_[1]; }
  HANDLE Error() const { return slots_[2]; }
  std::vector<HANDLE>& List() { return list_; }

 private:
  std::array<HANDLE, 3> slots_ = {nullptr, nullptr, nullptr};
  std::vector<HANDLE> list_;
};

// The attribute list that names the handles a child inherits; empty when it cannot be made.
class InheritedHandleList final {
 public:
  explicit InheritedHandleList(std::vector<HANDLE>& handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || InitializeProcThreadAttributeList(list, 1, 0, &size) == FALSE) {
      return;
    }
    initialised_ = true;
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                  handles.size() * sizeof(HANDLE), nullptr, nullptr) != FALSE) {
      list_ = list;
    }
  }
  ~InheritedHandleList() {
    if (initialised_) {
      DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
    }
  }
  InheritedHandleList(const InheritedHandleList&) = delete;
  InheritedHandleList& operator=(const InheritedHandleList&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return list_; }

 private:
  std::vector<unsigned char> storage_;
  bool initialised_ = false;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

class Win32LaunchedCommand final : public LaunchedCommand {
 public:
  Win32LaunchedCommand(HANDLE process, DWORD pid) : process_(process), pid_(pid) {}
  ~Win32LaunchedCommand() override { CloseHandle(process_); }
  Win32LaunchedCommand(const Win32LaunchedCommand&) = delete;
  Win32LaunchedCommand& operator=(const Win32LaunchedCommand&) = delete;

  std::uint32_t ProcessId() const override { return pid_; }

  std::optional<int> ExitStatus() override {
    DWORD code = 0;
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0 || GetExitCodeProcess(process_, &code) == FALSE) {
      return std::nullopt;
    }
    return static_cast<int>(code);
  }

  std::intptr_t EndNotifier() const override { return reinterpret_cast<std::intptr_t>(process_); }

 private:
  const HANDLE process_;
  const DWORD pid_;
};

}  // namespace

std::unique_ptr<LaunchedCommand> LaunchedCommand::Start(std::span<const std::string> arguments,
                                                        std::string* error) {
  if (arguments.empty() || arguments.front().empty()) {
    if (error != nullptr) {
      *error = "no command given";
    }
    return nullptr;
  }
  std::wstring line;
  for (const auto& argument : arguments) {
    if (!line.empty()) {
      line += L' ';
    }
    AppendQuoted(line, Widen(argument));
  }
  StandardHandles standard;
  std::optional<InheritedHandleList> inherited;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  if (!standard.List().empty()) {
    inherited.emplace(standard.List());
    if (inherited->Get() == nullptr) {
      if (error != nullptr) {
        *error = "cannot limit the handles it inherits (error " + std::to_string(GetLastError()) + ")";
      }
      return nullptr;
    }
    startup.lpAttributeList = inherited->Get();
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = standard.Input();
    startup.StartupInfo.hStdOutput = standard.Output();
    startup.StartupInfo.hStdError = standard.Error();
  }
  PROCESS_INFORMATION started{};
  // The program is looked up as the command line's first word, in the folders Windows searches; its
  // standard handles are this process's, and no other handle is inherited.
  const BOOL inherit = inherited ? TRUE : FALSE;
  const DWORD flags = inherited ? EXTENDED_STARTUPINFO_PRESENT : 0;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr,
                     &startup.StartupInfo, &started) == FALSE) {
    if (error != nullptr) {
      *error = "cannot start it (error " + std::to_string(GetLastError()) + ")";
    }
    return nullptr;
  }
  CloseHandle(started.hThread);
  return std::make_unique<Win32LaunchedCommand>(started.hProcess, started.dwProcessId);
}

}  // namespace velmora::platform
