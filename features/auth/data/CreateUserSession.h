#pragma once
#include <QCoroTask>

#include <memory>

#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {

// The session at start-up: the stored user, or none. An unreadable stored user clears the stored
// session; a failing store is reported through appLog and the session starts empty.
QCoro::Task<std::shared_ptr<UserSession>> createUserSession(std::shared_ptr<AuthLocalDataSource> store);

}  // namespace tenvora
