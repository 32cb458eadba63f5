#pragma once
#include <QMetaObject>

#include <memory>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/foundation/Bloc.h"
#include "core/foundation/DataChangeNotifier.h"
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
  // Which load this is, and when it is the held ledger with the rows of a few contracts read again, the load it
  // patched (0: read whole) and those contracts: a holder of figures of that load need only redo theirs.
  std::uint64_t revision = 0;
  std::uint64_t patchedFrom = 0;
  std::set<std::string> touchedContracts;
  std::set<std::string> touchedAgreements;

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
  explicit LedgerBloc(std::shared_ptr<LeaseRepository> repository, std::shared_ptr<UserSession> session = nullptr,
                      DataChangeNotifier& notifier = DataChangeNotifier::instance());
  ~LedgerBloc() override;

  const std::vector<PropertyModel>& properties() const { return properties_; }
  // The last whole-portfolio ledger emitted; it stays while a reload runs.
  const std::optional<LedgerLoaded>& heldLoad() const { return heldLoad_; }

 protected:
  QCoro::Task<> onEvent(LedgerEvent event) override;

 private:
  void userChanged();
  void onDataChange(const DataChange& change);
  QCoro::Task<> fetch(LedgerEvent event, std::optional<std::string> propertyId);
  // The held ledger with the rows of the writes since its full read read again; false when it cannot be.
  QCoro::Task<bool> patch(LedgerEvent event, std::uint64_t ticket, std::optional<StoreStamp> stamp);
  // `stamp`: the store's stamp taken before the rows of `next` were read.
  void emitLoaded(const LedgerEvent& event, LedgerLoaded next, std::uint64_t ticket, std::optional<StoreStamp> stamp);

  std::shared_ptr<LeaseRepository> repository_;
  std::shared_ptr<UserSession> session_;
  std::vector<PropertyModel> properties_;
  std::optional<std::string> userId_;
  QMetaObject::Connection userConnection_;
  Subscription changes_;
  // The last whole-portfolio ledger emitted, and what local writes touched since it was read whole (all of it
  // is read again at each patch, so a patch may repeat); a change that names no ids asks for a full read.
  std::shared_ptr<const LedgerData> held_;
  std::uint64_t heldRevision_ = 0;
  std::optional<LedgerLoaded> heldLoad_;
  // The held ledger's occupancy and the property list it was worked out over: a patch redoes only its units.
  UnitOccupancy heldOccupancy_;
  std::uint64_t heldProperties_ = 0;
  std::uint64_t propertiesVersion_ = 0;
  std::optional<StoreStamp> heldStamp_;  // the store's stamp before the held ledger's rows were read
  ChangedIds written_;
  bool unplaced_ = false;
  // Loads are numbered as they start; an older one never replaces a newer.
  std::uint64_t tickets_ = 0;
  std::uint64_t shown_ = 0;
  std::uint64_t revisions_ = 0;
  int fullReads_ = 0;
};

}  // namespace tenvora
