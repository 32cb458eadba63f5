#pragma once
#include <cstdint>
#include <memory>

#include "core/foundation/Bloc.h"
#include "features/team/domain/AccessGrantUseCases.h"
#include "features/team/presentation/TeamAccessEvent.h"
#include "features/team/presentation/TeamAccessState.h"

namespace tenvora {

class UserSession;

struct AccessGrantUseCases {
  std::shared_ptr<GetUserAccessUseCase> userAccess;
  std::shared_ptr<GrantPropertyAccessUseCase> grant;
  std::shared_ptr<RevokePropertyAccessUseCase> revoke;
  std::shared_ptr<GetTeamAccessGrantsUseCase> teamGrants;
};

// The set of property ids one user may see, edited optimistically: a failed grant or revoke takes back only
// its own property from the set current at the failure, then reports the error. Grants and revokes are
// refused unless the loaded set is the one of the user they name.
class TeamAccessBloc final : public Bloc<TeamAccessEvent, TeamAccessState> {
 public:
  TeamAccessBloc(AccessGrantUseCases useCases, std::shared_ptr<UserSession> session);

  std::uint64_t operationCount() const { return operations_; }

 protected:
  QCoro::Task<> onEvent(TeamAccessEvent event) override;

 private:
  QCoro::Task<> onUserAccess(TeamAccessEvent event, UserAccessRequested e);
  QCoro::Task<> onTeamGrants(TeamAccessEvent event);
  QCoro::Task<> onChange(TeamAccessEvent event, std::string userId, std::string propertyId, bool grant);
  const UserAccessLoaded* loadedFor(const std::string& userId) const;

  AccessGrantUseCases useCases_;
  std::shared_ptr<UserSession> session_;
  std::uint64_t operations_ = 0;
};

}  // namespace tenvora
