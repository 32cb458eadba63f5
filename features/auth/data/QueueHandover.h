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

}  // namespace tenvora
