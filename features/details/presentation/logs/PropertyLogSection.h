#pragma once
#include <QWidget>

#include <QColor>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/property/presentation/PropertyLogState.h"
#include "features/details/presentation/logs/LogEnvironment.h"

namespace tenvora {

class PropertyLogBloc;

// The expenses or the issues of one node over its own holder: open and resolved lists, totals, add, edit,
// delete and resolve. Loads the list at once; an error shows as a flash message.
class PropertyLogSection : public QWidget {
  Q_OBJECT
 public:
  PropertyLogSection(std::shared_ptr<PropertyLogBloc> bloc, std::string propertyId, std::string userId,
                     LogType logType, LogEnvironment env, QWidget* parent = nullptr);
  ~PropertyLogSection() override;

  static constexpr int kErrorFlashMs = 4000;
  // A row's background moves to its new look (resolved rows are fainter) over this time.
  static constexpr std::chrono::milliseconds kRowEase{200};

  PropertyLogBloc* bloc() const { return bloc_.get(); }
  // Opens the log sheet, for new entries or the given one.
  void openSheet(std::optional<PropertyLogEntity> entry);
  void onMenu(const PropertyLogEntity& log, const QString& value);
  void retranslate();

 private:
  void render(const PropertyLogState& state);
  QWidget* buildLoaded(const PropertyLogLoaded& loaded);
  QWidget* buildBlock(const std::vector<PropertyLogEntity>& logs, bool resolved, bool expanded);
  QWidget* buildRow(const PropertyLogEntity& log);
  QWidget* totalTag(double sum);

  std::shared_ptr<PropertyLogBloc> bloc_;
  std::string propertyId_;
  std::string userId_;
  LogType logType_;
  LogEnvironment env_;
  QWidget* content_ = nullptr;
  // The backgrounds the rows showed before this build, by log id: where one changes, the new row eases from it.
  std::map<std::string, QColor> shownFills_;
  Subscription states_;
};

}  // namespace tenvora
