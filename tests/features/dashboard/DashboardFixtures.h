#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/repository/DataRepository.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/domain/PropertyRepository.h"
#include "features/property/presentation/PropertyState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// A local store in a temp folder whose queued writes never leave the device.
struct TempStore {
  QTemporaryDir dir;
  std::shared_ptr<DataRepository> data;

  // If creation fails, a test failure is recorded and data stays null, so put needs a store whose
  // creation succeeded. A failed initialize is recorded too, but data is still set.
  explicit TempStore(std::shared_ptr<Clock> clock = std::make_shared<FakeClock>()) {
    DataRepositoryConfig c;
    c.backendUrl = "http://127.0.0.1:9";
    c.anonKey = "anon";
    // The same owner id that contractOf and expenseLog write, so their records belong to the
    // current user.
    c.currentUserId = [] { return std::optional<std::string>("owner-1"); };
    c.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
    c.folder = dir.path();
    c.clock = std::move(clock);
    auto created = DataRepository::create(c);
    EXPECT_TRUE(created.ok());
    if (!created.ok()) return;
    EXPECT_TRUE(created.value()->initialize().ok());
    data = created.value();
  }

  template <class T>
  void put(const T& record) {
    // ASSERT_TRUE leaves put alone, not the calling test, which goes on after a failed write.
    auto r = data->upsertLocalOnly(record);
    ASSERT_TRUE(r.ok()) << r.failure().message;
  }
};

inline PropertyModel node(std::string id, std::optional<std::string> type, std::optional<std::string> parent = {}) {
  PropertyModel n;
  n.propertyId = std::move(id);
  // Read back from the model, because id was moved from on the line above.
  n.propertyName = *n.propertyId;
  n.propertyType = std::move(type);
  n.parentId = std::move(parent);
  return n;
}

inline TenantModel tenantOn(std::string id, std::optional<std::string> unit) {
  TenantModel t;
  t.tenantId = std::move(id);
  t.propertyId = std::move(unit);
  t.tenantFirstName = "T";
  return t;
}

// end and endedOn fill separate fields and both default to unset, so giving an end date leaves
// contractEndedOn empty.
inline ContractModel contractOf(std::string id, std::optional<std::string> tenant, std::string unit, DateTime start,
                                std::optional<DateTime> end = {}, std::optional<DateTime> endedOn = {}) {
  ContractModel c;
  c.contractId = std::move(id);
  c.userId = "owner-1";
  c.tenantId = std::move(tenant);
  c.propertyId = std::move(unit);
  c.propertyType = PropertyType::room;
  c.contractStartDate = start;
  c.contractEndDate = end;
  c.contractEndedOn = endedOn;
  return c;
}

inline AgreementModel agreementOf(std::string id, std::string contract, double rent) {
  AgreementModel a;
  a.agreementId = std::move(id);
  a.contractId = std::move(contract);
  a.paymentCycle = 1;
  a.rentPrice = rent;
  return a;
}

inline PaymentModel paymentOf(std::string agreement, std::optional<DateTime> paid, double amount) {
  PaymentModel p;
  // Built before agreement is moved away. Agreement "a1" with 500 gives "a1-p500.000000", so two
  // payments of one amount on one agreement share an id.
  p.paymentId = agreement + "-p" + std::to_string(amount);
  p.agreementId = std::move(agreement);
  p.actualPayedDate = paid;
  p.paidAmount = amount;
  p.paidForCycle = 1;
  return p;
}

inline LedgerLoaded ledgerOf(LedgerData data, const std::vector<PropertyModel>& properties) {
  LedgerLoaded l;
  // The occupancy must be computed first, since the next line moves the lists out of data.
  l.occupancy = computeUnitOccupancy(data.agreements, data.contracts, data.payments, properties, data.tenants);
  l.data = std::make_shared<const LedgerData>(std::move(data));
  return l;
}

// The log sits on node "r1" and is an open expense by default; pass resolved to close it, or
// another type to make it something else.
inline PropertyLog expenseLog(std::string id, std::optional<double> amount, std::optional<DateTime> created,
                              std::optional<DateTime> resolved = {}, std::string type = "expense") {
  PropertyLog log;
  log.logId = std::move(id);
  log.propertyId = "r1";
  log.userId = "owner-1";
  log.logType = std::move(type);
  log.title = "t";
  log.amount = amount;
  log.createdAt = created;
  log.resolvedAt = resolved;
  return log;
}

// The visible nodes as given; every write is refused.
class ListedProperties final : public PropertyRepository {
 public:
  std::vector<PropertyModel> nodes;
  std::optional<Failure> failure;

  QCoro::Task<Result<std::vector<PropertyModel>>> getProperties(UserEntity, bool) override {
    // A set failure wins over the nodes, and it is looked up at each call, so a test can turn it
    // on and off.
    if (failure) co_return *failure;
    std::vector<PropertyModel> copy = nodes;  // g++ 12 moves a member named in co_return
    co_return copy;
  }
  QCoro::Task<Result<std::set<std::string>>> localAccessiblePropertyIds(std::string) override { co_return refused(); }
  QCoro::Task<Result<std::string>> createProperty(UserEntity, PropertyModel, std::vector<ImageBytes>) override {
    co_return refused();
  }
  QCoro::Task<VoidResult> bulkCreateProperties(UserEntity, std::vector<PropertyModel>) override { co_return refused(); }
  QCoro::Task<Result<PropertyModel>> updateProperty(PropertyModel, std::vector<ImageBytes>,
                                                    std::vector<std::string>) override {
    co_return refused();
  }
  QCoro::Task<VoidResult> deleteProperty(std::string) override { co_return refused(); }
  QCoro::Task<Result<PropertyModel>> addOwner(std::string, PropertyOwner) override { co_return refused(); }
  QCoro::Task<Result<PropertyModel>> updateOwner(std::string, PropertyOwner) override { co_return refused(); }
  QCoro::Task<Result<PropertyModel>> removeOwner(std::string, std::string) override { co_return refused(); }
  QCoro::Task<VoidResult> clearLocalCache() override { co_return refused(); }

 private:
  // Result and VoidResult are both built from this one Failure, so a write reached by mistake
  // comes back as an error and changes nothing in nodes.
  static Failure refused() { return Failure::server("not in this fake"); }
};

}  // namespace tenvora::test
