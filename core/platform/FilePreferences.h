#pragma once
#include <QString>

#include "core/platform/Preferences.h"

namespace tenvora {

// Preferences kept as one JSON object in a file of the product folder ("preferences.json").
// Every change rewrites the file atomically. A file that cannot be read is moved aside
// (".unreadable") and the store starts empty, so nothing is lost and start-up goes on.
class FilePreferences final : public Preferences {
 public:
  explicit FilePreferences(QString path);
  // The store in the product folder.
  static std::shared_ptr<FilePreferences> openDefault();

  std::optional<Json> value(const std::string& key) const override;
  VoidResult setValue(const std::string& key, Json value) override;
  VoidResult remove(const std::string& key) override;

 private:
  VoidResult writeFile(const Json& next);

  QString path_;
  Json values_ = Json::object();
};

}  // namespace tenvora
