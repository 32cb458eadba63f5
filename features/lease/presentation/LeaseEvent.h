/*
 * Defines the requests a screen can send to the lease holder, one plain struct for each, joined in
 * a variant. The holder visits the variant to choose the action, the item id and the use case, so
 * a new alternative needs a branch in its handling and a place among its reads or writes. The
 * structs check nothing themselves.
 */
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "features/lease/domain/LeaseRepository.h"

namespace tenvora {

struct CreateLeaseEvent {
  ContractModel contract;
  AgreementModel agreement;
  PaymentModel payment;  // not read
  FileBytes contractDocument;
};
struct UpdateLeaseEvent {
  ContractModel contract{};
  AgreementModel agreement{};
  PaymentModel payment{};
  FileBytes newContractDocument{};
  bool removeDocument = false;
};
struct DeleteContractEvent {
  std::string contractId;
};
struct TerminateLeaseEvent {
  ContractModel contract;
  AgreementModel agreement;
  PaymentModel payment;  // not read: the holder always passes a payment with no field set
};
struct GetLeasesEvent {
  std::optional<PropertyType> propertyType{};  // not read
  // False reads locally and may reuse the list held from before; true asks the backend and tells
  // the other listeners that lease data changed.
  bool sync = false;
};
// Answered with LeaseInitial alone, without a loading state before it.
struct ResetLeaseEvent {};
struct RecordPaymentEvent {
  ContractModel contract;
  AgreementModel agreement;
  PaymentModel payment;
  std::string itemId;  // the contract id, "" when the contract has none
};
struct BulkRecordPaymentsEvent {
  std::vector<PaymentModel> payments;
  // Returned in the loading state for matching. The changed agreements are taken from the
  // payments, not from this id.
  std::string itemId;
};
struct DeletePaymentEvent {
  std::string paymentId;
  std::optional<PropertyType> propertyType;  // not read
};
struct CreateTenantEvent {
  // Overwrites the property id inside the tenant model.
  std::string propertyId;
  TenantModel tenant;
  FileBytes picture;
  FileBytes idDocument;
};
struct ReassignTenantEvent {
  std::string propertyId;
  // Absent and empty mean the same when the action is chosen.
  std::optional<std::string> oldTenantId;
  std::optional<std::string> newTenantId;
};
struct UpdateTenantEvent {
  TenantModel tenant;
  FileBytes newPicture;
  FileBytes newIdDocument;
  std::optional<PropertyType> propertyType;  // not read
  bool removePicture = false;
  bool removeId = false;
};
struct RemoveTenantEvent {
  std::string tenantId;
  std::string propertyId;                 // not acted on
  std::optional<std::string> contractId;  // not acted on
};
struct UpdatePaymentTermsEvent {
  std::string paymentId;
  double amount = 0;
  std::int64_t cycle = 1;
  std::optional<PropertyType> propertyType;  // not read
};
struct UpdatePaymentDateEvent {
  std::string paymentId;
  DateTime newPaidDate;
  std::optional<PropertyType> propertyType;  // not read
};
struct GetAvailableTenantsEvent {};

using LeaseEvent = std::variant<CreateLeaseEvent, UpdateLeaseEvent, DeleteContractEvent, TerminateLeaseEvent,
                                GetLeasesEvent, ResetLeaseEvent, RecordPaymentEvent, BulkRecordPaymentsEvent,
                                DeletePaymentEvent, CreateTenantEvent, ReassignTenantEvent, UpdateTenantEvent,
                                RemoveTenantEvent, UpdatePaymentTermsEvent, UpdatePaymentDateEvent,
                                GetAvailableTenantsEvent>;

}  // namespace tenvora
