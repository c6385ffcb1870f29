/*
 * Runs the update check. It decides whether a check is due, finds a private folder for downloads,
 * fetches the signed version history, and picks the releases newer than the running version.
 * FetchVersionHistory is the path of trust: it downloads the history and its detached signature,
 * and verifies the signature with a release key that is built in or, failing that, taken from the
 * environment. It then parses the bytes, rejects a serial lower than the one remembered on disk,
 * and only after that rewrites the local copy. DownloadInstaller fetches one chosen release
 * against the size and SHA-256 given by that verified history.
 */
#include "update/version_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "platform/app_data_folder.h"
#include "platform/private_folder.h"
#include "update/release_version.h"

#ifndef VELMORA_DEFAULT_UPDATE_URL
// Without a value at build time the default is empty, so only VELMORA_UPDATE_URL can supply a
// location.
#define VELMORA_DEFAULT_UPDATE_URL ""
#endif
#ifndef VELMORA_RELEASE_PUBLIC_KEY
// Empty means no key is built in, and ChooseReleaseKey then looks at the environment.
#define VELMORA_RELEASE_PUBLIC_KEY ""
#endif

namespace velmora::update {
namespace {

bool IsHttp(const QUrl& url) {
  // A host is required, so a relative path or a URL without a host is rejected even when QUrl
  // calls it valid.
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QString AsDirectory(QString location) {
  if (!location.isEmpty() && !location.endsWith(QLatin1Char('/'))) {
    location += QLatin1Char('/');
  }
  return location;
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The serial in a file of SeenSerialFileName, 0 when there is none.
std::uint64_t ReadSerial(const QString& name) {
  bool number = false;
  // Anything other than a plain number after trimming reads as 0, and so does an empty or
  // unreadable file.
  const std::uint64_t serial = QString::fromLatin1(ReadFile(name)).trimmed().toULongLong(&number);
  return number ? serial : 0;
}

}  // namespace

QString FallbackUpdateDirectory() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  // The result is empty when the platform gives no cache folder, and MakePrivateDirectory then
  // refuses it.
  return cache.isEmpty() ? QString() : cache + QStringLiteral("/Velmora/Update");
}

bool MakePrivateDirectory(const QString& directory) {
  // An empty name is refused before the platform call.
  return !directory.isEmpty() &&
         platform::MakePrivateFolder(std::filesystem::path(directory.toStdU16String()));
}

QString UpdateBaseLocation() {
  QString location = qEnvironmentVariable("VELMORA_UPDATE_URL");
  if (location.isEmpty()) {
    location = QStringLiteral(VELMORA_DEFAULT_UPDATE_URL);
  }
  // The location is trimmed and given a trailing slash before it is checked. One that is not http
  // or https with a host becomes empty, which means there is no update location.
  location = AsDirectory(location.trimmed());
  return IsHttp(QUrl(location)) ? location : QString();
}

std::optional<TPublicKey> ChooseReleaseKey(std::string_view built_in, std::string_view environment) {
  // A built-in key always wins, so the environment can supply a key only to a build that has none.
  const std::string_view chosen = built_in.empty() ? environment : built_in;
  // A non-empty text that is not a valid key gives nullopt; there is no fall back to the other
  // source.
  return chosen.empty() ? std::nullopt : KeyFromBase64(chosen);
}

std::optional<TPublicKey> ReleasePublicKey() {
  return ChooseReleaseKey(VELMORA_RELEASE_PUBLIC_KEY,
                          qEnvironmentVariable("VELMORA_RELEASE_PUBLIC_KEY").trimmed().toStdString());
}

QString LocalInstallerFileName(const TReleaseEntry& release) {
  // A Windows release always gets the fixed name kLocalInstallerFileName.
  if (release.IsFor(TPlatform::pfWindows)) {
    return kLocalInstallerFileName;
  }
  // Only a plain extension is taken over: the local name must never come to point anywhere else.
  const QString name = QString::fromStdString(release.ProgramLocationFileName);
  // Without a dot, lastIndexOf gives -1 and mid(0) returns the whole name; the contains check
  // below rejects that case.
  const QString extension = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
  // For example, "setup.dmg" keeps "dmg" and gives "VelmoraLast.dmg". A name whose last dot is
  // followed by a slash, or by more than eight characters, gives a bare "VelmoraLast".
  const bool plain = name.contains(QLatin1Char('.')) && !extension.isEmpty() && extension.size() <= 8 &&
                     std::all_of(extension.begin(), extension.end(), [](QChar c) {
                       return c.isDigit() || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') ||
                              (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z');
                     });
  return QStringLiteral("VelmoraLast") + (plain ? QLatin1Char('.') + extension : QString());
}

QString SeenSerialFileName() {
  const std::filesystem::path folder = platform::UpdateFolder();
  // The result is empty when the platform has no update folder, and then no serial is read or
  // remembered.
  return folder.empty() ? QString()
                        : QDir::fromNativeSeparators(QString::fromStdWString(folder.wstring())) +
                              QStringLiteral("/VelmoraVersionSerial");
}

QString DefaultUpdateDirectory() {
  const std::filesystem::path folder = platform::UpdateFolder();
  if (folder.empty()) {
    return FallbackUpdateDirectory();
  }
  // Native separators become '/', so the names below are joined with '/' on every platform.
  const QString directory = QDir::fromNativeSeparators(QString::fromStdWString(folder.wstring()));
  // Earlier versions kept the update files in the user's local data folder; they move once, beside the
  // settings, where a roaming profile takes them along.
  const QDir legacy(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    QStringLiteral("/Velmora/Update"));
  // Files move only when the old folder exists, is not the new folder itself, and the new folder
  // can be created. A file already at the target is kept, and the old copy is left where it was.
  if (legacy.exists() && QDir(legacy.absolutePath()) != QDir(directory) && QDir().mkpath(directory)) {
    for (const QString& name : legacy.entryList(QDir::Files)) {
      const QString target = directory + QLatin1Char('/') + name;
      if (!QFile::exists(target)) {
        QFile::rename(legacy.filePath(name), target);
      }
    }
    QDir().rmdir(legacy.absolutePath());  // only when nothing is left in it
  }
  return directory;
}

QString ReleaseLocation(const QString& base, const TReleaseEntry& release) {
  const QUrl path(AsDirectory(QString::fromStdString(release.ProgramLocationPath)));
  const QUrl location = QUrl(base).resolved(path);
  // A result that is not http or https with a host becomes empty, and LoadFile treats that as
  // nothing to fetch.
  return IsHttp(location) ? AsDirectory(location.toString()) : QString();
}

std::vector<TReleaseEntry> NewerReleases(const TVersionHistory& history, TReleaseType allowed,
                                         const std::string& running, TPlatform platform) {
  std::vector<TReleaseEntry> releases;
  // Types are visited from the end of kReleaseTypes backwards, so the result holds them in that
  // reverse order, at most one release per type.
  for (auto type = kReleaseTypes.rbegin(); type != kReleaseTypes.rend(); ++type) {
    // Alpha releases are never offered, and beta releases are offered only when beta is the
    // allowed type.
    if (*type == TReleaseType::rtAlpha ||
        (*type == TReleaseType::rtBeta && allowed != TReleaseType::rtBeta)) {
      continue;
    }
    const TReleaseEntry* release = history.CurrentRelease(*type, platform);
    // Only strictly newer versions count; a release equal to the running one is not an offer.
    if (release != nullptr && CompareVersions(release->ProgramVersion, running) > 0) {
      releases.push_back(*release);
    }
  }
  return releases;
}

std::optional<TReleaseEntry> HighestNewerRelease(const TVersionHistory& history, TReleaseType allowed,
                                                 const std::string& running, TPlatform platform) {
  std::optional<TReleaseEntry> highest;
  for (TReleaseEntry& release : NewerReleases(history, allowed, running, platform)) {
    // The comparison is strictly greater, so of two equal versions the one found first stays.
    if (!highest || CompareVersions(release.ProgramVersion, highest->ProgramVersion) > 0) {
      highest = std::move(release);
    }
  }
  return highest;
}

std::optional<TVersionHistory> FetchVersionHistory(const QString& base, const QString& local_directory,
                                                   QString* failure, const QString& seen_serial_file) {
  const QString local_signature = kLocalVersionInfoFileName + QStringLiteral(".sig");
  // fail always returns nullopt, so every rejection below can simply return fail(...).
  const auto fail = [&](const QString& why) {
    if (failure != nullptr) {
      *failure = why;
    }
    // Nothing unverified stays on the disk, where it could be taken for a history we trusted.
    QFile::remove(QDir(local_directory).filePath(kLocalVersionInfoFileName));
    QFile::remove(QDir(local_directory).filePath(local_signature));
    return std::nullopt;
  };
  // The key is checked before any download, so a build without a key never reaches the network.
  const auto key = ReleasePublicKey();
  if (!key) {
    return fail(QStringLiteral("no release key is built in, so no version history can be trusted"));
  }
  // Each file is fetched with a size cap only, because nothing about its content can be known
  // before it is verified.
  const auto fetch = [&](const QString& remote, const QString& local, std::uint64_t max_size) {
    TDownloadOptions options;
    options.MaxSize = max_size;
    TDownloadResult download = LoadFile(base, remote, local_directory, local, options);
    // LoadFile can fail without giving a reason, for example when base is empty, so every failure
    // gets at least a generic one.
    if (download.FileName.isEmpty() && download.Error.isEmpty()) {
      download.Error = QStringLiteral("the transfer failed");
    }
    return download;
  };
  const TDownloadResult download = fetch(kVersionFileName, kLocalVersionInfoFileName, kMaxHistorySize);
  if (download.FileName.isEmpty()) {
    return fail(QStringLiteral("cannot fetch %1%2: %3").arg(base, kVersionFileName, download.Error));
  }
  // These bytes, read once, are the ones that get verified and parsed.
  const QByteArray bytes = ReadFile(download.FileName);
  const TDownloadResult signature = fetch(kSignatureFileName, local_signature, kMaxSignatureSize);
  if (signature.FileName.isEmpty()) {
    return fail(QStringLiteral("%1%2 is not signed: cannot fetch %1%3: %4")
                    .arg(base, kVersionFileName, kSignatureFileName, signature.Error));
  }
  const QByteArray signature_text = ReadFile(signature.FileName);
  // The signature file is not kept once its text has been read.
  QFile::remove(signature.FileName);
  // The signature covers the exact bytes downloaded, checked before any parsing.
  if (!SignatureMatches(
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
          std::string_view(signature_text.constData(), static_cast<std::size_t>(signature_text.size())),
          *key)) {
    return fail(QStringLiteral("%1%2 does not carry a valid signature of the release key in %1%3")
                    .arg(base, kVersionFileName, kSignatureFileName));
  }
  auto history =
      ParseVersionHistory(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!history) {
    return fail(QStringLiteral("%1%2 is not a version history").arg(base, kVersionFileName));
  }
  // Without a serial file, seen is 0 and any serial passes.
  const std::uint64_t seen = seen_serial_file.isEmpty() ? 0 : ReadSerial(seen_serial_file);
  // An equal serial passes, so fetching the same history again is not treated as a rollback.
  if (history->Serial < seen) {
    return fail(QStringLiteral("%1%2 is an older version history (serial %3) than one already seen (serial "
                               "%4): it could hide newer releases")
                    .arg(base, kVersionFileName)
                    .arg(history->Serial)
                    .arg(seen));
  }
  // The remembered serial is written only when it rises. QSaveFile keeps the old number in place
  // until the new one is fully written.
  if (history->Serial > seen && !seen_serial_file.isEmpty() &&
      QDir().mkpath(QFileInfo(seen_serial_file).absolutePath())) {
    QSaveFile remembered(seen_serial_file);
    if (remembered.open(QIODevice::WriteOnly)) {
      remembered.write(QByteArray::number(static_cast<qulonglong>(history->Serial)) + '\n');
      remembered.commit();
    }
  }
  // The local copy keeps what was understood, in our own layout.
  const std::string text = VersionHistoryXml(*history);
  // If open or commit fails, the verified file as downloaded stays in place.
  QSaveFile copy(download.FileName);
  if (copy.open(QIODevice::WriteOnly)) {
    copy.write(text.data(), static_cast<qint64>(text.size()));
    copy.commit();
  }
  return history;
}

TDownloadResult DownloadInstaller(const QString& base, const TReleaseEntry& release,
                                  const QString& local_directory, const TProgressText& progress) {
  TDownloadOptions options;
  // Size and SHA-256 come from the verified history, so LoadFile caps the transfer at that size
  // and keeps the file only when both match.
  options.Expected = TExpectedFile{release.ProgramSize, QByteArray::fromStdString(release.ProgramSha256)};
  options.Progress = progress;
  // An empty ReleaseLocation makes LoadFile return with neither a file name nor an error.
  return LoadFile(ReleaseLocation(base, release), QString::fromStdString(release.ProgramLocationFileName),
                  local_directory, LocalInstallerFileName(release), options);
}

bool CheckIsDue(const QDateTime& now, int check_frequency_days, const QDateTime& last_check) {
  // A check is always due when none was made before. Otherwise more than check_frequency_days must
  // have passed: with 7 days, a check made exactly 7 days ago is not yet due.
  return !last_check.isValid() || now.addDays(-check_frequency_days) > last_check;
}

TVersionCheckOutcome RunVersionCheck(const TWebUpdateStore& store, TWebUpdateSettings& settings,
                                     const QDateTime& now, const QString& base, const std::string& running,
                                     TPlatform platform) {
  TVersionCheckOutcome outcome;
  // On first run, the settings the caller passes in are written to the store, so Load has values
  // to read back.
  if (!store.HasEntries()) {
    store.Store(settings);
  }
  // From here on the stored values replace the ones the caller passed in.
  settings = store.Load(settings);
  // When the check is not due, Due stays false and nothing else happens.
  if (!CheckIsDue(now, settings.CheckFrequency, settings.LastCheck)) {
    return outcome;
  }
  outcome.Due = true;
  settings.LastCheck = now;
  // Stored at once, so that a check that fails further on still counts as made.
  store.Store(settings);

  outcome.LocalDirectory = settings.LocalDirectory;
  // The configured folder is tried first and the cache fallback second; a download goes only into
  // a folder that could be made private.
  if (!MakePrivateDirectory(outcome.LocalDirectory)) {
    outcome.LocalDirectory = FallbackUpdateDirectory();
    if (!MakePrivateDirectory(outcome.LocalDirectory)) {
      outcome.LocalDirectory.clear();
      return outcome;  // nowhere to put a history or an installer that others could not change
    }
  }
  // With no update location the check still counts as made, but nothing is fetched.
  if (base.isEmpty()) {
    return outcome;
  }
  // A failed fetch leaves both History and Offers empty.
  outcome.History = FetchVersionHistory(base, outcome.LocalDirectory);
  if (outcome.History) {
    // Offers holds every allowed newer release, one per type, not just the highest.
    outcome.Offers = NewerReleases(*outcome.History, settings.AllowedReleaseType, running, platform);
  }
  return outcome;
}

}  // namespace velmora::update
