/*
 * Defines what the lease holder can show at a given moment: nothing yet, work in progress, a
 * result or an error. The states are plain values in a variant and can be compared with ==.
 */
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/foundation/Enums.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

struct LeaseInitial {
  bool operator==(const LeaseInitial&) const = default;
};
// Screens match the result of their own request by action and item id.
struct LeaseLoading {
  LeaseAction action = LeaseAction::none;
  std::optional<std::string> itemId;
  std::vector<LeaseRecord> leases;  // empty except while bulk recording
  bool operator==(const LeaseLoading&) const = default;
};
struct LeasesLoaded {
  std::vector<LeaseRecord> leases;
  bool operator==(const LeasesLoaded&) const = default;
};
struct LeaseSuccess {
  OperationType operation = OperationType::read;
  LeaseAction action = LeaseAction::none;
  // Which records are set depends on the action: creating a lease sets contract and agreement,
  // updating or terminating one sets the payment too, creating or updating a tenant sets only the
  // tenant, and the rest set none.
  std::optional<ContractModel> contract{};
  std::optional<AgreementModel> agreement{};
  std::optional<PaymentModel> payment{};
  std::optional<TenantModel> tenant{};
  bool operator==(const LeaseSuccess&) const = default;
};
struct LeaseError {
  std::string message;
  LeaseAction action = LeaseAction::none;
  bool operator==(const LeaseError&) const = default;
};
struct AvailableTenantsLoaded {
  std::vector<TenantModel> tenants;
  bool operator==(const AvailableTenantsLoaded&) const = default;
};

using LeaseState =
    std::variant<LeaseInitial, LeaseLoading, LeasesLoaded, LeaseSuccess, LeaseError, AvailableTenantsLoaded>;

}  // namespace tenvora
