#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "core/data/repository/RefreshWindow.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"
#include "features/team/data/AccessGrantRemoteDataSource.h"
#include "features/team/domain/AccessGrantRepository.h"

namespace tenvora {

class DataRepository;
class UserSession;

// The same grant or revoke of a pair again within this window is taken as a double tap.
inline constexpr std::chrono::milliseconds kGrantRepeatWindow{500};

// Grants are written locally and queued. A grant or revoke first drops the queued requests of the same pair;
// a team read replaces the local grants of the landlord's properties with the backend's, keeping what the
// refresh window saw pending.
class AccessGrantRepositoryImpl final : public AccessGrantRepository {
 public:
  AccessGrantRepositoryImpl(std::shared_ptr<AccessGrantRemoteDataSource> remote, std::shared_ptr<DataRepository> data,
                            std::shared_ptr<UserSession> session, std::shared_ptr<Clock> clock = systemClock());

  QCoro::Task<Result<std::vector<UserPropertyAccessModel>>> fetchTeamGrants(std::string landlordId) override;
  QCoro::Task<VoidResult> grant(std::string userId, std::string propertyId) override;
  QCoro::Task<VoidResult> revoke(std::string userId, std::string propertyId) override;
  QCoro::Task<Result<std::vector<std::string>>> userPropertyIds(std::string userId) override;

  // Deletes the queued requests about the pair; returns how many went.
  int cancelConflictingQueuedRequests(const std::string& userId, const std::string& propertyId);

  // Operation key ("grant_u1_p9") to the local time it last started.
  const std::map<std::string, DateTime>& recentOperations() const { return recentOperations_; }

 private:
  // True when the operation repeats the pair's last one inside the window; otherwise marks it as started.
  bool isRepeat(const std::string& kind, const std::string& userId, const std::string& propertyId);
  std::vector<UserPropertyAccessModel> visibleTo(std::vector<UserPropertyAccessModel> grants) const;
  std::vector<UserPropertyAccessModel> localFallback() const;
  // Whether the read was written (false: the window refused it).
  Result<bool> replaceLocalGrants(const std::string& landlordId, const TeamGrants& fetched, RefreshWindow& window);

  std::shared_ptr<AccessGrantRemoteDataSource> remote_;
  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<Clock> clock_;
  std::map<std::string, DateTime> recentOperations_;
  std::map<std::string, std::string> lastOperationOfPair_;  // pair to operation key
};

}  // namespace tenvora
