#pragma once
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora::test {

// For fixtures of one account's rows: every property that a stored node, log or payment names is visible.
class EveryPropertyVisible final : public VisibleProperties {
 public:
  explicit EveryPropertyVisible(std::shared_ptr<DataRepository> data) : data_(std::move(data)) {}

  Result<std::unordered_set<std::string>> ids() const override {
    std::unordered_set<std::string> out;
    if (!data_) return out;
    auto add = [&out](auto rows) -> VoidResult {
      if (!rows) return rows.failure();
      for (const auto& r : rows.value())
        if (r.propertyId) out.insert(*r.propertyId);
      return {};
    };
    if (auto r = add(data_->get<Property>()); !r) return r.failure();
    if (auto r = add(data_->get<PropertyLog>()); !r) return r.failure();
    if (auto r = add(data_->get<Payment>()); !r) return r.failure();
    return out;
  }

 private:
  std::shared_ptr<DataRepository> data_;
};

inline std::shared_ptr<const VisibleProperties> everyPropertyVisible(std::shared_ptr<DataRepository> data) {
  return std::make_shared<EveryPropertyVisible>(std::move(data));
}

}  // namespace tenvora::test
