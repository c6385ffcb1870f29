// The Win32 backends against the real services: windows of this desktop, a second process, the version
// resources of files nobody here wrote.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory_fixture.h"
#include "platform/app_data_folder.h"
#include "platform/application_version.h"
#include "platform/executable_path.h"
#include "platform/file_version.h"
#include "platform/pe_version.h"
#include "platform/private_folder.h"
#include "platform/process_memory.h"
#include "platform/replace_file.h"
#include "platform/window_finder.h"
#include "platform/windows/process_memory_win32.h"
#include "platform/windows/win32_text.h"

// Last: it makes FindWindow a macro for FindWindowW, which is also the name of the finder's method.
#include <windows.h>
#undef FindWindow
#include <aclapi.h>

namespace velmora::platform {
namespace {

// Lowercases byte by byte so that Windows paths, which ignore case, can be compared. The cast to
// unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A top-level window of this process with a chosen class and title, gone with the object.
class TestWindow {
 public:
  // Registers a class that uses the default window procedure, so the window needs no handler of
  // its own. If creation fails, window_ stays null, which the tests check before going on.
  TestWindow(const wchar_t* class_name, const wchar_t* title) : class_name_(class_name) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, class_name, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  // The window goes first: Win32 refuses to unregister a class while windows of it still exist.
  ~TestWindow() {
    Destroy();
    UnregisterClassW(class_name_, GetModuleHandleW(nullptr));
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return window_; }
  // Clearing the handle makes the destructor's later call do nothing, so a test may destroy the
  // window early and then check that the finder no longer sees it.
  void Destroy() {
    if (window_ != nullptr) {
      DestroyWindow(window_);
      window_ = nullptr;
    }
  }

 private:
  // Not owned: the name must outlive the object. The tests pass string literals.
  const wchar_t* class_name_;
  HWND window_ = nullptr;
};

TEST(Win32WindowFinderTest, FindsATopLevelWindowByExactClassAndTitle) {
  TestWindow window(L"CUBERealtime", L"Race 07 \u00e9t\u00e9");
  ASSERT_NE(window.Handle(), nullptr);
  auto finder = CreateWindowFinder();
  ASSERT_NE(finder, nullptr);

  // The same title, given as UTF-8 bytes, must find the window created with the wide title.
  const WindowHandle found = finder->FindWindow("CUBERealtime", "Race 07 \xC3\xA9t\xC3\xA9");
  ASSERT_NE(found, 0U);
  EXPECT_TRUE(finder->IsWindow(found));
  EXPECT_EQ(finder->WindowProcessId(found), GetCurrentProcessId());

  struct Miss {
    const char* class_name;
    const char* title;
  };
  // Another class, a shorter title, an empty title and an empty class each find nothing, so both
  // strings must match in full and an empty one is no wildcard.
  for (const Miss& miss : {Miss{"CUBEApp", "Race 07 \xC3\xA9t\xC3\xA9"}, Miss{"CUBERealtime", "Race 07"},
                           Miss{"CUBERealtime", ""}, Miss{"", "Race 07 \xC3\xA9t\xC3\xA9"}}) {
    EXPECT_EQ(finder->FindWindow(miss.class_name, miss.title), 0U) << miss.class_name << " / " << miss.title;
  }

  // Once the window is gone, its old handle is no window, has no process (0), and the search finds
  // nothing. Handle 0 is never a window.
  window.Destroy();
  EXPECT_FALSE(finder->IsWindow(found));
  EXPECT_EQ(finder->FindWindow("CUBERealtime", "Race 07 \xC3\xA9t\xC3\xA9"), 0U);
  EXPECT_EQ(finder->WindowProcessId(found), 0U);
  EXPECT_FALSE(finder->IsWindow(0));
}

TEST(Win32ExecutablePathTest, IsTheFirstModuleOfTheProcess) {
  // The fixture is a second process, so this reads another process's first module, not our own.
  test::MemoryFixture fixture(0x5A000000, test::PageSize());
  const std::string path = ExecutablePathOfProcess(fixture.Pid());
  EXPECT_TRUE(Lower(path).ends_with("velmora_memory_fixture.exe")) << path;
  EXPECT_TRUE(std::filesystem::exists(Widen(path))) << path;

  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  EXPECT_EQ(Lower(ExecutablePathOfProcess(GetCurrentProcessId())), Lower(Narrow(own)));

  // The pid is kept before Stop. Once the process has ended, the path is empty, as it is for pid
  // 0.
  const auto gone = fixture.Pid();
  fixture.Stop();
  EXPECT_EQ(ExecutablePathOfProcess(gone), "");
  EXPECT_EQ(ExecutablePathOfProcess(0), "");
}

std::string SystemFile(const char* name) {
  wchar_t folder[MAX_PATH];
  // The returned length excludes the terminator, so the wstring holds exactly the folder's
  // characters.
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return Narrow(std::wstring(folder, length)) + "\\" + name;
}

// The version service and our own reader of the resource are two independent readers; on files that
// no one here wrote they must agree to the character.
TEST(Win32FileVersionTest, AgreesWithOurOwnReaderOnFilesWeDidNotWrite) {
  std::vector<std::string> files{SystemFile("kernel32.dll"), SystemFile("user32.dll"),
                                 SystemFile("notepad.exe"), SystemFile("version.dll")};
  // A probe built without a path is an empty string and is skipped.
  for (const char* probe : {VELMORA_PE_PROBE_I686, VELMORA_PE_PROBE_X86_64}) {
    if (*probe != '\0') {
      files.emplace_back(probe);
    }
  }
  int with_version = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string ours = ProductVersionOfFile(std::filesystem::path(Widen(file)));
    EXPECT_EQ(FileProductVersion(file), ours);
    with_version += ours.empty() ? 0 : 1;
  }
  // At least three files must carry a version, so the agreement is not just empty text against
  // empty text.
  EXPECT_GE(with_version, 3);
}

TEST(Win32FileVersionTest, FilesWithoutAVersionGiveEmptyText) {
  EXPECT_EQ(FileProductVersion(""), "");
  EXPECT_EQ(FileProductVersion("C:\\no such folder\\nothing.exe"), "");
  // The memory fixture is linked without a version resource.
  EXPECT_EQ(FileProductVersion(VELMORA_MEMORY_FIXTURE_PATH), "");
}

// What the user is told when Windows refuses to open the simulator's process.
TEST(Win32ProcessMemoryTest, ARefusalSaysWhyAndWhatHelps) {
  struct Case {
    unsigned long error;
    const char* reason;
    bool hint;
  };
  // Only access denied comes with a hint. A code with no case of its own is reported as its
  // number, here "error 1234".
  const Case cases[] = {
      {ERROR_INVALID_PARAMETER, "no such process", false},
      {ERROR_ACCESS_DENIED, "access denied (error 5)", true},
      {ERROR_PARTIAL_COPY, "its memory cannot be read (error 299; it may be starting or ending)", false},
      {1234, "error 1234", false},
  };
  for (const Case& c : cases) {
    const OpenFailure failure = ExplainWin32OpenFailure(c.error);
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.hint.empty(), !c.hint) << failure.hint;
  }
}

TEST(Win32ReplaceFileTest, ReplacesWholeAndSaysWhyWhenItCannot) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps runs in parallel apart.
  const std::filesystem::path folder =
      std::filesystem::path(temp) / ("velmora-replace-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::string file = Narrow((folder / "laps.csv").wstring());
  const auto contents = [&file] {
    std::ifstream in(std::filesystem::path(Widen(file)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };

  EXPECT_EQ(ReplaceFileContents(file, "first\r\n"), std::nullopt);
  EXPECT_EQ(contents(), "first\r\n");
  // "second" has 6 bytes and "first\r\n" has 7. Reading back exactly "second" shows the file was
  // replaced whole, not overwritten with the old last byte left behind.
  EXPECT_EQ(ReplaceFileContents(file, "second"), std::nullopt);
  EXPECT_EQ(contents(), "second");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            1);

  // The parent folder does not exist, so the call fails with a non-empty reason and the file
  // written before keeps its contents.
  const auto failure = ReplaceFileContents(Narrow((folder / "no such folder" / "laps.csv").wstring()), "x");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  EXPECT_EQ(contents(), "second");
  std::filesystem::remove_all(folder);
}

// The update's download folder: others could otherwise put an installer there, or swap the checked one
// before it starts.
TEST(Win32PrivateFolderTest, OnlyThisUserMayUseTheFolderAndAHeldFileCannotBeChanged) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / ("velmora-private-" + std::to_string(GetCurrentProcessId())) / "Update";
  ASSERT_TRUE(MakePrivateFolder(folder));

  // Wine keeps no access list of a file: it answers with one made from the Unix mode, so the list is
  // read back on Windows only.
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  // The list must be protected from inheritance and hold exactly one entry, an allow entry for the
  // user of this process's token.
  if (!wine) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &list, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the parent's entries are not inherited";
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->AceCount, 1);
    void* entry = nullptr;
    ASSERT_NE(GetAce(list, 0, &entry), FALSE);
    HANDLE token = nullptr;
    ASSERT_NE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token), FALSE);
    // 256 bytes hold the TOKEN_USER and the SID it points to.
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    ASSERT_NE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size),
              FALSE);
    CloseHandle(token);
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // SidStart is the first field of the SID stored inside the entry. EqualSid takes a non-const
    // pointer, hence the cast.
    EXPECT_NE(EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                       reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid),
              FALSE);
    LocalFree(descriptor);
  }

  const std::filesystem::path installer = folder / "VelmoraSetup.exe";
  std::ofstream(installer, std::ios::binary) << "checked";
  {
    // While the file is held, opening it to write fails with a sharing violation, even when every
    // sharing flag is asked for, and deleting it fails too.
    const auto held = HeldFile::Open(installer);
    ASSERT_NE(held, nullptr);
    const HANDLE writer = CreateFileW(installer.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(DeleteFileW(installer.c_str()), FALSE);
    // Reading, as the check and the start do, is let through.
    const HANDLE reader = CreateFileW(installer.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
  }
  // The hold ends with the block, and the file can then be deleted.
  EXPECT_NE(DeleteFileW(installer.c_str()), FALSE);
  // The parent is the per-process folder, which removes "Update" along with it.
  std::filesystem::remove_all(folder.parent_path());
}

TEST(Win32ApplicationVersionTest, ComesFromTheProgramsOwnVersionResource) {
  // The version read at run time must equal the one the build was configured with.
  EXPECT_EQ(ApplicationVersion(), VELMORA_PROJECT_VERSION);
}

TEST(Win32AppDataFolderTest, IsTheRoamingApplicationDataFolder) {
  const std::filesystem::path roaming = RoamingAppDataFolder();
  ASSERT_FALSE(roaming.empty());
  EXPECT_TRUE(std::filesystem::is_directory(roaming)) << roaming;
  wchar_t expected[MAX_PATH];
  ASSERT_NE(GetEnvironmentVariableW(L"APPDATA", expected, MAX_PATH), 0U);
  // Compared without case, the folder must be the one APPDATA names. The settings and update
  // folders lie beneath it.
  EXPECT_EQ(Lower(roaming.string()), Lower(Narrow(expected)));
  EXPECT_EQ(SettingsFolder(), roaming / "Velmora");
  EXPECT_EQ(UpdateFolder(), roaming / "Velmora" / "Update");
}

}  // namespace
}  // namespace velmora::platform
