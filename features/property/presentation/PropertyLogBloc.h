#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Bloc.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DataChangeNotifier.h"
#include "features/property/domain/usecases/PropertyLogUseCases.h"
#include "features/property/presentation/PropertyLogEvent.h"
#include "features/property/presentation/PropertyLogState.h"

namespace tenvora {

struct PropertyLogUseCases {
  std::shared_ptr<GetPropertyLogsUseCase> get;
  std::shared_ptr<AddPropertyLogUseCase> add;
  std::shared_ptr<UpdatePropertyLogUseCase> update;
  std::shared_ptr<DeletePropertyLogUseCase> remove;
  std::shared_ptr<ResolvePropertyLogUseCase> resolve;
  std::shared_ptr<ReopenPropertyLogUseCase> reopen;
};

// One list of logs (one node and type, or every node's logs of a type). Changes show at once and roll back
// to the list the handler started from when the write fails, then the error follows. Edits, deletes and
// resolution changes arriving while no list is loaded are dropped. After a successful write it publishes
// DataType::log; a holder that knows both its node and type reloads on every such publication.
class PropertyLogBloc final : public Bloc<PropertyLogEvent, PropertyLogState> {
 public:
  PropertyLogBloc(PropertyLogUseCases useCases, std::shared_ptr<Clock> clock = systemClock(),
                  DataChangeNotifier& notifier = DataChangeNotifier::instance());
  ~PropertyLogBloc() override;

  // Releases the data-change subscription, then closes.
  void close() override;

  static double sumAmounts(const std::vector<PropertyLogEntity>& logs);
  const std::optional<std::string>& currentPropertyId() const { return propertyId_; }
  const std::optional<LogType>& currentLogType() const { return logType_; }

 protected:
  QCoro::Task<> onEvent(PropertyLogEvent event) override;

 private:
  void onDataChanged(DataType type);
  QCoro::Task<> onLoad(PropertyLogEvent event, LoadPropertyLogs e);
  QCoro::Task<> onAdd(PropertyLogEvent event, AddPropertyLog e);
  QCoro::Task<> onUpdate(PropertyLogEvent event, UpdatePropertyLog e);
  QCoro::Task<> onDelete(PropertyLogEvent event, DeletePropertyLog e);
  QCoro::Task<> onResolution(PropertyLogEvent event, std::string logId, bool resolve);
  const PropertyLogLoaded* loaded() const { return std::get_if<PropertyLogLoaded>(&state()); }
  void rollBack(const PropertyLogEvent& event, std::vector<PropertyLogEntity> previous, double total,
                const std::string& message);

  PropertyLogUseCases useCases_;
  std::shared_ptr<Clock> clock_;
  DataChangeNotifier& notifier_;
  Subscription dataChanges_;
  std::optional<std::string> propertyId_;
  std::optional<LogType> logType_;
};

}  // namespace tenvora
