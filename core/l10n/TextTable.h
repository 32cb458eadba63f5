#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Enums.h"

namespace tenvora {

using TextEntries = QHash<QString, QString>;

// What the key operator of a table calls.
struct TextTableMetadata {
  AppLocale locale = AppLocale::en;
  std::function<std::optional<QString>(const QString&)> lookup;
};

// One language's texts by key. Immutable once built; copies share the entries.
class TextTable {
 public:
  TextTable(AppLocale locale, std::shared_ptr<const TextEntries> entries);

  // Exact, case-sensitive match; none when the table lacks the key.
  std::optional<QString> operator[](const QString& key) const { return metadata_.lookup(key); }
  QString appTitle() const;

  AppLocale locale() const { return metadata_.locale; }
  const TextTableMetadata& metadata() const { return metadata_; }
  QStringList keys() const { return entries_->keys(); }
  qsizetype size() const { return entries_->size(); }

 private:
  std::shared_ptr<const TextEntries> entries_;
  TextTableMetadata metadata_;
};

class EnglishTranslations : public TextTable {
 public:
  EnglishTranslations();
};

class AmharicTranslations : public TextTable {
 public:
  // Loads the Amharic content first if nothing has yet (once per process).
  AmharicTranslations();
};

}  // namespace tenvora
