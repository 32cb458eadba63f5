/*
 * Holds the log sheet's rows as typed text and turns them into log records on save. Editing starts
 * with one row filled from the stored log, new entries start with none. Preset toggles and direct
 * edits change the rows, validate reports on each of them, and save builds records only when all
 * pass. Amounts go through logAmountText on the way in and parseLogAmount on the way out.
 */
#include "features/details/presentation/logs/LogSheetModel.h"

#include <QRegularExpression>

#include <cmath>

#include "core/l10n/Translate.h"

namespace tenvora {
namespace {

// Makes title comparison ignore case and outer spaces, so a typed " wall cracks" also selects the
// "Wall cracks" chip.
QString folded(const QString& s) { return s.trimmed().toLower(); }

}  // namespace

LogSheetModel::LogSheetModel(LogType type, std::optional<PropertyLogEntity> editing)
    : type_(type), editing_(std::move(editing)) {
  if (!editing_) return;
  rows_.push_back({editing_->logId, QString::fromStdString(editing_->title),
                   QString::fromStdString(editing_->description.value_or("")), logAmountText(editing_->amount),
                   editing_->createdAt, editing_->resolvedAt});
}

const std::vector<const char*>& LogSheetModel::presetKeys(LogType type) {
  static const std::vector<const char*> expenses{
      "utilityElectricBill", "utilityWaterBill", "repairRoofLeak",  "cleaningServiceFee",   "marketingAdCost",
      "payrollSecurityGuard", "repairDoorLock",  "repairExteriorGate", "repairPlumbingToilet", "repairPlumbingSink"};
  static const std::vector<const char*> issues{"leakingRoof",     "brokenWindow",   "heatingNotWorking", "plumbingClogged",
                                               "electricalOutage", "doorLockJammed", "wallCracks",        "moldGrowth",
                                               "noiseComplaint",  "pestInfestation"};
  return type == LogType::expense ? expenses : issues;
}

bool LogSheetModel::isPresetSelected(const QString& caption) const {
  for (const auto& row : rows_)
    if (folded(row.title) == folded(caption)) return true;
  return false;
}

void LogSheetModel::togglePreset(const QString& caption) {
  if (isEdit()) {
    if (rows_.empty()) return;
    // An edit keeps its single row: a second tap on a chip brings back the stored title, and
    // description and amount stay as typed.
    rows_.front().title = isPresetSelected(caption) ? QString::fromStdString(editing_->title) : caption;
    return;
  }
  // For new entries the first row with this title goes, together with whatever was typed in it.
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (folded(it->title) == folded(caption)) {
      rows_.erase(it);
      return;
    }
  }
  rows_.push_back({std::nullopt, caption, {}, {}, std::nullopt, std::nullopt});
}

// The new row has no title, so the form is invalid until one is typed or the row is removed.
void LogSheetModel::addEmptyRow() { rows_.push_back({}); }

void LogSheetModel::removeRow(int index) {
  if (index >= 0 && index < int(rows_.size())) rows_.erase(rows_.begin() + index);
}

// One entry per row in the same order, so an error's index is its row's index. A blank amount is
// accepted.
std::vector<LogSheetModel::RowErrors> LogSheetModel::validate() const {
  std::vector<RowErrors> out;
  for (const auto& row : rows_) {
    RowErrors e;
    if (row.title.trimmed().isEmpty()) e.title = "required";
    // Something was typed that is no amount: say so rather than save a part of it.
    if (hasAmount() && !row.amount.trimmed().isEmpty() && !parseLogAmount(row.amount)) e.amount = "invalidAmount";
    out.push_back(e);
  }
  return out;
}

bool LogSheetModel::isValid() const {
  for (const auto& e : validate())
    if (!e.ok()) return false;
  return true;
}

std::optional<std::vector<PropertyLogModel>> LogSheetModel::save(const std::string& propertyId,
                                                                 const std::string& userId, const DateTime& now,
                                                                 const std::function<std::string()>& newId) const {
  if (!isValid() || rows_.empty()) return std::nullopt;
  std::vector<PropertyLogModel> logs;
  for (const auto& row : rows_) {
    PropertyLogModel log;
    // An edited row keeps its id, and a new one gets its id only here, so a refused save uses up
    // none.
    log.logId = row.id ? *row.id : newId();
    log.propertyId = propertyId;
    log.userId = userId;
    log.logType = type_;
    log.title = row.title.trimmed().toStdString();
    const QString description = row.description.trimmed();
    if (!description.isEmpty()) log.description = description.toStdString();
    // Blank text leaves the amount unset rather than zero.
    log.amount = parseLogAmount(row.amount);
    // An edited log keeps its creation time; new rows saved together share the same one.
    log.createdAt = row.createdAt.value_or(now);
    log.resolvedAt = row.resolvedAt;
    // A row has no field for metadata, so it is carried over from the edited log or it would be
    // lost.
    if (editing_) log.metadata = editing_->metadata;
    log.updatedAt = now;
    logs.push_back(std::move(log));
  }
  return logs;
}

// "1,250.50 ETB" is cut to "1250.50" and gives 1250.5, while "1.2.3" keeps both points and gives
// none.
std::optional<double> parseLogAmount(const QString& text) {
  QString kept;
  for (QChar c : text)
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  // Digits may be missing on one side of the point, as in "5." or ".5", but a lone "." does not
  // match.
  static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
  if (kept.isEmpty() || !number.match(kept).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = kept.toDouble(&ok);
  // A run of digits too large for a double ends here as none.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString logAmountText(const std::optional<double>& amount) {
  if (!amount) return {};
  const double v = *amount;
  // Whole numbers skip the decimals, 1200 giving "1200"; the limit keeps the value well inside the
  // range of qint64.
  if (std::floor(v) == v && std::abs(v) < 1e15) return QString::number(qint64(v));
  // 12.5 becomes "12.5000000000" and is then trimmed to "12.5". The trimming stops at the point,
  // so zeros before it stay.
  QString text = QString::number(v, 'f', 10);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text;
}

}  // namespace tenvora
