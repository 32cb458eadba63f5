#pragma once
#include <QWidget>

#include <QCoroTask>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "features/details/presentation/logs/LogEnvironment.h"
#include "features/details/presentation/logs/LogSheetModel.h"

namespace tenvora {

class CraftedButton;
class PropertyLogBloc;
class TextController;

// The sheet's content: preset chips, one card per row, save. Calls onSaved with the finished logs.
class PropertyLogSheet : public QWidget {
  Q_OBJECT
 public:
  // The title row with the save action, which a sheet keeps in view.
  QWidget* header() const { return header_; }
  struct Inputs {
    std::optional<PropertyLogEntity> entry{};
    LogType logType = LogType::expense;
    std::string propertyId{};
    std::string userId{};
    LogEnvironment env{};
    std::function<void(std::vector<PropertyLogModel>)> onSaved{};
  };
  explicit PropertyLogSheet(Inputs inputs, QWidget* parent = nullptr);
  ~PropertyLogSheet() override;

  void setOnSaved(std::function<void(std::vector<PropertyLogModel>)> onSaved) { in_.onSaved = std::move(onSaved); }
  LogSheetModel& model() { return model_; }
  // Saves as the button does; false when nothing was saved.
  bool save();
  void togglePreset(const QString& key);
  void addRow();
  const std::vector<LogSheetModel::RowErrors>& shownErrors() const { return errors_; }

 private:
  void rebuild();
  void readControllers();

  Inputs in_;
  LogSheetModel model_;
  QWidget* header_ = nullptr;
  QWidget* body_ = nullptr;
  std::vector<std::array<TextController*, 3>> controllers_;
  std::vector<LogSheetModel::RowErrors> errors_;
};

// Shows the sheet; the saved logs in row order, or none when it was dismissed.
QCoro::Task<std::optional<std::vector<PropertyLogModel>>> showPropertyLogSheet(
    QWidget* context, std::optional<PropertyLogEntity> entry, LogType logType, std::string propertyId,
    std::string userId, LogEnvironment env);

// Shows the sheet and hands each saved log to the panel's holder: added for new entries, updated for an edit.
QCoro::Task<> submitPropertyLogSheet(std::shared_ptr<PropertyLogBloc> bloc, QWidget* context,
                                     std::optional<PropertyLogEntity> entry, LogType logType, std::string propertyId,
                                     std::string userId, LogEnvironment env);

}  // namespace tenvora
