// The local reads: the ledger, the tenants free for a lease and the lease-assignment check.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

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

}  // namespace

QCoro::Task<Result<LedgerData>> LeaseRepositoryImpl::getLedgerData(std::optional<std::string> propertyId) {
  if (!session_ || !session_->user()) co_return Failure::sessionSetup("User not authenticated.");
  co_return co_await guarded(doGetLedgerData(std::move(propertyId)));
}

std::optional<StoreStamp> LeaseRepositoryImpl::ledgerStamp() { return data_ ? storeStamp(*data_) : std::nullopt; }

QCoro::Task<LedgerData> LeaseRepositoryImpl::doGetLedgerData(std::optional<std::string> propertyId) {
  const Actor actor = requireUser();
  const WhoseRows rule = whoseRows(actor);
  std::vector<Condition> where;
  if (propertyId) where.push_back(Condition::eq("propertyId", *propertyId));
  appLog("Querying contracts with conditions: userId=" + actor.ownerId + ", propertyId=" + propertyId.value_or("null") +
             ", propertyType=null",
         LogLevel::info);
  const DateTime stamp = now();
  auto contracts = convertAll<Contract, ContractModel>(
      unwrap(rule.rows<Contract>(where)), [&](const Contract& c) { return ContractModel::fromStoredRecord(c, stamp); });
  auto agreements = convertAll<Agreement, AgreementModel>(unwrap(rule.rows<Agreement>(where)),
                                                          [](const Agreement& a) { return AgreementModel::fromStoredRecord(a); });
  auto payments = convertAll<Payment, PaymentModel>(unwrap(rule.rows<Payment>(where)),
                                                    [](const Payment& p) { return PaymentModel::fromStoredRecord(p); });
  auto tenants = convertAll<Tenant, TenantModel>(unwrap(rule.rows<Tenant>()),
                                                 [](const Tenant& t) { return TenantModel::fromStoredRecord(t); });
  sortLedgerRows(contracts, payments);
  appLog("Initial query results: " + std::to_string(contracts.size()) + " contracts, " +
             std::to_string(agreements.size()) + " agreements, " + std::to_string(payments.size()) + " payments, " +
             std::to_string(tenants.size()) + " tenants",
         LogLevel::info);

  if (contracts.empty()) {
    appLog("No contracts found in initial query. Checking agreements for contract references...", LogLevel::info);
    std::set<std::string> referenced;
    for (const auto& a : agreements)
      if (a.contractId) referenced.insert(*a.contractId);
    appLog("Found " + std::to_string(referenced.size()) + " unique contract IDs in agreements: " + setText(referenced),
           LogLevel::info);
    std::vector<ContractModel> found;
    for (const auto& id : referenced)
      for (const auto& c : unwrap(rule.rows<Contract>({Condition::eq("contractId", id)})))
        found.push_back(ContractModel::fromStoredRecord(c, stamp));
    appLog("Found " + std::to_string(found.size()) + " contracts by agreement references", LogLevel::info);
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
  appLog("Final ledger data: " + std::to_string(contracts.size()) + " contracts, " + std::to_string(agreements.size()) +
             " agreements, " + std::to_string(payments.size()) + " payments, " + std::to_string(unique.size()) +
             " tenants",
         LogLevel::info);
  co_return LedgerData{std::move(agreements), std::move(contracts), std::move(payments), std::move(unique), {}};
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
