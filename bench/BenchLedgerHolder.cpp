/*
 * Builds the lease repository from its dependencies and hands it to a new LedgerBloc, with one
 * session shared between the two.
 */
#include "bench/BenchLedgerHolder.h"

#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/data/LocalPropertyAccess.h"

namespace tenvora::bench {

std::shared_ptr<LedgerBloc> makeLedgerHolder(std::shared_ptr<DataRepository> data, std::shared_ptr<UserSession> session,
                                             std::shared_ptr<Clock> clock, DataChangeNotifier& notifier) {
  LeaseRepositoryDeps deps;
  // Copied here because the session is needed once more below, where the last use moves it.
  deps.session = session;
  deps.properties = std::make_shared<LocalPropertyAccess>(data);
  deps.data = data;
  deps.clock = std::move(clock);
  return std::make_shared<LedgerBloc>(std::make_shared<LeaseRepositoryImpl>(std::move(deps)), std::move(session),
                                      notifier);
}

}  // namespace tenvora::bench
