// The update check without a window, against a real HTTP server on 127.0.0.1.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "signature/release_signature.h"
#include "update/release_version.h"
#include "update/remote_file_download.h"
#include "update/version_check.h"
#include "update/version_history.h"
#include "update/web_update_settings.h"
#include "update_site.h"

namespace velmora::update {
namespace {

using test::UpdateSite;

// Gives the whole test program one QCoreApplication, made before the first test and destroyed
// after the last, for the code under test that needs a Qt application.
class QtEnvironment final : public testing::Environment {
 public:
  void SetUp() override { application_ = std::make_unique<QCoreApplication>(argc_, argv_); }
  void TearDown() override { application_.reset(); }

 private:
  // argc and argv are members rather than locals because QCoreApplication keeps references to them
  // for as long as it lives.
  int argc_ = 1;
  // A writable array, because argv holds pointers to char, not to const char.
  char name_[16] = "update_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
};
// Registers the environment during static initialisation. Google Test takes ownership of it, so
// the pointer is kept only so the call runs.
[[maybe_unused]] testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CompareVersionsTest, ComparesPartsAsNumbersWithMinusOneForAMissingOrNonNumericPart) {
  struct Case {
    const char* running;
    const char* remote;
    int order;  // sign of CompareVersions(remote, running)
  };
  // The last two remote versions must be older than 1.0. "-1" is below 0, and a part too large to
  // read as a number counts as -1 too, not as a huge value.
  for (const Case& c :
       {Case{"2.9.0.220", "2.9.0.221", 1}, Case{"2.9.0.220", "2.10.0.0", 1}, Case{"2.9.0.220", "2.9.0", -1},
        Case{"2.9.0.220", "2.9.0.220", 0}, Case{"2.9.0.0", "2.9.x.5", -1}, Case{"", "0", 1},
        Case{"1.0", "1.-1", -1}, Case{"1.0", "1.99999999999999999999", -1}}) {
    const int order = CompareVersions(c.remote, c.running);
    // Folds any positive or negative result to 1 or -1 so it can be compared with the expected
    // sign.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.remote << " against " << c.running;
  }
}

// Writing a history to XML and parsing it back must give an equal history. The field texts carry
// &, < and quotes, so the writer's escaping is exercised.
TEST(VersionHistoryTest, ReadsBackWhatItWrites) {
  TVersionHistory history;
  history.CurrentVersion = {"2.9.0.220", "2.9.1.0", ""};
  TReleaseEntry production{"2.9.0.220",
                           TReleaseType::rtProduction,
                           "https://example.invalid/r/",
                           "a & b.exe",
                           "/S /D=\"x\"",
                           {"Line <one>", "Line two"},
                           2097152,
                           std::string(64, 'a'),
                           "2026-11-30",
                           ""};
  // The beta entry differs in version, type and an empty description, so an empty description list
  // must also survive the round trip.
  TReleaseEntry beta = production;
  beta.ProgramVersion = "2.9.1.0";
  beta.ProgramReleaseType = TReleaseType::rtBeta;
  beta.VersionDescription = {};
  TReleaseEntry package = production;
  package.ProgramLocationFileName = "velmora_2.9.0.220_amd64.deb";
  package.ProgramPlatform = "Linux";
  history.Releases = {production, beta, package};
  EXPECT_EQ(ParseVersionHistory(VersionHistoryXml(history)), history);
  // The second round trip adds the largest 64-bit serial and a date, which the first one left at
  // their defaults.
  history.Serial = 18446744073709551615U;
  history.Date = "2026-12-11";
  EXPECT_EQ(ParseVersionHistory(VersionHistoryXml(history)), history);
}

// The XML sample in the release documentation must parse and hold the releases the test looks up.
TEST(VersionHistoryTest, TheExampleInTheReleaseDocsIsAValidHistory) {
  QFile readme(QStringLiteral(VELMORA_SOURCE_DIR "/docs/releases.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QByteArray text = readme.readAll();
  const qsizetype start = text.indexOf("```xml\n<?xml version=\"1.0\"?>\n<VelmoraVersionHistory>");
  ASSERT_GE(start, 0);
  const qsizetype end = text.indexOf("```", start + 6);
  // Skips the 7 characters of "```xml\n" and stops before the closing fence. The search for that
  // fence starts at start + 6, past the start of the opening fence, so the opening one is not
  // found again.
  const auto history = ParseVersionHistory(text.mid(start + 7, end - start - 7).toStdString());
  ASSERT_TRUE(history);
  const TReleaseEntry* beta = history->CurrentRelease(TReleaseType::rtBeta, TPlatform::pfWindows);
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->ProgramSize, 2150400u);
  // The sample has a Windows beta but no Linux beta, and its Linux production release is a .deb
  // package.
  EXPECT_EQ(history->CurrentRelease(TReleaseType::rtBeta, TPlatform::pfLinux), nullptr);
  const TReleaseEntry* package = history->CurrentRelease(TReleaseType::rtProduction, TPlatform::pfLinux);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->ProgramLocationFileName, "velmora_2.9.0.221_amd64.deb");
}

// Platform matching is by exact text. An empty name and "Windows" mean Windows, only "Linux" with
// that capital letter means Linux, and any other name matches neither.
TEST(VersionHistoryTest, AReleaseIsForTheSystemItNamesAndWithoutANameForWindows) {
  struct Case {
    const char* platform;
    bool windows;
    bool linux_package;
  };
  for (const Case& c : {Case{"", true, false}, Case{"Windows", true, false}, Case{"Linux", false, true},
                        Case{"linux", false, false}, Case{"macOS", false, false}}) {
    TReleaseEntry release;
    release.ProgramPlatform = c.platform;
    EXPECT_EQ(release.IsFor(TPlatform::pfWindows), c.windows) << c.platform;
    EXPECT_EQ(release.IsFor(TPlatform::pfLinux), c.linux_package) << c.platform;
  }
}

// For Windows the local name is always VelmoraLast.exe, whatever the remote extension. A Linux
// package keeps its extension only when it is a plain one: a name without a dot, or with a slash
// or backslash after the dot, gets none.
TEST(LocalInstallerFileNameTest, KeepsOnlyAPlainExtensionOfAPackage) {
  struct Case {
    const char* platform;
    const char* remote;
    const char* local;
  };
  for (const Case& c :
       {Case{"", "VelmoraSetup-2.0.exe", "VelmoraLast.exe"}, Case{"Windows", "setup.msi", "VelmoraLast.exe"},
        Case{"Linux", "velmora_2.0.0.0_amd64.deb", "VelmoraLast.deb"},
        Case{"Linux", "velmora", "VelmoraLast"}, Case{"Linux", "x.d/eb", "VelmoraLast"},
        Case{"Linux", "x.d\\eb", "VelmoraLast"}}) {
    TReleaseEntry release;
    release.ProgramPlatform = c.platform;
    release.ProgramLocationFileName = c.remote;
    EXPECT_EQ(LocalInstallerFileName(release), QString::fromLatin1(c.local)) << c.remote;
  }
}

// A history is refused as a whole unless every release carries a size and a full-length digest,
// the serial reads as a number, and the root and current versions agree with the releases.
TEST(VersionHistoryTest, RefusesAHistoryThatCannotSayWhatAnInstallerMustBe) {
  const std::string digest(64, '0');
  // Builds a minimal history around one release, with production 1.0 as the only current version
  // unless another is given.
  auto history = [&](const std::string& release,
                     const std::string& current = "<Production>1.0</Production>") {
    return "<VelmoraVersionHistory><CurrentVersions>" + current + "</CurrentVersions><Release>" + release +
           "</Release></VelmoraVersionHistory>";
  };
  const std::string good =
      "<ProgramVersion>1.0</ProgramVersion><ProgramReleaseType>Production</ProgramReleaseType>"
      "<ProgramLocationFileName>s.exe</ProgramLocationFileName><ProgramSize>10</ProgramSize>"
      // Velmora carries no download credentials; a history that still says whether a password is needed
      // reads as any other.
      "<DownloadPasswordRequired>true</DownloadPasswordRequired>"
      "<ProgramSHA256>" +
      digest + "</ProgramSHA256>";
  // The good release carries a DownloadPasswordRequired entry and is still read.
  ASSERT_TRUE(ParseVersionHistory(history(good)));

  // Cuts the text just before the digest element, leaving a release with no digest.
  const std::string without_digest = good.substr(0, good.find("<ProgramSHA256>"));
  const std::string short_digest = without_digest + "<ProgramSHA256>abc</ProgramSHA256>";
  // Replaces the 4 characters ">10<" with ">-10<", so the size becomes negative.
  const std::string bad_size = std::string(good).replace(good.find(">10<"), 4, ">-10<");
  // Replaces the first "Production", 10 characters long, which is the release's type. The current
  // production version 1.0 then has no production release, just as current version 1.1 has none in
  // the later case.
  const std::string beta_type = std::string(good).replace(good.find("Production"), 10, "Beta");
  // Inserts a Serial element right after the opening root tag.
  const auto with_serial = [&](const std::string& serial) {
    return std::string(history(good))
        .insert(std::strlen("<VelmoraVersionHistory>"), "<Serial>" + serial + "</Serial>");
  };
  ASSERT_EQ(ParseVersionHistory(with_serial("7"))->Serial, 7U);
  // Serials must be unsigned numbers that fit in 64 bits: 18446744073709551616 is one more than
  // the largest. Words, negative numbers and empty text are refused as well.
  for (const std::string& text :
       {history(without_digest), history(short_digest), history(bad_size), history(beta_type),
        history(good, "<Production>1.1</Production>"), with_serial("seven"), with_serial("-1"),
        with_serial(""), with_serial("18446744073709551616"), std::string("<VersionHistory/>"),
        std::string("not xml"), std::string()}) {
    EXPECT_FALSE(ParseVersionHistory(text)) << text;
  }
}

// A release is offered only when it is newer than the running version and its type is allowed.
// Allowing beta allows production as well.
TEST(NewerReleasesTest, BetaCountsOnlyWhenAllowed) {
  TVersionHistory history;
  history.CurrentVersion = {"2.9.0.220", "2.9.1.0", "3.0.0.0"};
  for (const TReleaseType type : kReleaseTypes) {
    // Each type gets one release at that type's current version.
    history.Releases.push_back(
        {history.Current(type), type, "", "s.exe", "", {}, 1, std::string(64, 'a'), "", ""});
  }
  const TPlatform windows = TPlatform::pfWindows;
  EXPECT_TRUE(NewerReleases(history, TReleaseType::rtProduction, "2.9.0.220", windows).empty());
  const auto offers = NewerReleases(history, TReleaseType::rtBeta, "2.9.0.220", windows);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].ProgramVersion, "2.9.1.0");

  // Dialog order runs from beta down to production; the highest is the one announced.
  const auto both = NewerReleases(history, TReleaseType::rtBeta, "2.0", windows);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].ProgramReleaseType, TReleaseType::rtBeta);
  EXPECT_EQ(both[1].ProgramReleaseType, TReleaseType::rtProduction);
  EXPECT_EQ(HighestNewerRelease(history, TReleaseType::rtBeta, "2.0", windows)->ProgramVersion, "2.9.1.0");
}

// Linux never sees a Windows installer, and Windows never a Linux package, of the same version.
TEST(NewerReleasesTest, EachSystemIsOfferedOnlyItsOwnFile) {
  UpdateSite site;
  site.AddRelease("3.0.0.0", TReleaseType::rtProduction, "windows", TPlatform::pfWindows);
  site.AddRelease("3.0.0.0", TReleaseType::rtProduction, "linux", TPlatform::pfLinux);
  site.AddRelease("3.1.0.0", TReleaseType::rtBeta, "windows beta", TPlatform::pfWindows);
  const TVersionHistory& history = site.History();

  const auto linux_offers = NewerReleases(history, TReleaseType::rtBeta, "2.0", TPlatform::pfLinux);
  ASSERT_EQ(linux_offers.size(), 1u);
  EXPECT_EQ(linux_offers[0].ProgramLocationFileName, "velmora_3.0.0.0_amd64.deb");
  const auto windows_offers = NewerReleases(history, TReleaseType::rtBeta, "2.0", TPlatform::pfWindows);
  // Windows gets both of its own releases, beta first.
  ASSERT_EQ(windows_offers.size(), 2u);
  EXPECT_EQ(windows_offers[0].ProgramLocationFileName, "VelmoraSetup-3.1.0.0.exe");
  EXPECT_EQ(windows_offers[1].ProgramLocationFileName, "VelmoraSetup-3.0.0.0.exe");
}

// Counts are whole kilobytes of 1024 bytes: 120 × 1024 bytes gives 120, and 512 and 1536 bytes
// give 0 and 2.
TEST(ProgressTextTest, KilobytesRoundedToWholeNumbers) {
  EXPECT_EQ(ProgressText(120 * 1024, 2048 * 1024), QStringLiteral("120 / 2048 KB"));
  EXPECT_EQ(ProgressText(512, 1536), QStringLiteral("0 / 2 KB"));
  EXPECT_EQ(ProgressText(0, 0), QStringLiteral("0 / 0 KB"));
}

// Each test gets its own local site and an empty local folder.
class DownloadTest : public testing::Test {
 protected:
  UpdateSite site_;
  QTemporaryDir local_;
};

TEST_F(DownloadTest, AVerifiedInstallerArrivesWithProgressEndingEmpty) {
  const QByteArray installer(300 * 1024, 'v');
  // The release is for Windows, so the downloaded file is named VelmoraLast.exe.
  const TReleaseEntry release =
      site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, installer, TPlatform::pfWindows);
  QStringList texts;
  // The callback gathers every progress text in the order it arrives.
  const TDownloadResult result = DownloadInstaller(site_.Url(), release, local_.path(),
                                                   [&](const QString& text) { texts.append(text); });
  EXPECT_EQ(result.Error, QString());
  EXPECT_EQ(result.FileName, local_.filePath(QStringLiteral("VelmoraLast.exe")));
  EXPECT_EQ(ReadAll(result.FileName), installer);
  ASSERT_GE(texts.size(), 2);
  // The last text is empty, and the one before it is the full count: 300 × 1024 bytes shown as 300
  // of 300 KB.
  EXPECT_EQ(texts.back(), QString());
  EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("300 / 300 KB"));
}

// The history always describes the real 64 KB installer. The site serves it with one byte changed,
// only its first 1000 bytes, or whole from the cut/ path, and each case must end with no file at
// all.
TEST_F(DownloadTest, AnInstallerThatIsNotWhatTheHistorySaysLeavesNoFile) {
  const QByteArray installer(64 * 1024, 'v');
  struct Case {
    const char* what;
    QByteArray served;
    const char* path;
  };
  QByteArray tampered = installer;
  tampered[100] = 'x';
  for (const Case& c :
       {Case{"wrong digest", tampered, "releases/"}, Case{"truncated", installer.left(1000), "releases/"},
        Case{"closed mid-transfer", installer, "cut/releases/"}}) {
    UpdateSite site;
    TReleaseEntry release =
        site.AddRelease("9.0.0.0", TReleaseType::rtProduction, c.served, TPlatform::pfWindows);
    // Size and digest are set from the real installer, so they differ from what the site serves in
    // each case.
    release.ProgramSize = static_cast<std::uint64_t>(installer.size());
    release.ProgramSha256 = test::Sha256Hex(installer).toStdString();
    release.ProgramLocationPath = c.path;
    // An earlier download of that name must not survive a failed one either.
    QFile old(local_.filePath(QStringLiteral("VelmoraLast.exe")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    const TDownloadResult result = DownloadInstaller(site.Url(), release, local_.path());
    EXPECT_EQ(result.FileName, QString()) << c.what;
    EXPECT_FALSE(QFile::exists(local_.filePath(QStringLiteral("VelmoraLast.exe")))) << c.what;
    // Hidden files are listed too, so a leftover partial download would show.
    EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.what;
  }
}

// A refused connection on the loopback must fail well within the connect timeout, with 500 ms of
// slack. A file the site does not have and an empty location must also give no file.
TEST_F(DownloadTest, AClosedPortFailsAtOnceAndAMissingFileFailsToo) {
  QElapsedTimer clock;
  clock.start();
  const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(test::ClosedLoopbackPort());
  EXPECT_EQ(LoadFile(closed, kVersionFileName, local_.path(), kLocalVersionInfoFileName).FileName, QString());
  EXPECT_LT(clock.elapsed(), TTransferTimeouts{}.ConnectMs + 500);
  EXPECT_EQ(
      LoadFile(site_.Url(), QStringLiteral("nothing.xml"), local_.path(), kLocalVersionInfoFileName).FileName,
      QString());
  EXPECT_EQ(LoadFile(QString(), kVersionFileName, local_.path(), kLocalVersionInfoFileName).FileName,
            QString());
}

#ifndef _WIN32
// A listener whose queue is full: the kernel drops further handshakes, so a connection to it never
// completes, as to a host that does not answer.
class SilentListener final {
 public:
  // Binding to port 0 on the loopback lets the system pick a free port, which getsockname reads
  // back. The socket then listens with a backlog of 0.
  SilentListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
      return;
    }
    port_ = ntohs(address.sin_port);
    // Three non-blocking connections fill the queue. Their results are not checked: they only need
    // to occupy it, so the test's own connection is left waiting.
    for (int& filler : fillers_) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&address), length);
    }
  }
  // Closes the three filler connections first, then the listener.
  ~SilentListener() {
    for (const int filler : fillers_) {
      close(filler);
    }
    close(listener_);
  }
  // Copying is deleted because the object owns the descriptors its destructor closes.
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int fillers_[3] = {-1, -1, -1};
  int port_ = 0;
};

// Neither a server that never answers nor one that stops sending holds the download for longer than
// its timeouts, and each says which it was.
TEST_F(DownloadTest, AServerThatNeverAnswersOrStopsSendingIsGivenUpWithItsReason) {
  SilentListener silent;
  struct Case {
    const char* what;
    QString url;
    const char* error;
  };
  // The first case connects to the full listener. The second uses the site's announce/ path for a
  // server that stops sending.
  const Case cases[] = {
      {"never answers", QStringLiteral("http://127.0.0.1:%1/").arg(silent.Port()),
       "Connection to 127.0.0.1 timed out"},
      {"stops sending", site_.Url() + QLatin1String("announce/"), "No data from 127.0.0.1 for 2 s"},
  };
  for (const Case& c : cases) {
    TDownloadOptions options;
    // Long enough that a loaded machine sends the request in time; the silent listener still takes all of it.
    options.Timeouts = TTransferTimeouts{1000, 2000};
    QElapsedTimer clock;
    clock.start();
    const TDownloadResult result =
        LoadFile(c.url, QStringLiteral("file.xml"), local_.path(), QStringLiteral("file.xml"), options);
    // 8 s leaves room for either timeout on a slow machine, and the lower bound shows the timeout
    // was actually waited for.
    EXPECT_LT(clock.elapsed(), 8000) << c.what;
    // Qt's coarse timers may fire up to 5 % early, and a loaded machine reads its clock late.
    EXPECT_GE(clock.elapsed(), 900) << c.what;
    // The error text says which of the two timeouts ended the transfer.
    EXPECT_EQ(result.Error.toStdString(), c.error) << c.what;
    EXPECT_EQ(result.FileName, QString()) << c.what;
    // No partial file is left in either case.
    EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.what;
  }
}
#endif

// A packaged build trusts the key it was built with, whatever the environment of the moment says.
TEST(ReleaseKeyTest, TheEnvironmentCountsOnlyInABuildWithoutAKey) {
  // Two unrelated keys, so the test can tell which one was chosen.
  const std::string built_in = ToBase64(MakeKeyPair().Public);
  const std::string environment = ToBase64(MakeKeyPair().Public);
  struct Case {
    std::string built_in;
    std::string environment;
    std::optional<TPublicKey> chosen;
  };
  // A valid built-in key always wins, and the environment counts only when the built-in text is
  // empty. A built-in text that does not decode gives no key rather than falling back, and so does
  // an environment text that does not decode.
  for (const Case& c :
       {Case{built_in, environment, KeyFromBase64(built_in)}, Case{built_in, "", KeyFromBase64(built_in)},
        Case{"", environment, KeyFromBase64(environment)}, Case{"", "", std::nullopt},
        Case{"garbage", environment, std::nullopt}, Case{"", "garbage", std::nullopt}}) {
    EXPECT_EQ(ChooseReleaseKey(c.built_in, c.environment), c.chosen) << c.built_in << " / " << c.environment;
  }
}

class FetchVersionHistoryTest : public testing::Test {
 protected:
  // Lists hidden files too, so temporary or partial files left by a fetch show up.
  QStringList LocalFiles() const { return QDir(local_.path()).entryList(QDir::Files | QDir::Hidden); }
  // Replaces a file in the site's folder after it was published, without signing anything again.
  void Overwrite(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(site_.Folder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  UpdateSite site_;
  QTemporaryDir local_;
};

TEST_F(FetchVersionHistoryTest, ASignedHistoryIsReadAndOnlyItsCopyStays) {
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  site_.Publish();
  QString failure;
  EXPECT_EQ(FetchVersionHistory(site_.Url(), local_.path(), &failure), site_.History())
      << failure.toStdString();
  // Only the local copy of the history remains, with no signature file or partial download beside
  // it.
  EXPECT_EQ(LocalFiles(), QStringList{kLocalVersionInfoFileName});
}

TEST_F(FetchVersionHistoryTest, AHistoryWithoutAValidSignatureIsNotReadAndLeavesNothing) {
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  // The text the site signs. The forged text below is served in its place in one case.
  const QByteArray signed_text = QByteArray::fromStdString(VersionHistoryXml(site_.History()));
  // Someone on the path raises the version and serves a package of their own with its own digest.
  TVersionHistory forged = site_.History();
  forged.CurrentVersion[0] = "10.0.0.0";
  forged.Releases[0].ProgramVersion = "10.0.0.0";
  forged.Releases[0].ProgramSha256 = std::string(64, 'f');
  const QByteArray forged_text = QByteArray::fromStdString(VersionHistoryXml(forged));
  struct Case {
    const char* what;
    std::function<void()> publish;
    const char* reason;
  };
  // Each case publishes over the same site and must fail with its reason, leaving the local folder
  // empty.
  const Case cases[] = {{"no signature", [&] { site_.PublishUnsigned(signed_text); }, "is not signed"},
                        {"signed by another key", [&] { site_.PublishSignedBy(signed_text, MakeKeyPair()); },
                         "does not carry a valid signature"},
                        {"changed after signing",
                         [&] {
                           // The history is signed and published, then replaced by the forged
                           // text, so the signature no longer fits what is served.
                           site_.PublishText(signed_text);
                           Overwrite(QStringLiteral("VelmoraVersion.xml"), forged_text);
                         },
                         "does not carry a valid signature"},
                        {"signature that is no signature",
                         [&] {
                           // The signature file is replaced by an HTML page, as a server might
                           // send for a missing file.
                           site_.PublishText(signed_text);
                           Overwrite(QStringLiteral("VelmoraVersion.xml.sig"), "<html>404</html>");
                         },
                         "does not carry a valid signature"}};
  for (const Case& c : cases) {
    c.publish();
    QString failure;
    EXPECT_FALSE(FetchVersionHistory(site_.Url(), local_.path(), &failure)) << c.what;
    EXPECT_TRUE(failure.contains(QLatin1String(c.reason))) << c.what << ": " << failure.toStdString();
    EXPECT_EQ(LocalFiles(), QStringList()) << c.what;
  }
}

// The serial of the newest history seen is kept in a file. An older serial, or 0 once a serial has
// been seen, is refused, while an equal serial is taken.
TEST_F(FetchVersionHistoryTest, AHistoryOlderThanOneAlreadySeenIsRefused) {
  // The seen folder does not exist yet, so storing the serial must create it.
  const QString seen = local_.filePath(QStringLiteral("seen/VelmoraVersionSerial"));
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  struct Step {
    const char* what;
    std::uint64_t serial;  // 0: a history from before serials
    bool taken;
    std::uint64_t remembered;
  };
  const Step steps[] = {
      {"a history from before serials, none seen", 0, true, 0},
      {"the first with a serial", 5, true, 5},
      {"the same one again", 5, true, 5},
      {"an older one", 4, false, 5},
      {"one from before serials, after one with a serial", 0, false, 5},
      {"a newer one", 6, true, 6},
  };
  for (const Step& step : steps) {
    site_.History().Serial = step.serial;
    site_.Publish();
    QString failure;
    const auto history = FetchVersionHistory(site_.Url(), local_.path(), &failure, seen);
    EXPECT_EQ(history.has_value(), step.taken) << step.what;
    if (!step.taken) {
      EXPECT_TRUE(failure.contains(QStringLiteral("is an older version history (serial %1) than one already "
                                                  "seen (serial %2)")
                                       .arg(step.serial)
                                       .arg(step.remembered)))
          << step.what << ": " << failure.toStdString();
    }
    QFile file(seen);
    // A missing file reads as "0", so the first step passes whether or not a serial of 0 was
    // stored.
    const QByteArray remembered = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("0");
    EXPECT_EQ(remembered, QByteArray::number(static_cast<qulonglong>(step.remembered))) << step.what;
  }
}

TEST_F(FetchVersionHistoryTest, WithoutAReleaseKeyNothingIsFetched) {
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  site_.Publish();
  const QByteArray key = qgetenv("VELMORA_RELEASE_PUBLIC_KEY");
  // Removing the environment key leaves the fetch without a release key.
  qunsetenv("VELMORA_RELEASE_PUBLIC_KEY");
  QString failure;
  EXPECT_FALSE(FetchVersionHistory(site_.Url(), local_.path(), &failure));
  // Restored before the checks, so later tests have the key even if one of these checks fails.
  qputenv("VELMORA_RELEASE_PUBLIC_KEY", key);
  EXPECT_TRUE(failure.contains(QLatin1String("no release key"))) << failure.toStdString();
  // An empty result means no request reached the site while the test waited.
  EXPECT_EQ(site_.Server().NextRequest(200), "");
}

// What is larger than any history is refused once that shows, not read to its end first.
TEST_F(FetchVersionHistoryTest, AHistoryLargerThanTheCapIsRefusedWithoutReadingItWhole) {
  // One byte over the cap, served at the site's plain, endless/ and announce/ paths. Each must be
  // refused within 5 seconds with a message naming the cap.
  site_.PublishText(QByteArray(static_cast<qsizetype>(kMaxHistorySize) + 1, ' '));
  for (const char* path : {"", "endless/", "announce/"}) {
    QElapsedTimer clock;
    clock.start();
    QString failure;
    EXPECT_FALSE(FetchVersionHistory(site_.Url() + QLatin1String(path), local_.path(), &failure)) << path;
    EXPECT_LT(clock.elapsed(), 5000) << path;
    EXPECT_TRUE(failure.contains(QStringLiteral("is larger than %1 bytes").arg(kMaxHistorySize)))
        << path << ": " << failure.toStdString();
    EXPECT_EQ(LocalFiles(), QStringList()) << path;
  }
}

// The settings live in a real settings file in one temporary folder, and downloads go to an Update
// folder in another.
class VersionCheckTest : public testing::Test {
 protected:
  VersionCheckTest() { settings_.LocalDirectory = data_.filePath(QStringLiteral("Update")); }

  QTemporaryDir config_;
  QTemporaryDir data_;
  // Declared after config_ because members are built in declaration order and this path comes from
  // config_. store_ likewise follows file_, which it uses.
  app::TSettingsFile file_{config_.filePath(QStringLiteral("Velmora/Velmora.xml"))};
  TWebUpdateStore store_{file_};
  TWebUpdateSettings settings_;
  UpdateSite site_;
};

TEST_F(VersionCheckTest, SevenDaysDoesNotCheckOneDayAfterTheLastCheck) {
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  site_.Publish();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  settings_.CheckFrequency = 7;
  // The last check was one day ago and checks run every 7 days, so none is due.
  settings_.LastCheck = now.addDays(-1);
  store_.Store(settings_);
  const QByteArray before = ReadAll(file_.Path());

  const TVersionCheckOutcome outcome = RunVersionCheck(store_, settings_, now, site_.Url(), "1.0.0.0");
  EXPECT_FALSE(outcome.Due);
  // No request reaches the site, and the settings file stays byte for byte as it was.
  EXPECT_EQ(site_.Server().NextRequest(200), "");
  EXPECT_EQ(ReadAll(file_.Path()), before);

  // Eight days after it, the check is due again.
  TWebUpdateSettings later = settings_;
  // Seven days on from now is eight days after the last check, so the check is due and asks for
  // the history file. The time it was given is stored as the last check.
  const TVersionCheckOutcome due = RunVersionCheck(store_, later, now.addDays(7), site_.Url(), "1.0.0.0");
  EXPECT_TRUE(due.Due);
  EXPECT_EQ(site_.Server().NextRequest(2000), "/VelmoraVersion.xml");
  ASSERT_EQ(due.Offers.size(), 1u);
  EXPECT_EQ(store_.Load({}).LastCheck, now.addDays(7));
}

TEST_F(VersionCheckTest, AtStartupChecksEveryTimeAndKeepsAReadableLocalCopy) {
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  site_.AddRelease("9.1.0.0", TReleaseType::rtBeta, "y");
  site_.Publish();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int run = 0; run < 2; ++run) {
    const TVersionCheckOutcome outcome =
        RunVersionCheck(store_, settings_, now.addSecs(run), site_.Url(), "1.0");
    EXPECT_TRUE(outcome.Due);
    ASSERT_TRUE(outcome.History);
    EXPECT_EQ(outcome.History, site_.History());
    ASSERT_EQ(outcome.Offers.size(), 1u) << "production only";
  }
  // The copy kept in the local Update folder parses to the same history.
  const QByteArray copy = ReadAll(data_.filePath(QStringLiteral("Update/VelmoraVersionLocal.xml")));
  EXPECT_EQ(ParseVersionHistory(copy.toStdString()), site_.History());
}

// Whatever folder is set, the folder used ends up with owner-only permissions and is not a shared
// temporary one. A symbolic link or no folder at all gives way to the cache folder.
TEST_F(VersionCheckTest, DownloadsGoToAFolderOnlyItsOwnerCanChange) {
  site_.AddRelease("9.0.0.0", TReleaseType::rtProduction, "x");
  site_.Publish();
  QTemporaryDir cache;
  const QByteArray shared_cache = qgetenv("XDG_CACHE_HOME");
  // Points the cache at this test's folder so the fallback path is known. The shared value is
  // restored at the end.
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  const QString fallback = cache.filePath(QStringLiteral("Velmora/Update"));
  const QString wide_open = data_.filePath(QStringLiteral("wide-open"));
  QDir().mkpath(wide_open);
  // 0x7777 sets every Qt permission flag for the owner, the user, the group and others.
  QFile::setPermissions(wide_open, QFileDevice::Permissions(0x7777));
  const QString elsewhere = data_.filePath(QStringLiteral("elsewhere"));
  QDir().mkpath(elsewhere);
  const QString link = data_.filePath(QStringLiteral("link"));
  QFile::link(elsewhere, link);
  // Qt reports the current user's own permissions under the User flags as well as the Owner flags,
  // so both sets appear for a folder only its owner may use.
  const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser;
  const struct {
    const char* what;
    QString directory;
    QString used;
  } cases[] = {
      {"a new folder", data_.filePath(QStringLiteral("new/Update")),
       data_.filePath(QStringLiteral("new/Update"))},
      {"a folder open to everyone", wide_open, wide_open},
      {"a symbolic link", link, fallback},
      {"none", QString(), fallback},
  };
  for (const auto& c : cases) {
    TWebUpdateStore store(file_);
    TWebUpdateSettings settings;
    settings.LocalDirectory = c.directory;
    store.Store(settings);
    const TVersionCheckOutcome outcome =
        RunVersionCheck(store, settings, QDateTime::currentDateTimeUtc(), site_.Url(), "1.0");
    // The outcome reports the folder actually used.
    EXPECT_EQ(outcome.LocalDirectory.toStdString(), c.used.toStdString()) << c.what;
    EXPECT_TRUE(outcome.History) << c.what;
    // Even the folder that was open to everyone ends up owner-only.
    EXPECT_EQ(QFile::permissions(c.used), owner_only) << c.what;
    EXPECT_FALSE(c.used.startsWith(QDir::tempPath() + QStringLiteral("/VelmoraUpdate"))) << c.what;
  }
  // Writing went to the fallback folder, not through the link into the folder it points at.
  EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing went through the link";
  qputenv("XDG_CACHE_HOME", shared_cache);
}

// FileIsExpected accepts only a file of the exact size and digest, and treats a missing file as
// not the expected one.
TEST(FileIsExpectedTest, OnlyTheVerifiedBytesAreTheExpectedFile) {
  QTemporaryDir folder;
  const QByteArray installer(4096, 'i');
  const TExpectedFile expected{4096, test::Sha256Hex(installer)};
  QByteArray changed = installer;
  changed[100] = 'X';
  const struct {
    const char* what;
    std::optional<QByteArray> content;
    bool matches;
  } cases[] = {
      {"as downloaded", installer, true},
      {"one byte changed", changed, false},
      {"one byte more", installer + "!", false},
      {"cut short", installer.left(4095), false},
      {"gone", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const QString name = folder.filePath(QStringLiteral("VelmoraLast.exe"));
    // Removed first so each case starts with no file, and the gone case really has none.
    QFile::remove(name);
    if (c.content) {
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(*c.content);
    }
    EXPECT_EQ(FileIsExpected(name, expected), c.matches) << c.what;
  }
}

TEST_F(VersionCheckTest, AHistoryThatDoesNotParseEndsTheCheckQuietlyButCountsAsACheck) {
  site_.PublishText("<html>503 Service Unavailable</html>");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  settings_.CheckFrequency = 1;
  const TVersionCheckOutcome outcome = RunVersionCheck(store_, settings_, now, site_.Url(), "1.0");
  // A page that is not a history gives no history and no offers, yet the check counts as made and
  // its time is stored as the last check.
  EXPECT_TRUE(outcome.Due);
  EXPECT_FALSE(outcome.History);
  EXPECT_TRUE(outcome.Offers.empty());
  EXPECT_EQ(store_.Load({}).LastCheck, now);
}

// Storing the update settings must replace the old WebUpdate subtree and keep every other entry of
// the shared file. The stored values must read back unchanged after a restart.
TEST(WebUpdateStoreTest, ReplacesOnlyItsOwnSubtreeInTheOneSettingsFileAndSurvivesARestart) {
  QTemporaryDir folder;
  const QString name = folder.filePath(QStringLiteral("Velmora/Velmora.xml"));
  QDir().mkpath(folder.filePath(QStringLiteral("Velmora")));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A Port entry belonging to the window, plus an old WebUpdate subtree that Store must drop.
  file.write(
      "<Configuration><Velmora><Port>6001</Port></Velmora><WebUpdate><Old/></WebUpdate></Configuration>");
  file.close();

  TWebUpdateSettings settings;
  settings.AllowedReleaseType = TReleaseType::rtBeta;
  settings.CheckFrequency = 15;
  settings.LastCheck = QDateTime(QDate(2026, 12, 1), QTime(10, 30), Qt::UTC);
  settings.LocalDirectory = QStringLiteral("/home/driver/.local/share/Velmora/Update");
  settings.LocationHTTP = {
      {QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("http://127.0.0.1:8081/")},
      QStringLiteral("VelmoraVersion.xml")};
  {
    // Both objects live only inside this block, so the file is read back after they are gone.
    app::TSettingsFile running(name);
    const TWebUpdateStore store(running);
    store.Store(settings);
    EXPECT_TRUE(store.HasEntries());
    // The window keeps writing its own entries through the same file.
    running.WriteInteger("Velmora\\Port", 6002);
  }
  const QByteArray text = ReadAll(name);
  // The Port written after Store is kept, so Store changed only its own subtree.
  EXPECT_TRUE(text.contains("<Port>6002</Port>"));
  EXPECT_FALSE(text.contains("<Old"));
  // Exactly one WebUpdate section remains, and no lock file is left behind.
  EXPECT_EQ(text.count("<WebUpdate>"), 1);
  EXPECT_FALSE(QFile::exists(name + QStringLiteral(".lock")));

  // The next start reads back what was stored; missing entries keep their defaults.
  app::TSettingsFile restarted(name);
  const TWebUpdateStore store(restarted);
  // A load with empty defaults gives back exactly what was stored.
  EXPECT_EQ(store.Load({}), settings);
  // Once two entries are deleted, Load uses the given defaults for just those, while stored
  // entries such as LastCheck keep their values.
  restarted.DeleteEntry("WebUpdate\\LocalDirectory");
  restarted.DeleteEntry("WebUpdate\\LocationHTTP");
  TWebUpdateSettings defaults;
  defaults.LocalDirectory = QStringLiteral("/elsewhere");
  const TWebUpdateSettings partial = store.Load(defaults);
  EXPECT_EQ(partial.LocalDirectory, QStringLiteral("/elsewhere"));
  // No default was given for LocationHTTP, so it comes back empty.
  EXPECT_EQ(partial.LocationHTTP, TLocationHTTP{});
  EXPECT_EQ(partial.LastCheck, settings.LastCheck);

  // Never checked: no date.
  settings.LastCheck = {};
  store.Store(settings);
  // The cleared date reads back as an invalid QDateTime, not as some default date.
  EXPECT_FALSE(store.Load({}).LastCheck.isValid());
}

}  // namespace
}  // namespace velmora::update
