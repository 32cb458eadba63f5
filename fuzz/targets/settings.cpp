// The preferences file and the settings object stored in it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "core/platform/FilePreferences.h"
#include "features/settings/data/SettingsLocalDataSource.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const Json json = fuzz::json(data, size); !json.is_discarded()) {
    if (const auto model = SettingsModel::fromJson(json); model.ok()) {
      const auto again = SettingsModel::fromJson(model.value().toJson());
      FUZZ_CHECK(again.ok() && again.value() == model.value());
    }
  }
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  QFile::remove(path + QStringLiteral(".unreadable"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  auto preferences = std::make_shared<FilePreferences>(path);
  (void)preferences->getString("language");
  (void)preferences->getBool("showcase_done");
  SettingsLocalDataSourceImpl settings(preferences);
  (void)settings.read();
  // Whatever was read, the next start reads the file again without losing what was kept.
  FilePreferences reopened(path);
  (void)reopened.value(kSettingsPreferenceKey);
  return 0;
}
