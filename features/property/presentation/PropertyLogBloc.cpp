/*
 * The write handlers emit the edited list, await the use case, then either publish the change or
 * put the earlier list back. A publication comes back through onDataChanged, which queues a load
 * with the node and type remembered by the last load, so the rows edited here give way to the
 * stored ones. Handlers reach the list through loaded(), a pointer into the current state, so they
 * copy what they need before emitting or awaiting.
 */
#include "features/property/presentation/PropertyLogBloc.h"

#include <algorithm>

namespace tenvora {
namespace {
// The log a write touched, for the listeners that redo only what it changed.
ChangedIds logIds(const std::string& logId) {
  // An empty id leaves the set empty, so the write is published without naming a log.
  ChangedIds ids;
  if (!logId.empty()) ids.logs.insert(logId);
  return ids;
}
}  // namespace

PropertyLogBloc::PropertyLogBloc(PropertyLogUseCases useCases, std::shared_ptr<Clock> clock,
                                 DataChangeNotifier& notifier)
    : Bloc(PropertyLogInitial{}),
      useCases_(std::move(useCases)),
      clock_(clock ? std::move(clock) : systemClock()),
      notifier_(notifier) {
  // Released in close() and by destruction, so the raw pointer never outlives the holder.
  dataChanges_ = notifier_.stream([this](const DataType& type) { onDataChanged(type); });
}

PropertyLogBloc::~PropertyLogBloc() { dataChanges_.reset(); }

void PropertyLogBloc::close() {
  // The subscription goes first, so a notification during the base close cannot queue another
  // load.
  dataChanges_.reset();
  Bloc::close();
}

double PropertyLogBloc::sumAmounts(const std::vector<PropertyLogEntity>& logs) {
  double total = 0.0;
  // Amounts of 12.5, unset and 7.5 give 20; an empty list gives 0.
  for (const auto& l : logs) total += l.amount.value_or(0.0);
  return total;
}

void PropertyLogBloc::onDataChanged(DataType type) {
  // A list loaded without a node or without a type stays as it is, and so do the initial, loading
  // and error states.
  if (type != DataType::log || isClosed() || !loaded() || !propertyId_ || !logType_) return;
  add(LoadPropertyLogs{propertyId_, logType_});
}

// The event is taken by value, so the coroutine keeps it alive and the get_if pointers stay valid
// across each co_await. Resolving and reopening share one handler, told apart by the flag.
QCoro::Task<> PropertyLogBloc::onEvent(PropertyLogEvent event) {
  if (auto* e = std::get_if<LoadPropertyLogs>(&event)) co_await onLoad(event, *e);
  else if (auto* a = std::get_if<AddPropertyLog>(&event)) co_await onAdd(event, *a);
  else if (auto* u = std::get_if<UpdatePropertyLog>(&event)) co_await onUpdate(event, *u);
  else if (auto* d = std::get_if<DeletePropertyLog>(&event)) co_await onDelete(event, *d);
  else if (auto* r = std::get_if<ResolvePropertyLog>(&event)) co_await onResolution(event, r->logId, true);
  else if (auto* o = std::get_if<ReopenPropertyLog>(&event)) co_await onResolution(event, o->logId, false);
}

void PropertyLogBloc::rollBack(const PropertyLogEvent& event, std::vector<PropertyLogEntity> previous, double total,
                               const std::string& message) {
  // The restored list goes out before the message, so listeners have the old rows back when the
  // error reaches them.
  emitFor(event, PropertyLogLoaded{std::move(previous), total});
  emitFor(event, PropertyLogError{message});
}

QCoro::Task<> PropertyLogBloc::onLoad(PropertyLogEvent event, LoadPropertyLogs e) {
  // Remembered before the fetch and kept even if it fails, so a later reload repeats the latest
  // request.
  propertyId_ = e.propertyId;
  logType_ = e.logType;
  // A reload over a shown list skips the loading state, leaving the rows visible until the answer
  // arrives.
  if (!loaded()) emitFor(event, PropertyLogLoading{});
  auto result = co_await (*useCases_.get)(e.propertyId, e.logType);
  if (!result) {
    emitFor(event, PropertyLogError{result.failure().message});
    co_return;
  }
  // Summed before the next line moves the list out of the result.
  const double total = sumAmounts(result.value());
  emitFor(event, PropertyLogLoaded{std::move(result).value(), total});
}

QCoro::Task<> PropertyLogBloc::onAdd(PropertyLogEvent event, AddPropertyLog e) {
  if (const auto* current = loaded()) {
    // Copied because the emit below replaces the state that current points into.
    std::vector<PropertyLogEntity> previous = current->logs;
    const double previousTotal = current->totalAmount;
    // The new log is put in front to keep the newest-first order; nothing is sorted by date here.
    std::vector<PropertyLogEntity> next{e.log};
    next.insert(next.end(), previous.begin(), previous.end());
    const double nextTotal = sumAmounts(next);
    emitFor(event, PropertyLogLoaded{std::move(next), nextTotal});
    auto result = co_await (*useCases_.add)(e.log);
    if (!result) {
      rollBack(event, std::move(previous), previousTotal, result.failure().message);
      co_return;
    }
    // The id comes from the use case's answer, not from the event.
    notifier_.notify(DataType::log, logIds(result.value().logId));
    co_return;
  }
  emitFor(event, PropertyLogLoading{});
  auto result = co_await (*useCases_.add)(e.log);
  if (!result) {
    emitFor(event, PropertyLogError{result.failure().message});
    co_return;
  }
  notifier_.notify(DataType::log, logIds(result.value().logId));
  // With no list loaded, onDataChanged ignores the publication above, so the load is queued here,
  // using the log's own node and type. The holder may have been closed during the await, hence the
  // check.
  if (!isClosed()) add(LoadPropertyLogs{e.log.propertyId, e.log.logType});
}

QCoro::Task<> PropertyLogBloc::onUpdate(PropertyLogEvent event, UpdatePropertyLog e) {
  const auto* current = loaded();
  if (!current) co_return;
  std::vector<PropertyLogEntity> previous = current->logs;
  const double previousTotal = current->totalAmount;
  std::vector<PropertyLogEntity> next = previous;
  // An id that is not in the list changes no row, yet the write is still sent.
  for (auto& l : next)
    if (l.logId == e.log.logId) l = e.log;
  const double nextTotal = sumAmounts(next);
  emitFor(event, PropertyLogLoaded{std::move(next), nextTotal});
  auto result = co_await (*useCases_.update)(e.log);
  if (!result) {
    rollBack(event, std::move(previous), previousTotal, result.failure().message);
    co_return;
  }
  notifier_.notify(DataType::log, logIds(e.log.logId));
}

QCoro::Task<> PropertyLogBloc::onDelete(PropertyLogEvent event, DeletePropertyLog e) {
  const auto* current = loaded();
  if (!current) co_return;
  std::vector<PropertyLogEntity> previous = current->logs;
  const double previousTotal = current->totalAmount;
  std::vector<PropertyLogEntity> next;
  std::copy_if(previous.begin(), previous.end(), std::back_inserter(next),
               [&](const PropertyLogEntity& l) { return l.logId != e.logId; });
  const double nextTotal = sumAmounts(next);
  emitFor(event, PropertyLogLoaded{std::move(next), nextTotal});
  auto result = co_await (*useCases_.remove)(e.logId);
  if (!result) {
    rollBack(event, std::move(previous), previousTotal, result.failure().message);
    co_return;
  }
  notifier_.notify(DataType::log, logIds(e.logId));
}

QCoro::Task<> PropertyLogBloc::onResolution(PropertyLogEvent event, std::string logId, bool resolve) {
  const auto* current = loaded();
  if (!current) co_return;
  std::vector<PropertyLogEntity> previous = current->logs;
  // Resolving or reopening leaves amounts alone, so the same total serves both the new list and a
  // rollback.
  const double total = current->totalAmount;
  std::vector<PropertyLogEntity> next = previous;
  // This time only stamps the shown row; the use case is given the id alone.
  const DateTime now = clock_->now();
  for (auto& l : next)
    if (l.logId == logId) l = resolve ? l.copyWith({.resolvedAt = now}) : l.copyWith({.clearResolvedAt = true});
  emitFor(event, PropertyLogLoaded{std::move(next), total});
  // The optional lets either branch construct the result in place, with no default-constructed
  // Result needed.
  std::optional<Result<PropertyLogModel>> result;
  if (resolve) result.emplace(co_await (*useCases_.resolve)(logId));
  else result.emplace(co_await (*useCases_.reopen)(logId));
  // The inner dereference matters: this tests whether the write succeeded, not whether the
  // optional is filled.
  if (!*result) {
    rollBack(event, std::move(previous), total, result->failure().message);
    co_return;
  }
  notifier_.notify(DataType::log, logIds(logId));
}

}  // namespace tenvora
