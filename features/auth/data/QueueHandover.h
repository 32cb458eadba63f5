#pragma once
#include <QCoroTask>

#include <memory>

#include "core/data/repository/DataRepository.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/SessionHandover.h"

namespace tenvora {

// The offline queue's part in every sign-in and sign-out: hand the queue over between accounts and
// record the last account. Give the result to CompleteLoginUseCase and EndSessionUseCase.
SessionHandover queueHandover(std::shared_ptr<DataRepository> repository);

// The queue reads the last account synchronously while the session store is asynchronous: the id
// is read once here, kept in memory, and every change is written through to
// "last_logged_in_user_id" (a failed write is logged; the next sign-in writes it again).
QCoro::Task<LastUserStore> lastUserStoreOver(std::shared_ptr<AuthLocalDataSource> store);

}  // namespace tenvora
