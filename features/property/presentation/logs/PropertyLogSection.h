#pragma once
#include <QWidget>

#include <memory>
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/property/presentation/PropertyLogState.h"
#include "features/property/presentation/logs/LogEnvironment.h"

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
  Subscription states_;
};

}  // namespace tenvora
