#pragma once
#include "core/data/models/ModelAdapter.h"

namespace tenvora {

// One adapter per stored model, named after it.
class AgreementAdapter final : public ModelAdapter<Agreement> {};
class ContractAdapter final : public ModelAdapter<Contract> {};
class PaymentAdapter final : public ModelAdapter<Payment> {};
class PropertyAdapter final : public ModelAdapter<Property> {};
class PropertyLogAdapter final : public ModelAdapter<PropertyLog> {};
class SummaryCountAdapter final : public ModelAdapter<SummaryCount> {};
class SummaryCountTotalAdapter final : public ModelAdapter<SummaryCountTotal> {};
class TenantAdapter final : public ModelAdapter<Tenant> {};

// A backend row may leave out the grant's id: it is then userId + "_" + propertyId. A local row must carry it.
class UserPropertyAccessAdapter final : public ModelAdapter<UserPropertyAccess> {
 public:
  Result<UserPropertyAccess> fromRemote(const Json& row) const override;
};

}  // namespace tenvora
