#pragma once
#include <memory>

#include "core/data/access/WhoseRows.h"
#include "core/data/repository/DataRepository.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora::test {

// For fixtures of one account's rows, which name no owner: every row of the store is read.
class EveryPropertyVisible final : public VisibleProperties {
 public:
  explicit EveryPropertyVisible(std::shared_ptr<DataRepository> data) : data_(std::move(data)) {}

  Result<WhoseRows> rule() const override { return WhoseRows::everyRowForTest(data_); }

 private:
  std::shared_ptr<DataRepository> data_;
};

inline std::shared_ptr<const VisibleProperties> everyPropertyVisible(std::shared_ptr<DataRepository> data) {
  return std::make_shared<EveryPropertyVisible>(std::move(data));
}

}  // namespace tenvora::test
