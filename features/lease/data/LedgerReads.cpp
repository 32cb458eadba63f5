// The local reads: the ledger (on a worker), the tenants free for a lease and the lease-assignment check.
#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// One ledger read as a worker answers it: the lists, the lines for the log (written on the UI thread, in order)
// or the error that stopped it.
struct LedgerRead {
  LedgerData data;
  std::vector<std::string> notes;
  std::optional<std::string> error;
};

// The ledger of the owner (or of one unit) over a worker's own reader; store failures are raised.
void readLedger(sqlite::Database& reader, const WhoseRows& rule, const std::optional<std::string>& propertyId,
                const DateTime& stamp, LedgerRead& out) {
  std::vector<Condition> where;
  if (propertyId) where.push_back(Condition::eq("propertyId", *propertyId));
  auto contracts = convertAll<Contract, ContractModel>(unwrap(rule.rowsIn<Contract>(reader, where)),
                                                       [&](const Contract& c) { return ContractModel::fromStoredRecord(c, stamp); });
  auto agreements = convertAll<Agreement, AgreementModel>(
      unwrap(rule.rowsIn<Agreement>(reader, where)), [](const Agreement& a) { return AgreementModel::fromStoredRecord(a); });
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

}  // namespace

QCoro::Task<Result<LedgerData>> LeaseRepositoryImpl::getLedgerData(std::optional<std::string> propertyId) {
  if (!session_ || !session_->user()) co_return Failure::sessionSetup("User not authenticated.");
  co_return co_await guarded(doGetLedgerData(std::move(propertyId)));
}

QCoro::Task<LedgerData> LeaseRepositoryImpl::doGetLedgerData(std::optional<std::string> propertyId) {
  for (;;) {
    const Actor actor = requireUser();
    appLog("Querying contracts with conditions: userId=" + actor.ownerId + ", propertyId=" +
               propertyId.value_or("null") + ", propertyType=null",
           LogLevel::info);
    // The reach is worked out here (a member's grants) and the reader opened; reading and mapping thousands of
    // payments is the worker's, which holds neither the store nor anything of the UI thread's.
    std::shared_ptr<sqlite::Database> reader = unwrap(data_->openReader());
    auto read = QtConcurrent::run([rule = whoseRows(actor).withoutStore(), reader = std::move(reader), propertyId,
                                   stamp = now()]() -> std::shared_ptr<LedgerRead> {
      auto out = std::make_shared<LedgerRead>();
      try {
        reader->exec("BEGIN");  // one snapshot for all four tables
        readLedger(*reader, rule, propertyId, stamp, *out);
        reader->exec("COMMIT");
      } catch (const std::exception& e) {
        out->error = e.what();
      }
      return out;
    });
    const std::shared_ptr<LedgerRead> got = co_await read;
    for (const auto& note : got->notes) appLog(note, LogLevel::info);
    if (got->error) throw StorageError(*got->error);
    // Read for an account that has gone meanwhile: read again for whoever is signed in now.
    if (!session_ || !session_->user() || session_->user()->userId != actor.user.userId) continue;
    co_return std::move(got->data);
  }
}

QCoro::Task<Result<LedgerData>> LeaseRepositoryImpl::getLedgerRows(LedgerKeys keys) {
  if (!session_ || !session_->user()) co_return Failure::sessionSetup("User not authenticated.");
  co_return co_await guarded(doGetLedgerRows(std::move(keys)));
}

QCoro::Task<LedgerData> LeaseRepositoryImpl::doGetLedgerRows(LedgerKeys keys) {
  const Actor actor = requireUser();
  // A member's ledger is narrowed by its grants, which only the full read applies.
  if (!actor.user.isLandlord()) throw LeaseError("Only a landlord's ledger is read in part.");
  auto values = [](const std::set<std::string>& ids) {
    std::vector<sqlite::Value> out;
    for (const auto& id : ids) out.emplace_back(id);
    return out;
  };
  const WhoseRows rule = whoseRows(actor);
  const DateTime stamp = now();
  LedgerData rows;
  if (!keys.contracts.empty()) {
    rows.contracts = convertAll<Contract, ContractModel>(
        unwrap(rule.rows<Contract>({Condition::in("contractId", values(keys.contracts))})),
        [&](const Contract& c) { return ContractModel::fromStoredRecord(c, stamp); });
    rows.agreements = convertAll<Agreement, AgreementModel>(
        unwrap(rule.rows<Agreement>({Condition::in("contractId", values(keys.contracts))})),
        [](const Agreement& a) { return AgreementModel::fromStoredRecord(a); });
  }
  std::set<std::string> agreements = keys.agreements;
  for (const auto& a : rows.agreements)
    if (a.agreementId) agreements.insert(*a.agreementId);
  if (!agreements.empty())
    rows.payments = convertAll<Payment, PaymentModel>(
        unwrap(rule.rows<Payment>({Condition::in("agreementId", values(agreements))})),
        [](const Payment& p) { return PaymentModel::fromStoredRecord(p); });
  std::set<std::string> tenants = keys.tenants;
  for (const auto& c : rows.contracts)
    if (c.tenantId) tenants.insert(*c.tenantId);
  if (!tenants.empty())
    rows.tenants = convertAll<Tenant, TenantModel>(
        unwrap(rule.rows<Tenant>({Condition::in("tenantId", values(tenants))})),
        [](const Tenant& t) { return TenantModel::fromStoredRecord(t); });
  sortLedgerRows(rows.contracts, rows.payments);
  co_return rows;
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
