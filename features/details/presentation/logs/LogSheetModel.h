#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "features/property/domain/PropertyLogModel.h"

namespace tenvora {

// One editable row of the log sheet.
struct LogSheetRow {
  std::optional<std::string> id;
  QString title;
  QString description;
  QString amount;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> resolvedAt;
};

// The rows of the log sheet and what saving them gives, without the widgets. Preset chips are matched by
// their caption (the translated key), which also becomes the log's title.
class LogSheetModel {
 public:
  LogSheetModel(LogType type, std::optional<PropertyLogEntity> editing);

  static const std::vector<const char*>& presetKeys(LogType type);

  bool isEdit() const { return editing_.has_value(); }
  LogType type() const { return type_; }
  bool hasAmount() const { return type_ == LogType::expense; }
  std::vector<LogSheetRow>& rows() { return rows_; }
  const std::vector<LogSheetRow>& rows() const { return rows_; }

  bool isPresetSelected(const QString& caption) const;
  // Edit: puts the caption in (or the edited title back); new entries: adds or removes a row.
  void togglePreset(const QString& caption);
  void addEmptyRow();
  void removeRow(int index);

  struct RowErrors {
    std::optional<QString> title;   // "required"
    std::optional<QString> amount;  // "invalidAmount"
    bool ok() const { return !title && !amount; }
  };
  std::vector<RowErrors> validate() const;
  bool isValid() const;
  // The logs to hand to the holder, in row order; none when the form is invalid or has no rows.
  std::optional<std::vector<PropertyLogModel>> save(const std::string& propertyId, const std::string& userId,
                                                    const DateTime& now,
                                                    const std::function<std::string()>& newId) const;

 private:
  LogType type_;
  std::optional<PropertyLogEntity> editing_;
  std::vector<LogSheetRow> rows_;
};

// Amount text: every character but 0-9 and "." removed, then the rest must be one decimal number; none when
// nothing remains or it is no number (two points included).
std::optional<double> parseLogAmount(const QString& text);
// A stored amount as a plain decimal text that reads back as the same number.
QString logAmountText(const std::optional<double>& amount);

}  // namespace tenvora
