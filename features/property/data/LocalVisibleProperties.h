#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/repository/DataRepository.h"
#include "features/auth/domain/UserEntity.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora {

// The ids an invited user's local grants open: each granted node with its ancestors.
Result<std::set<std::string>> localGrantedVisible(DataRepository& data, const std::string& userId);

// The local nodes of `ownerId` that `user` may read; `fields` as in RecordQuery.
Result<std::vector<Property>> localVisibleRows(std::shared_ptr<DataRepository> data, const UserEntity& user,
                                               const std::string& ownerId, std::vector<std::string> fields = {});

// The signed-in user's whose-rows rule over the local store, read afresh at every call.
class LocalVisibleProperties final : public VisibleProperties {
 public:
  LocalVisibleProperties(std::shared_ptr<DataRepository> data, std::shared_ptr<UserSession> session)
      : data_(std::move(data)), session_(std::move(session)) {}

  Result<WhoseRows> rule() const override;

 private:
  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<UserSession> session_;
};

}  // namespace tenvora
