// The local reads: the ledger (on a worker), the tenants free for a lease and the lease-assignment check.
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/data/repository/ReaderJob.h"
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/domain/LedgerPatch.h"

namespace tenvora {
using namespace lease_detail;

namespace {

std::string setText(const std::set<std::string>& ids) {
  std::string out = "{";
  for (const auto& id : ids) out += (out.size() > 1 ? ", " : "") + id;
  return out + "}";
}

template <class Stored, class Model, class Convert>
std::vector<Model> convertAll(std::vector<Stored>&& rows, Convert convert) {
  std::vector<Model> out;
  out.reserve(rows.size());
  for (auto& r : rows) out.push_back(convert(r));
  return out;
}

// One ledger read as a worker answers it: the lists and the lines for the log (written on the UI thread, in order).
struct LedgerRead {
  LedgerData data;
  std::vector<std::string> notes;
};

// The ledger of the owner (or of one unit) over a worker's own reader; store failures are raised.
void readLedger(sqlite::Database& reader, const WhoseRows& rule, const std::optional<std::string>& propertyId,
                const DateTime& stamp, LedgerRead& out) {
  std::vector<Condition> where;
  if (propertyId) where.push_back(Condition::eq("propertyId", *propertyId));
  auto contracts = convertAll<Contract, ContractModel>(
      unwrap(rule.rowsIn<Contract>(reader, where)),
      [&](const Contract& c) { return ContractModel::fromStoredRecord(c, stamp); });
  auto agreements = convertAll<Agreement, AgreementModel>(
      unwrap(rule.rowsIn<Agreement>(reader, where)),
      [](const Agreement& a) { return AgreementModel::fromStoredRecord(a); });
  auto payments = convertAll<Payment, PaymentModel>(unwrap(rule.rowsIn<Payment>(reader, where)),
                                                    [](const Payment& p) { return PaymentModel::fromStoredRecord(p); });
  auto tenants = convertAll<Tenant, TenantModel>(unwrap(rule.rowsIn<Tenant>(reader, std::vector<Condition>{})),
                                                 [](const Tenant& t) { return TenantModel::fromStoredRecord(t); });
  sortLedgerRows(contracts, payments);
  out.notes.push_back("Initial query results: " + std::to_string(contracts.size()) + " contracts, " +
                      std::to_string(agreements.size()) + " agreements, " + std::to_string(payments.size()) +
                      " payments, " + std::to_string(tenants.size()) + " tenants");

  if (contracts.empty()) {
    out.notes.push_back("No contracts found in initial query. Checking agreements for contract references...");
    std::set<std::string> referenced;
    for (const auto& a : agreements)
      if (a.contractId) referenced.insert(*a.contractId);
    out.notes.push_back("Found " + std::to_string(referenced.size()) +
                        " unique contract IDs in agreements: " + setText(referenced));
    std::vector<ContractModel> found;
    for (const auto& id : referenced)
      for (const auto& c : unwrap(rule.rowsIn<Contract>(reader, {Condition::eq("contractId", id)})))
        found.push_back(ContractModel::fromStoredRecord(c, stamp));
    out.notes.push_back("Found " + std::to_string(found.size()) + " contracts by agreement references");
    contracts.insert(contracts.end(), found.begin(), found.end());
  }

  if (propertyId) {
    std::unordered_set<std::string> contractIds, agreementIds, tenantIds;
    for (const auto& c : contracts) {
      if (c.contractId) contractIds.insert(*c.contractId);
      if (c.tenantId) tenantIds.insert(*c.tenantId);
    }
    for (const auto& a : agreements)
      if (a.agreementId && a.contractId && contractIds.count(*a.contractId)) agreementIds.insert(*a.agreementId);
    std::erase_if(payments, [&](const PaymentModel& p) { return !p.agreementId || !agreementIds.count(*p.agreementId); });
    std::erase_if(tenants, [&](const TenantModel& t) {
      return !(t.tenantId && tenantIds.count(*t.tenantId)) && t.propertyId != propertyId;
    });
  }

  // One tenant per id, the later row in the earlier one's place; tenants without id are dropped.
  std::vector<TenantModel> unique;
  std::unordered_map<std::string, std::size_t> at;
  for (auto& t : tenants) {
    if (!t.tenantId) continue;
    auto [it, fresh] = at.emplace(*t.tenantId, unique.size());
    if (fresh) unique.push_back(std::move(t));
    else unique[it->second] = std::move(t);
  }
  out.notes.push_back("Final ledger data: " + std::to_string(contracts.size()) + " contracts, " +
                      std::to_string(agreements.size()) + " agreements, " + std::to_string(payments.size()) +
                      " payments, " + std::to_string(unique.size()) + " tenants");
  out.data = LedgerData{std::move(agreements), std::move(contracts), std::move(payments), std::move(unique), {}};
}

// The rows of the contracts and agreements `keys` names (and their payments and tenants), over a worker's reader.
void readLedgerRows(sqlite::Database& reader, const WhoseRows& rule, const LedgerKeys& keys, const DateTime& stamp,
                    LedgerRead& out) {
  auto values = [](const std::set<std::string>& ids) {
    std::vector<sqlite::Value> list;
    for (const auto& id : ids) list.emplace_back(id);
    return list;
  };
  LedgerData& rows = out.data;
  if (!keys.contracts.empty()) {
    rows.contracts = convertAll<Contract, ContractModel>(
        unwrap(rule.rowsIn<Contract>(reader, {Condition::in("contractId", values(keys.contracts))})),
        [&](const Contract& c) { return ContractModel::fromStoredRecord(c, stamp); });
    rows.agreements = convertAll<Agreement, AgreementModel>(
        unwrap(rule.rowsIn<Agreement>(reader, {Condition::in("contractId", values(keys.contracts))})),
        [](const Agreement& a) { return AgreementModel::fromStoredRecord(a); });
  }
  std::set<std::string> agreements = keys.agreements;
  for (const auto& a : rows.agreements)
    if (a.agreementId) agreements.insert(*a.agreementId);
  if (!agreements.empty())
    rows.payments = convertAll<Payment, PaymentModel>(
        unwrap(rule.rowsIn<Payment>(reader, {Condition::in("agreementId", values(agreements))})),
        [](const Payment& p) { return PaymentModel::fromStoredRecord(p); });
  std::set<std::string> tenants = keys.tenants;
  for (const auto& c : rows.contracts)
    if (c.tenantId) tenants.insert(*c.tenantId);
  if (!tenants.empty())
    rows.tenants = convertAll<Tenant, TenantModel>(
        unwrap(rule.rowsIn<Tenant>(reader, {Condition::in("tenantId", values(tenants))})),
        [](const Tenant& t) { return TenantModel::fromStoredRecord(t); });
  sortLedgerRows(rows.contracts, rows.payments);
}

using LedgerReadJob = std::function<void(sqlite::Database& reader, LedgerRead& out)>;

// Ledger reads run one at a time: fetches sent in quick succession never hold several portfolios' rows at once.
std::mutex& oneReadAtATime() {
  static std::mutex reads;
  return reads;
}

// Runs `job` on a worker over a reader of its own and logs its notes here afterwards; thousands of payments are
// read and mapped while the window answers. A store failure is raised.
QCoro::Task<LedgerData> onWorker(DataRepository& data, LedgerReadJob job) {
  std::function<LedgerRead(sqlite::Database&)> reading = [job = std::move(job)](sqlite::Database& reader) {
    LedgerRead out;
    const std::lock_guard<std::mutex> turn(oneReadAtATime());
    job(reader, out);
    return out;
  };
  Result<LedgerRead> got = co_await readOnWorker<LedgerRead>(data, std::move(reading));
  if (!got) throw StorageError(got.failure().message);
  for (const auto& note : got.value().notes) appLog(note, LogLevel::info);
  co_return std::move(got.value().data);
}

// Whether the read's account is still the signed-in one: a read that lands after another sign-in is read again.
bool signedInAs(const std::shared_ptr<UserSession>& session, const std::string& userId) {
  return session && session->user() && session->user()->userId == userId;
}

}  // namespace

QCoro::Task<Result<LedgerData>> LeaseRepositoryImpl::getLedgerData(std::optional<std::string> propertyId) {
  if (!session_ || !session_->user()) co_return Failure::sessionSetup("User not authenticated.");
  co_return co_await guarded(doGetLedgerData(std::move(propertyId)));
}

std::optional<StoreStamp> LeaseRepositoryImpl::ledgerStamp() { return data_ ? storeStamp(*data_) : std::nullopt; }

QCoro::Task<LedgerData> LeaseRepositoryImpl::doGetLedgerData(std::optional<std::string> propertyId) {
  for (;;) {
    const Actor actor = requireUser();
    appLog("Querying contracts with conditions: userId=" + actor.ownerId + ", propertyId=" +
               propertyId.value_or("null") + ", propertyType=null",
           LogLevel::info);
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    LedgerReadJob job = [rule = whoseRows(actor).withoutStore(), propertyId, stamp = now()](sqlite::Database& reader,
                                                                                             LedgerRead& out) {
      readLedger(reader, rule, propertyId, stamp, out);
    };
    LedgerData ledger = co_await onWorker(*data_, std::move(job));
    if (signedInAs(session_, actor.user.userId)) co_return ledger;
  }
}

QCoro::Task<Result<LedgerData>> LeaseRepositoryImpl::getLedgerRows(LedgerKeys keys) {
  if (!session_ || !session_->user()) co_return Failure::sessionSetup("User not authenticated.");
  co_return co_await guarded(doGetLedgerRows(std::move(keys)));
}

QCoro::Task<LedgerData> LeaseRepositoryImpl::doGetLedgerRows(LedgerKeys keys) {
  for (;;) {
    const Actor actor = requireUser();
    // A member's ledger is narrowed by its grants, which only the full read applies.
    if (!actor.user.isLandlord()) throw LeaseError("Only a landlord's ledger is read in part.");
    LedgerReadJob job = [rule = whoseRows(actor).withoutStore(), keys, stamp = now()](sqlite::Database& reader,
                                                                                       LedgerRead& out) {
      readLedgerRows(reader, rule, keys, stamp, out);
    };
    LedgerData rows = co_await onWorker(*data_, std::move(job));
    if (signedInAs(session_, actor.user.userId)) co_return rows;
  }
}

QCoro::Task<Result<std::vector<TenantModel>>> LeaseRepositoryImpl::getAvailableTenants() {
  co_return co_await guarded(doGetAvailableTenants());
}

QCoro::Task<std::vector<TenantModel>> LeaseRepositoryImpl::doGetAvailableTenants() {
  const Actor actor = requireUser();
  const WhoseRows rule = whoseRows(actor);
  std::unordered_set<std::string> leased;
  // Every open contract of the owner holds its tenant, also one the member does not read.
  for (const auto& c : unwrap(data_->get<Contract>({Condition::eq("userId", actor.ownerId)})))
    if (!c.contractEndedOn && c.tenantId) leased.insert(*c.tenantId);
  std::vector<TenantModel> out;
  for (const auto& t : unwrap(rule.rows<Tenant>()))
    if (!t.propertyId && !(t.tenantId && leased.count(*t.tenantId))) out.push_back(TenantModel::fromStoredRecord(t));
  co_return out;
}

QCoro::Task<Result<bool>> LeaseRepositoryImpl::validateLeaseAssignment(std::optional<std::string> propertyId,
                                                                       std::optional<std::string> tenantId) {
  co_return co_await guarded(doValidate(std::move(propertyId), std::move(tenantId)),
                             "Failed to validate lease assignment locally");
}

QCoro::Task<bool> LeaseRepositoryImpl::doValidate(std::optional<std::string> propertyId,
                                                  std::optional<std::string> tenantId) {
  if (!propertyId && !tenantId) throw LeaseError("At least one of propertyId or tenantId must be provided.");
  if (tenantId) {
    for (const auto& c : unwrap(data_->get<Contract>({Condition::eq("tenantId", *tenantId)})))
      if (!c.contractEndedOn) co_return false;
  }
  if (!propertyId) co_return true;
  // The unit, its ancestors and its descendants; an id already seen ends a walk, so a parent cycle cannot hang.
  std::vector<std::string> related{*propertyId};
  std::unordered_set<std::string> seen{*propertyId};
  for (std::string current = *propertyId;;) {
    const auto node = unwrap(properties_->propertyById(current));
    if (!node || !isSet(node->parentId) || !seen.insert(*node->parentId).second) break;
    related.push_back(*node->parentId);
    current = *node->parentId;
  }
  std::vector<std::string> stack{*propertyId};
  while (!stack.empty()) {
    const std::string parent = stack.back();
    stack.pop_back();
    const auto children = unwrap(properties_->childrenOf(parent));
    // Depth first, children in the order read.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (!it->propertyId || !seen.insert(*it->propertyId).second) continue;
      related.push_back(*it->propertyId);
      stack.push_back(*it->propertyId);
    }
  }
  for (const auto& id : related)
    for (const auto& c : unwrap(data_->get<Contract>({Condition::eq("propertyId", id)})))
      if (!c.contractEndedOn && c.tenantId) co_return false;
  co_return true;
}

}  // namespace tenvora
