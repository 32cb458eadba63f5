#pragma once
// The application's ledger holder over the lease repository, for a benchmark that also needs the property
// repository: the two repositories' headers cannot share a translation unit.
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DataChangeNotifier.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/presentation/LedgerBloc.h"

namespace tenvora::bench {

std::shared_ptr<LedgerBloc> makeLedgerHolder(std::shared_ptr<DataRepository> data, std::shared_ptr<UserSession> session,
                                             std::shared_ptr<Clock> clock, DataChangeNotifier& notifier);

}  // namespace tenvora::bench
