#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/repository/AsyncLock.h"
#include "core/foundation/Bloc.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DataChangeNotifier.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/domain/LeaseUseCases.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/lease/presentation/LeaseState.h"

namespace tenvora {

// The one way screens write tenants, contracts, agreements and payments and read the open leases. Each event
// gives LeaseLoading, then exactly one result; after a successful write the changed kind of data is published
// before the success state. Writes run one after another in arrival order (a renewal's terminate and create
// stay in order); the two reads run at once.
class LeaseBloc final : public Bloc<LeaseEvent, LeaseState> {
 public:
  LeaseBloc(std::shared_ptr<UserSession> session, LeaseUseCases useCases, std::shared_ptr<Clock> clock = systemClock(),
            DataChangeNotifier& notifier = DataChangeNotifier::instance());

  // The leases of the current state while it is LeasesLoaded or LeaseLoading; empty otherwise.
  std::vector<LeaseRecord> currentLeases() const;

 protected:
  QCoro::Task<> onEvent(LeaseEvent event) override;

 private:
  QCoro::Task<> handle(const LeaseEvent& event);
  void fail(const LeaseEvent& event, std::string message, LeaseAction action);
  void succeed(const LeaseEvent& event, std::vector<DataType> published, LeaseState state);
  QCoro::Task<> createLease(const LeaseEvent& event, const CreateLeaseEvent& e);
  QCoro::Task<> createTenant(const LeaseEvent& event, const CreateTenantEvent& e);
  QCoro::Task<> getLeases(const LeaseEvent& event, const GetLeasesEvent& e);
  void onDataChange(const DataChange& change);

  std::shared_ptr<UserSession> session_;
  LeaseUseCases useCases_;
  std::shared_ptr<Clock> clock_;
  DataChangeNotifier& notifier_;
  AsyncLock writes_;
  // The last list the local read gave, and the agreements paid since: only payments written since, the next
  // local read takes their latest payments into it instead of reading every lease again. Any other change
  // (or none read yet, or another user) reads the whole list.
  std::optional<std::vector<LeaseRecord>> held_;
  std::optional<std::string> heldFor_;
  std::set<std::string> paidSince_;
  bool heldStale_ = true;
  Subscription changes_;
};

// The action an event's loading and result states carry.
LeaseAction leaseActionOf(const LeaseEvent& event);

}  // namespace tenvora
