#pragma once
#include <cstdint>
#include <memory>

#include "core/foundation/Bloc.h"
#include "core/foundation/DataChangeNotifier.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/domain/usecases/GetCurrentUserUseCase.h"
#include "features/property/domain/usecases/PropertyUseCases.h"
#include "features/property/presentation/PropertyEvent.h"
#include "features/property/presentation/PropertyState.h"

namespace tenvora {

struct PropertyUseCaseSet {
  std::shared_ptr<GetPropertiesUseCase> getProperties;
  std::shared_ptr<CreatePropertyUseCase> createProperty;
  std::shared_ptr<BulkCreatePropertiesUseCase> bulkCreate;
  std::shared_ptr<UpdatePropertyUseCase> updateProperty;
  std::shared_ptr<DeletePropertyUseCase> deleteProperty;
  std::shared_ptr<AddPropertyOwnerUseCase> addOwner;
  std::shared_ptr<UpdatePropertyOwnerUseCase> updateOwner;
  std::shared_ptr<RemovePropertyOwnerUseCase> removeOwner;
  std::shared_ptr<ClearLocalPropertiesUseCase> clearLocal;
};

// The one property state holder of the application: every screen sends its requests here with a source tag and
// reacts to the states carrying it (sourceOf, stateCarries). Handlers run side by side as events arrive; the
// state is always the last one emitted, and only PropertiesLoaded carries the list. After every successful write
// DataType::property is published, before the success state.
class PropertyBloc final : public Bloc<PropertyEvent, PropertyState> {
 public:
  PropertyBloc(PropertyUseCaseSet useCases, std::shared_ptr<GetCurrentUserUseCase> currentUser,
               std::shared_ptr<UserSession> session, DataChangeNotifier& notifier = DataChangeNotifier::instance());

 protected:
  QCoro::Task<> onEvent(PropertyEvent event) override;

 private:
  QCoro::Task<> onFetch(PropertyEvent event, FetchProperties e);
  QCoro::Task<> onCreate(PropertyEvent event, CreateProperty e);
  QCoro::Task<> onBulk(PropertyEvent event, BulkCreationRequest request);
  QCoro::Task<> onUpdate(PropertyEvent event, UpdateProperty e);
  QCoro::Task<> onDelete(PropertyEvent event, DeleteProperty e);
  QCoro::Task<> onOwner(PropertyEvent event);
  void publish() { notifier_.notify(DataType::property); }

  PropertyUseCaseSet useCases_;
  std::shared_ptr<GetCurrentUserUseCase> currentUser_;
  std::shared_ptr<UserSession> session_;
  DataChangeNotifier& notifier_;
  std::uint64_t creationRequests_ = 0;
};

}  // namespace tenvora
