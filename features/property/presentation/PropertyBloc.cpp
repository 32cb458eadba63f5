/*
 * Runs the property screens' events against the use cases and reports the outcome as states.
 * onEvent picks one handler by the event's type; the handlers for fetching, creating, updating and
 * deleting emit a loading state, then exactly one failure or success state. Each state goes out
 * through emitFor together with the event that caused it, and most carry the event's source. After
 * a successful write, publish() runs before the success state is emitted. The handlers use members
 * after a wait, so the bloc must outlive its running tasks.
 */
#include "features/property/presentation/PropertyBloc.h"

#include "features/property/domain/GeneratePropertyNodes.h"

namespace tenvora {

PropertyBloc::PropertyBloc(PropertyUseCaseSet useCases, std::shared_ptr<GetCurrentUserUseCase> currentUser,
                           std::shared_ptr<UserSession> session, DataChangeNotifier& notifier)
    : Bloc(PropertyInitial{}),
      useCases_(std::move(useCases)),
      currentUser_(std::move(currentUser)),
      session_(std::move(session)),
      notifier_(notifier) {}

// The three bulk events are wrapped in one BulkCreationRequest and share onBulk. Starting a
// creation only emits a state; the raised counter makes two starts with the same parent and type
// distinguishable. Whatever matches no branch goes to onOwner.
QCoro::Task<> PropertyBloc::onEvent(PropertyEvent event) {
  if (auto* f = std::get_if<FetchProperties>(&event)) co_await onFetch(event, *f);
  else if (auto* c = std::get_if<CreateProperty>(&event)) co_await onCreate(event, *c);
  else if (auto* b = std::get_if<CreateBuildingHierarchy>(&event)) co_await onBulk(event, BulkCreationRequest(*b));
  else if (auto* fl = std::get_if<CreateFloorsAndRooms>(&event)) co_await onBulk(event, BulkCreationRequest(*fl));
  else if (auto* r = std::get_if<CreateMultipleRooms>(&event)) co_await onBulk(event, BulkCreationRequest(*r));
  else if (auto* u = std::get_if<UpdateProperty>(&event)) co_await onUpdate(event, *u);
  else if (auto* d = std::get_if<DeleteProperty>(&event)) co_await onDelete(event, *d);
  else if (auto* s = std::get_if<StartPropertyCreation>(&event))
    emitFor(event, PropertyCreationStarted{s->parentId, s->propertyType, ++creationRequests_});
  else co_await onOwner(event);
}

// The loading text is set only for a remote refresh, so a local read shows no message. The
// parentId is not used to filter: it is passed along with the full list.
QCoro::Task<> PropertyBloc::onFetch(PropertyEvent event, FetchProperties e) {
  std::optional<std::string> message;
  if (e.remoteRefresh) message = "Fetching Properties";
  emitFor(event, PropertyLoading{message, OperationType::read, e.remoteRefresh, e.source});
  // The user is read from the session at the time of the event, without waiting.
  const auto user = session_->user();
  if (!user) {
    emitFor(event, PropertyFailure{"User not authenticated", e.source});
    co_return;
  }
  UserEntity entity = *user;
  auto result = co_await (*useCases_.getProperties)(std::move(entity), e.remoteRefresh);
  if (!result) {
    emitFor(event, PropertyFailure{result.failure().message, e.source});
    co_return;
  }
  // A refresh wrote the logs it pulled (a teammate's among them): whoever holds figures of them reads them again.
  if (e.remoteRefresh) notifier_.notify(DataType::log);
  emitFor(event, PropertiesLoaded{std::move(result).value(), e.parentId, kPropertiesLoadedMessage, OperationType::read,
                                  e.remoteRefresh, e.source});
}

QCoro::Task<> PropertyBloc::onCreate(PropertyEvent event, CreateProperty e) {
  emitFor(event, PropertyLoading{std::string("Bulk Creating Properties"), OperationType::create, false, e.source});
  const auto user = session_->user();
  if (!user) {
    emitFor(event, PropertyFailure{"User not found", e.source});
    co_return;
  }
  UserEntity entity = *user;
  // Copied, because e.property is needed again below to build the success state.
  PropertyModel property = e.property;
  auto result = co_await (*useCases_.createProperty)(std::move(property), std::move(entity), e.newImages);
  if (!result) {
    emitFor(event, PropertyFailure{result.failure().message, e.source});
    co_return;
  }
  publish();
  // The reported node is the one sent in plus its new id. It is not read back, so changes the
  // repository made to other fields do not show in it.
  PropertyModel created = e.property;
  created.propertyId = result.value();
  emitFor(event, PropertyOperationSuccess{OperationType::create, result.value(), created, std::nullopt, e.source});
}

// Nodes are generated first and stored in a single call, so a failed generation writes nothing.
QCoro::Task<> PropertyBloc::onBulk(PropertyEvent event, BulkCreationRequest request) {
  std::vector<PropertyModel> existingFloors, existingRooms;
  std::optional<PropertyModel> floor;
  // The existing nodes come from the list now on display and must be collected before the loading
  // state below is emitted. In any other state the lists stay empty and the floor unset, and
  // generation runs without knowledge of existing siblings.
  if (const auto* loaded = std::get_if<PropertiesLoaded>(&state())) {
    if (auto* f = std::get_if<CreateFloorsAndRooms>(&request)) {
      for (const auto& n : loaded->properties)
        if (n.propertyType == "floor" && n.parentId == f->buildingId) existingFloors.push_back(n);
    } else if (auto* r = std::get_if<CreateMultipleRooms>(&request)) {
      for (const auto& n : loaded->properties) {
        // The first node with the id wins; its type is not checked.
        if (!floor && n.propertyId == r->floorId) floor = n;
        if (n.propertyType == "room" && n.parentId == r->floorId) existingRooms.push_back(n);
      }
    }
  }
  const bool building = std::holds_alternative<CreateBuildingHierarchy>(request);
  // Taken out before the request is used, since every state below needs it whichever kind of
  // request it is.
  const std::optional<std::string> source = std::visit([](const auto& r) { return r.source; }, request);
  std::string message = building ? "Creating building hierarchy..."
                        : std::holds_alternative<CreateFloorsAndRooms>(request) ? "Creating floors and rooms..."
                                                                                : "Creating multiple rooms...";
  emitFor(event, PropertyLoading{std::move(message), OperationType::create, false, source});
  const auto user = session_->user();
  if (!user) {
    emitFor(event, PropertyFailure{"User not authenticated.", source});
    co_return;
  }
  auto nodes = generatePropertyNodes(request, existingFloors, existingRooms, floor);
  if (!nodes) {
    emitFor(event, PropertyFailure{"Exception: " + nodes.failure().message, source});
    co_return;
  }
  // An empty result is a failure for floors and rooms, but a building request goes on to the
  // repository even with no nodes.
  if (nodes.value().empty() && !building) {
    emitFor(event, PropertyFailure{"Could not generate properties for creation.", source});
    co_return;
  }
  UserEntity entity = *user;
  auto result = co_await (*useCases_.bulkCreate)(std::move(nodes).value(), std::move(entity));
  if (!result) {
    emitFor(event, PropertyFailure{result.failure().message, source});
    co_return;
  }
  publish();
  emitFor(event, PropertyOperationSuccess{OperationType::create, std::nullopt, std::nullopt, std::nullopt, source});
}

// Unlike the fetch and create handlers, this one asks the current-user use case and waits for it.
// A failed lookup and a lookup that finds nobody give different messages.
QCoro::Task<> PropertyBloc::onUpdate(PropertyEvent event, UpdateProperty e) {
  emitFor(event, PropertyLoading{std::nullopt, OperationType::update, false, e.source});
  auto current = co_await (*currentUser_)();
  if (!current) {
    emitFor(event, PropertyFailure{"Failed to get current user: " + current.failure().message, e.source});
    co_return;
  }
  if (!current.value()) {
    emitFor(event, PropertyFailure{"User not found", e.source});
    co_return;
  }
  PropertyModel node = e.property;
  // A node without an owner gets the portfolio owner's id, as a created one does (the landlord's, also for a member).
  if (!node.userId) node.userId = current.value()->ownerId().value_or(current.value()->userId);
  // Taken before the node is moved away. A node without an id reports "" here, not an absent id.
  const std::string id = node.propertyId.value_or("");
  auto result = co_await (*useCases_.updateProperty)(std::move(node), e.newImages, e.removedPictureUrls);
  if (!result) {
    emitFor(event, PropertyFailure{result.failure().message, e.source});
    co_return;
  }
  publish();
  emitFor(event, PropertyOperationSuccess{OperationType::update, id, std::nullopt, std::move(result).value(), e.source});
}

QCoro::Task<> PropertyBloc::onDelete(PropertyEvent event, DeleteProperty e) {
  // Every state of a deletion carries this fixed source, so listeners that filter by source see it
  // as the main catalogue's.
  const std::optional<std::string> source = std::string(kMainCatalogueSource);
  emitFor(event, PropertyLoading{std::string("Deleting Properties"), OperationType::delete_, false, source});
  auto result = co_await (*useCases_.deleteProperty)(e.propertyId);
  if (!result) {
    emitFor(event, PropertyFailure{result.failure().message, source});
    co_return;
  }
  publish();
  emitFor(event, PropertyOperationSuccess{OperationType::delete_, e.propertyId, std::nullopt, std::nullopt, source});
}

// Adds, changes or removes an owner. No loading state is emitted, so listeners see only the
// outcome. The event is held by value, which keeps the pointers into it valid across the waits.
QCoro::Task<> PropertyBloc::onOwner(PropertyEvent event) {
  // Optional, so that "no owner event matched" stays apart from "the call failed".
  std::optional<Result<PropertyModel>> result;
  std::optional<std::string> source;
  if (auto* a = std::get_if<AddPropertyOwner>(&event)) {
    source = a->source;
    result.emplace(co_await (*useCases_.addOwner)(a->propertyId, a->owner));
  } else if (auto* u = std::get_if<UpdatePropertyOwner>(&event)) {
    source = u->source;
    result.emplace(co_await (*useCases_.updateOwner)(u->propertyId, u->owner));
  } else if (auto* r = std::get_if<RemovePropertyOwner>(&event)) {
    source = r->source;
    result.emplace(co_await (*useCases_.removeOwner)(r->propertyId, r->ownerId));
  }
  // An event of another kind ends here without a state.
  if (!result) co_return;
  if (!*result) {
    emitFor(event, PropertyFailure{result->failure().message, source});
    co_return;
  }
  publish();
  PropertyModel stored = std::move(*result).value();
  // Copied out before stored is moved into the success state.
  std::optional<std::string> id = stored.propertyId;
  emitFor(event, PropertyOperationSuccess{OperationType::update, id, std::nullopt, std::move(stored), source});
}

}  // namespace tenvora
