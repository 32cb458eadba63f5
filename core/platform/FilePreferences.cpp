/*
 * Holds the preferences in memory and mirrors them to a JSON file. The constructor loads the file
 * once, and reads are answered from memory after that. A change is made on a copy and written out
 * whole, and the copy replaces values_ only after the commit, so a failed write leaves the old
 * values in force.
 */
#include "core/platform/FilePreferences.h"

#include <QFile>
#include <QSaveFile>

#include "core/foundation/AppLog.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

FilePreferences::FilePreferences(QString path) : path_(std::move(path)) {
  QFile file(path_);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    appLog("Preferences file could not be opened: " + file.errorString().toStdString(), LogLevel::warning);
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  // The final false turns parse exceptions off: bad text yields a discarded value. That is no
  // object, and neither is valid JSON such as a list, so both end up moved aside.
  Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  const QString aside = path_ + ".unreadable";
  // QFile::rename does not overwrite, so an earlier copy must go first.
  QFile::remove(aside);
  QFile::rename(path_, aside);
  appLog("Preferences file was unreadable and was moved aside; starting with empty preferences.", LogLevel::warning);
}

std::shared_ptr<FilePreferences> FilePreferences::openDefault() {
  return std::make_shared<FilePreferences>(productPath("preferences.json"));
}

std::optional<Json> FilePreferences::value(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

VoidResult FilePreferences::setValue(const std::string& key, Json value) {
  Json next = values_;
  next[key] = std::move(value);
  return writeFile(next);
}

VoidResult FilePreferences::remove(const std::string& key) {
  if (!values_.contains(key)) return {};
  Json next = values_;
  next.erase(key);
  return writeFile(next);
}

VoidResult FilePreferences::writeFile(const Json& next) {
  QSaveFile file(path_);
  const std::string text = next.dump(2);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
      !file.commit()) {
    return Failure::cache("Could not write preferences: " + file.errorString().toStdString());
  }
  values_ = next;  // only a stored change becomes visible
  return {};
}

}  // namespace tenvora
