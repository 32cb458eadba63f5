#pragma once
// The page-builder interface of the per-unit tab view ("/tabview"). The tab view belongs to the
// property feature; its tenant, lease and ledger pages belong to the lease feature, which the property
// feature must not see. app/ joins them: it fills a TabPageBuilders with the lease feature's pages and
// hands it to the tab view (app/tabview/TabViewPages.cpp). An unset builder shows an empty page.
//
//   TabPageBuilders builders;
//   builders.tenant = [&providers](const TenantPageInputs& in, TabPageHolders& holders) -> QWidget* {
//     auto lease = holders.unit().holder<LeaseBloc>([&] { return providers.registry().get<LeaseBloc>(); });
//     return new TenantTab(lease, in.propertyId, in.propertyType, in.onRequestTab);
//   };
//
// Lifetime. A builder is called when its tab is first shown, and again whenever the view's unit copies
// (propertyId, propertyType, parentId) change through a tab request; the view deletes the old page then.
// Otherwise pages stay alive while the view lives (switching tabs keeps them). Each tab has one
// TabPageHolders, made at the tab's first build and kept across rebuilds: a holder asked for there is
// made once per view and tab and closed when the view closes. `unit()` holds what the tabs of the view
// share, made once per view: the unit's LeaseBloc, so a write from one tab reports where another listens.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/foundation/Enums.h"
#include "features/lease/domain/LeaseModels.h"

class QWidget;

namespace tenvora {

// The tabs in their order.
enum class UnitTab { asset = 0, tenant = 1, lease = 2, ledger = 3 };
inline constexpr int kUnitTabCount = 4;

// What a page may hand over with a tab request: the unit it just created. The unit copies change only
// when both propertyId and propertyType are given; parentId unset keeps the current one.
struct TabRequest {
  std::optional<std::string> propertyId{};
  std::optional<PropertyType> propertyType{};
  std::optional<std::string> parentId{};
};
// Asks the view to show tab `index` (0 asset .. 3 ledger) after the current frame. Safe to call after
// the view closed: it then does nothing.
using RequestTab = std::function<void(int index, TabRequest request)>;

// The state holders of one tab, kept from the tab's first build until the view closes.
class TabPageHolders {
 public:
  TabPageHolders() = default;
  TabPageHolders(const TabPageHolders&) = delete;
  TabPageHolders& operator=(const TabPageHolders&) = delete;
  ~TabPageHolders() { closeAll(); }

  // The tab's holder of type T; made by `make` on the first call.
  template <class T>
  std::shared_ptr<T> holder(const std::function<std::shared_ptr<T>()>& make) {
    const std::type_index key(typeid(T));
    if (auto it = held_.find(key); it != held_.end()) return std::any_cast<std::shared_ptr<T>>(it->second);
    std::shared_ptr<T> made = make ? make() : nullptr;
    held_.emplace(key, made);
    if constexpr (requires { made->close(); }) {
      if (made) closers_.push_back([made] { if (!made->isClosed()) made->close(); });
    }
    return made;
  }
  // The holders every tab of the view shares (this one when the tab stands alone).
  TabPageHolders& unit() { return unit_ ? *unit_ : *this; }
  void setUnit(TabPageHolders* unit) { unit_ = unit; }
  void closeAll() {
    auto closers = std::move(closers_);
    closers_.clear();
    for (auto& close : closers) close();
    held_.clear();
  }

 private:
  std::map<std::type_index, std::any> held_;
  std::vector<std::function<void()>> closers_;
  TabPageHolders* unit_ = nullptr;
};

// Tab 1.
struct TenantPageInputs {
  std::string propertyId;
  PropertyType propertyType = PropertyType::site;
  RequestTab onRequestTab;  // after a tenant was created: (2, {})
};
// Tab 2. The lease record is the one the view was opened with (blank ones by default).
struct LeasePageInputs {
  ContractModel contract;
  AgreementModel agreement;
  PaymentModel payment;
  std::string propertyId;
  PropertyType propertyType = PropertyType::site;
  RequestTab onRequestTab;  // after a lease was created: (3, {})
};
// Tab 3. The ledger page reads the application-wide LedgerBloc itself.
struct LedgerPageInputs {
  std::string propertyId;
  PropertyType propertyType = PropertyType::site;
  std::optional<std::string> initialContractIdToExpand;
};

using TenantPageBuilder = std::function<QWidget*(const TenantPageInputs&, TabPageHolders&)>;
using LeasePageBuilder = std::function<QWidget*(const LeasePageInputs&, TabPageHolders&)>;
using LedgerPageBuilder = std::function<QWidget*(const LedgerPageInputs&, TabPageHolders&)>;

struct TabPageBuilders {
  TenantPageBuilder tenant;
  LeasePageBuilder lease;
  LedgerPageBuilder ledger;
};

}  // namespace tenvora
