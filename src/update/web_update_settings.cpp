/*
 * Reads and writes the web-update settings in the WebUpdate group of the store's settings file.
 * Load starts from the defaults it is given and takes only the values the file holds and accepts.
 * Store deletes the whole group in one batch and writes every field again, so entries that no
 * longer apply do not linger. A LastCheck of "0" or an unreadable date loads as an invalid date,
 * which Store writes back as "0".
 */
#include "update/web_update_settings.h"

#include <string>

#include "settings/settings_file.h"

namespace velmora::update {
namespace {

constexpr const char* kWebUpdate = "WebUpdate";
constexpr const char* kCheckFrequency = "WebUpdate\\CheckFrequency";
constexpr const char* kLocalDirectory = "WebUpdate\\LocalDirectory";
constexpr const char* kAllowedReleaseType = "WebUpdate\\AllowedReleaseType";
constexpr const char* kLastCheck = "WebUpdate\\LastCheck";
constexpr const char* kLocationHTTP = "WebUpdate\\LocationHTTP";
constexpr const char* kVersionInfoFileName = "WebUpdate\\LocationHTTP\\VersionInfoFileName";
// The path list has no fixed length, so its entries are numbered: Path0, Path1, ...
constexpr const char* kVersionInfoLocationPaths = "WebUpdate\\LocationHTTP\\VersionInfoLocationPaths";
// Written where no check was ever made.
constexpr const char* kNeverChecked = "0";

std::string PathEntry(int index) {
  return std::string(kVersionInfoLocationPaths) + "\\Path" + std::to_string(index);
}

QString Text(app::TSettingsFile& file, const char* path, const QString& default_value) {
  return QString::fromStdString(file.ReadString(path, default_value.toStdString()));
}

}  // namespace

bool TWebUpdateStore::HasEntries() const {
  return file_.HasEntry(kWebUpdate);
}

TWebUpdateSettings TWebUpdateStore::Load(const TWebUpdateSettings& defaults) const {
  TWebUpdateSettings settings = defaults;
  if (!file_.HasEntry(kWebUpdate)) {
    return settings;
  }
  // A negative frequency in the file is ignored and the default kept; 0 is taken as it stands.
  const int days = file_.ReadInteger(kCheckFrequency, defaults.CheckFrequency);
  if (days >= 0) {
    settings.CheckFrequency = days;
  }
  // A missing or unknown type name leaves the default type.
  if (const auto type = ReleaseTypeFromName(file_.ReadString(kAllowedReleaseType, ""))) {
    settings.AllowedReleaseType = *type;
  }
  settings.LocalDirectory = Text(file_, kLocalDirectory, defaults.LocalDirectory);
  if (file_.HasEntry(kLastCheck)) {
    // "0" (never checked) and anything unreadable leave no date.
    settings.LastCheck = QDateTime::fromString(Text(file_, kLastCheck, {}), Qt::ISODateWithMs);
  }
  // Without a LocationHTTP group the defaults' paths stay; with one, the list is replaced even
  // when no path follows. Reading stops at the first missing index, so a file with Path0 and Path2
  // loads only Path0.
  if (file_.HasEntry(kLocationHTTP)) {
    settings.LocationHTTP.VersionInfoFileName = Text(file_, kVersionInfoFileName, {});
    settings.LocationHTTP.VersionInfoLocationPaths.clear();
    for (int i = 0; file_.HasEntry(PathEntry(i)); ++i) {
      settings.LocationHTTP.VersionInfoLocationPaths.append(Text(file_, PathEntry(i).c_str(), {}));
    }
  }
  return settings;
}

void TWebUpdateStore::Store(const TWebUpdateSettings& settings) const {
  const app::TSettingsFile::Batch batch(file_);
  // Deleting the group first drops stale numbered paths: three paths stored, then two written,
  // leaves no Path2 behind.
  file_.DeleteEntry(kWebUpdate);
  file_.WriteInteger(kCheckFrequency, settings.CheckFrequency);
  file_.WriteString(kLocalDirectory, settings.LocalDirectory.toStdString());
  file_.WriteString(kAllowedReleaseType, ReleaseTypeName(settings.AllowedReleaseType));
  for (int i = 0; i < settings.LocationHTTP.VersionInfoLocationPaths.size(); ++i) {
    file_.WriteString(PathEntry(i), settings.LocationHTTP.VersionInfoLocationPaths[i].toStdString());
  }
  file_.WriteString(kVersionInfoFileName, settings.LocationHTTP.VersionInfoFileName.toStdString());
  // Written in UTC with milliseconds, the format Load parses it back with.
  file_.WriteString(kLastCheck, settings.LastCheck.isValid()
                                    ? settings.LastCheck.toUTC().toString(Qt::ISODateWithMs).toStdString()
                                    : std::string(kNeverChecked));
}

}  // namespace velmora::update
