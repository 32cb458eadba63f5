#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Payment.h"
#include "core/data/models/Tenant.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"
#include "core/foundation/MonthCounts.h"
#include "core/foundation/Result.h"
#include "core/foundation/ValueBounds.h"

namespace tenvora {

// The lease records as the lease feature works with them: one class is both the entity (value equality) and
// the data model (backend row reader, conversions to and from the stored model, copyWith). A backend row that
// holds a value of the wrong kind fails the read; null counts as a missing key.

struct ContractModel {
  std::optional<std::string> contractId{};
  std::optional<std::string> userId{};  // owner id
  std::optional<std::string> tenantId{};
  std::optional<std::string> propertyId{};
  std::optional<PropertyType> propertyType{};
  DateTime contractStartDate{};
  bool isDurationPreferred = false;
  std::optional<DateTime> contractEndDate{};
  std::optional<DateTime> contractEndedOn{};  // set once the contract was terminated or completed
  std::optional<std::string> createdBy{};
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> governmentContractUrl{};  // local path until uploaded, then the public URL

  bool isOpen() const { return !contractEndedOn.has_value(); }

  // "lease_contracts" row; a missing start date fails, an unknown property type reads as site.
  static Result<ContractModel> fromJson(const Json& row);
  // A stored contract without start date gets `now`.
  static ContractModel fromStoredRecord(const Contract& stored, const DateTime& now);
  // Stamps updatedAt with `now`: every local write carries the time of the write.
  Contract toStored(const DateTime& now) const;
  // Keeps updatedAt as it is (rows fetched from the backend).
  Contract toStoredAsIs() const;

  // Absent members keep the current value, so copyWith never clears a field; tenant and unit always stay.
  struct Changes {
    std::optional<std::string> contractId{};
    std::optional<std::string> userId{};
    std::optional<DateTime> contractStartDate{};
    std::optional<bool> isDurationPreferred{};
    std::optional<DateTime> contractEndDate{};
    std::optional<DateTime> contractEndedOn{};
    std::optional<std::string> createdBy{};
    std::optional<DateTime> updatedAt{};
    std::optional<std::string> governmentContractUrl{};
  };
  ContractModel copyWith(const Changes& changes) const;

  bool operator==(const ContractModel&) const = default;
};

struct AgreementModel {
  std::optional<std::string> agreementId{};
  std::optional<std::string> contractId{};
  std::optional<std::int64_t> paymentCycle{};  // months one regular payment covers
  std::optional<double> rentPrice{};           // amount of one regular payment
  std::optional<std::string> userId{};
  std::optional<std::string> propertyId{};
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> createdBy{};

  // "rent_price" may be a number or a numeric text.
  static Result<AgreementModel> fromJson(const Json& row);
  static AgreementModel fromStoredRecord(const Agreement& stored);
  Agreement toStored(const DateTime& now) const;
  Agreement toStoredAsIs() const;

  struct Changes {
    std::optional<std::string> agreementId{};
    std::optional<std::string> contractId{};
    std::optional<std::int64_t> paymentCycle{};
    std::optional<double> rentPrice{};
    std::optional<std::string> userId{};
    std::optional<std::string> propertyId{};
    std::optional<DateTime> updatedAt{};
    std::optional<std::string> createdBy{};
  };
  AgreementModel copyWith(const Changes& changes) const;

  bool operator==(const AgreementModel&) const = default;
};

struct PaymentModel {
  std::optional<std::string> paymentId{};
  std::optional<std::string> agreementId{};
  std::optional<DateTime> actualPayedDate{};
  std::optional<double> paidAmount{};
  std::optional<std::int64_t> paidForCycle{};  // months covered; unset counts as 1 where months are summed
  std::optional<std::string> userId{};
  std::optional<std::string> propertyId{};
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> createdBy{};

  static Result<PaymentModel> fromJson(const Json& row);
  static PaymentModel fromStoredRecord(const Payment& stored);
  Payment toStored(const DateTime& now) const;
  Payment toStoredAsIs() const;

  struct Changes {
    std::optional<std::string> paymentId{};
    std::optional<std::string> agreementId{};
    std::optional<DateTime> actualPayedDate{};
    std::optional<double> paidAmount{};
    std::optional<std::int64_t> paidForCycle{};
    std::optional<std::string> userId{};
    std::optional<std::string> propertyId{};
    std::optional<DateTime> updatedAt{};
    std::optional<std::string> createdBy{};
  };
  PaymentModel copyWith(const Changes& changes) const;

  bool operator==(const PaymentModel&) const = default;
};

struct TenantModel {
  std::optional<std::string> tenantId{};
  std::optional<std::string> userId{};
  std::string tenantFirstName{};  // "" when missing
  std::optional<std::string> tenantLastName{};
  std::optional<std::string> businessName{};
  std::optional<std::string> tenantPhone{};
  std::optional<std::string> tenantPictureUrl{};
  std::optional<std::string> tenantIdUrl{};
  std::optional<std::string> propertyId{};  // the unit occupied now; unset = unassigned
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> createdBy{};

  static Result<TenantModel> fromJson(const Json& row);
  // A stored tenant without last name gets "".
  static TenantModel fromStoredRecord(const Tenant& stored);
  Tenant toStored(const DateTime& now) const;
  Tenant toStoredAsIs() const;

  // Names, business name and phone always stay.
  struct Changes {
    std::optional<std::string> tenantId{};
    std::optional<std::string> userId{};
    std::optional<std::string> tenantPictureUrl{};
    std::optional<std::string> tenantIdUrl{};
    std::optional<std::string> propertyId{};
    std::optional<DateTime> updatedAt{};
    std::optional<std::string> createdBy{};
  };
  TenantModel copyWith(const Changes& changes) const;

  bool operator==(const TenantModel&) const = default;
};

using ContractEntity = ContractModel;
using AgreementEntity = AgreementModel;
using PaymentEntity = PaymentModel;
using TenantEntity = TenantModel;

// Every record the signed-in user may see: agreements, contracts, payments, tenants, in this order.
struct LedgerData {
  std::vector<AgreementModel> agreements;
  std::vector<ContractModel> contracts;
  std::vector<PaymentModel> payments;
  std::vector<TenantModel> tenants;
  // Keys of backend rows that did not read (a value of the wrong kind, a start date outside any lease): their
  // local copies are kept as they are, neither replaced nor purged.
  std::set<std::string> unreadableIds;

  bool operator==(const LedgerData&) const = default;
};

// The placeholder payment of a lease without payments: empty ids, amount 0.0, cycles 0, no dates.
const PaymentModel& emptyPayment();

// One open lease: its agreement, contract, latest payment (or emptyPayment) and tenant.
struct LeaseRecord {
  AgreementModel agreement;
  ContractModel contract;
  PaymentModel payment;
  std::optional<TenantModel> tenant;

  bool operator==(const LeaseRecord&) const = default;
};

}  // namespace tenvora
