/*
 * Gives each operation on property grants its own callable object, so that TeamAccessBloc depends
 * on four small types instead of the repository. The objects keep no state besides a shared
 * pointer to the repository and return its task and Result unchanged.
 */
#pragma once
#include <memory>

#include "features/team/domain/AccessGrantRepository.h"

namespace tenvora {

class GetTeamAccessGrantsUseCase {
 public:
  explicit GetTeamAccessGrantsUseCase(std::shared_ptr<AccessGrantRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<std::vector<UserPropertyAccessModel>>> operator()(std::string landlordId) {
    // No coroutine of its own: the repository's task is returned directly. r_ is dereferenced
    // without a check, so it must not be null.
    return r_->fetchTeamGrants(std::move(landlordId));
  }

 private:
  std::shared_ptr<AccessGrantRepository> r_;
};

class GetUserAccessUseCase {
 public:
  explicit GetUserAccessUseCase(std::shared_ptr<AccessGrantRepository> r) : r_(std::move(r)) {}
  QCoro::Task<Result<std::vector<std::string>>> operator()(std::string userId) {
    return r_->userPropertyIds(std::move(userId));
  }

 private:
  std::shared_ptr<AccessGrantRepository> r_;
};

// Both ids are plain strings, so a swapped brace initialisation would still compile: the user
// comes first, then the property.
struct AccessPair {
  std::string userId;
  std::string propertyId;
};

class GrantPropertyAccessUseCase {
 public:
  explicit GrantPropertyAccessUseCase(std::shared_ptr<AccessGrantRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(AccessPair pair) {
    return r_->grant(std::move(pair.userId), std::move(pair.propertyId));
  }

 private:
  std::shared_ptr<AccessGrantRepository> r_;
};

class RevokePropertyAccessUseCase {
 public:
  explicit RevokePropertyAccessUseCase(std::shared_ptr<AccessGrantRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(AccessPair pair) {
    return r_->revoke(std::move(pair.userId), std::move(pair.propertyId));
  }

 private:
  std::shared_ptr<AccessGrantRepository> r_;
};

}  // namespace tenvora
