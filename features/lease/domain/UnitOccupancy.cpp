#include "features/lease/domain/UnitOccupancy.h"

#include <algorithm>

namespace tenvora {

const UnitLease* UnitOccupancy::leaseOf(const std::string& propertyId) const {
  auto it = leaseIndex_.find(propertyId);
  return it == leaseIndex_.end() ? nullptr : &leases[it->second];
}

const std::vector<TenantModel>& UnitOccupancy::tenantsOn(const std::optional<std::string>& propertyId) const {
  static const std::vector<TenantModel> none;
  auto it = tenantsByProperty.find(propertyId);
  return it == tenantsByProperty.end() ? none : it->second;
}

UnitOccupancy computeUnitOccupancy(const std::vector<AgreementModel>& agreements,
                                   const std::vector<ContractModel>& contracts,
                                   const std::vector<PaymentModel>& payments, const std::vector<PropertyModel>& properties,
                                   const std::vector<TenantModel>& tenants) {
  static const std::string kUnknown = "unknown";
  UnitOccupancy out;
  for (const auto& p : properties)
    if (p.propertyId) out.propertiesById[*p.propertyId] = p;

  std::unordered_map<std::string, const TenantModel*> tenantsById;
  for (const auto& t : tenants) {
    if (t.tenantId) tenantsById[*t.tenantId] = &t;
    out.tenantsByProperty[t.propertyId].push_back(t);
  }
  std::unordered_map<std::string, std::vector<const ContractModel*>> contractsByProperty;
  for (const auto& c : contracts) contractsByProperty[c.propertyId.value_or(kUnknown)].push_back(&c);
  std::unordered_map<std::string, std::vector<const PaymentModel*>> paymentsByAgreement;
  for (const auto& p : payments) paymentsByAgreement[p.agreementId.value_or(kUnknown)].push_back(&p);
  // The first agreement of each contract, in ledger order.
  std::unordered_map<std::string, const AgreementModel*> agreementByContract;
  for (const auto& a : agreements)
    if (a.contractId) agreementByContract.emplace(*a.contractId, &a);

  for (const auto& property : properties) {
    if (!property.propertyId) continue;
    const std::string& id = *property.propertyId;
    auto group = contractsByProperty.find(id);
    if (group == contractsByProperty.end()) continue;
    const ContractModel* running = nullptr;
    for (const auto* c : group->second) {
      if (c->isOpen() && c->tenantId) {
        running = c;
        break;
      }
    }
    if (!running) continue;
    const AgreementModel* agreement = nullptr;
    if (running->contractId) {
      auto a = agreementByContract.find(*running->contractId);
      if (a != agreementByContract.end()) agreement = a->second;
    }
    if (!agreement) continue;
    std::optional<TenantModel> tenant;
    if (auto t = tenantsById.find(*running->tenantId); t != tenantsById.end()) tenant = *t->second;
    const PaymentModel* latest = nullptr;
    if (agreement->agreementId) {
      auto paid = paymentsByAgreement.find(*agreement->agreementId);
      if (paid != paymentsByAgreement.end()) {
        // Newest first; an undated payment counts as the oldest possible. Ties keep the earlier one.
        for (const auto* p : paid->second) {
          if (!latest) {
            latest = p;
            continue;
          }
          const auto when = p->actualPayedDate ? p->actualPayedDate->microsecondsSinceEpoch() : INT64_MIN;
          const auto best = latest->actualPayedDate ? latest->actualPayedDate->microsecondsSinceEpoch() : INT64_MIN;
          if (when > best) latest = p;
        }
      }
    }
    UnitLease lease{*running, *agreement, latest ? *latest : emptyPayment(), std::move(tenant), property};
    // A property listed twice keeps its first place and the later entry's values, as a map would.
    if (auto known = out.leaseIndex_.find(id); known != out.leaseIndex_.end()) {
      out.leases[known->second] = std::move(lease);
    } else {
      out.leaseIndex_[id] = out.leases.size();
      out.leases.push_back(std::move(lease));
    }
  }
  return out;
}

}  // namespace tenvora
