#pragma once
#include <QMetaObject>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/foundation/Bloc.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/domain/LeaseRepository.h"
#include "features/lease/domain/UnitOccupancy.h"

namespace tenvora {

struct FetchLedgerEvent {
  std::optional<std::string> propertyId;  // one unit's screens give it; none for the whole portfolio
};
struct UpdateLedgerProperties {
  std::vector<PropertyModel> properties;
};
struct ResetLedgerEvent {};
using LedgerEvent = std::variant<FetchLedgerEvent, UpdateLedgerProperties, ResetLedgerEvent>;

struct LedgerInitial {
  bool operator==(const LedgerInitial&) const = default;
};
struct LedgerLoading {
  LedgerAction action = LedgerAction::fetchLedger;
  std::optional<std::string> propertyId;
  bool operator==(const LedgerLoading&) const = default;
};
// The ledger lists are shared by every state that shows the same fetch, never copied.
struct LedgerLoaded {
  std::optional<std::string> propertyId;
  std::shared_ptr<const LedgerData> data;
  UnitOccupancy occupancy;

  const std::vector<ContractModel>& contracts() const { return data->contracts; }
  const std::vector<AgreementModel>& agreements() const { return data->agreements; }
  const std::vector<PaymentModel>& payments() const { return data->payments; }
  const std::vector<TenantModel>& tenants() const { return data->tenants; }

  bool operator==(const LedgerLoaded& o) const {
    return propertyId == o.propertyId && (data == o.data || (data && o.data && *data == *o.data)) &&
           occupancy == o.occupancy;
  }
};
struct LedgerError {
  std::string message;
  bool operator==(const LedgerError&) const = default;
};
using LedgerState = std::variant<LedgerInitial, LedgerLoading, LedgerLoaded, LedgerError>;

// The one ledger of the signed-in owner for the whole application, with the running lease of each unit.
// The property list survives fetches and resets; it goes when another user signs in.
class LedgerBloc final : public Bloc<LedgerEvent, LedgerState> {
 public:
  explicit LedgerBloc(std::shared_ptr<LeaseRepository> repository, std::shared_ptr<UserSession> session = nullptr);
  ~LedgerBloc() override;

  const std::vector<PropertyModel>& properties() const { return properties_; }

 protected:
  QCoro::Task<> onEvent(LedgerEvent event) override;

 private:
  void userChanged();

  std::shared_ptr<LeaseRepository> repository_;
  std::shared_ptr<UserSession> session_;
  std::vector<PropertyModel> properties_;
  std::optional<std::string> userId_;
  QMetaObject::Connection userConnection_;
};

}  // namespace tenvora
