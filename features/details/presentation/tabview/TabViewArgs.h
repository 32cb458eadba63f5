#pragma once
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "core/ui/navigation/RouteArgs.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// The values "/tabview" opens with. Every key is optional; a missing key or one of another type gives
// its default, so a bad opener still shows the view.
struct TabViewArgs {
  std::string propertyId;
  std::string parentId;
  PropertyType propertyType = PropertyType::site;
  ContractModel contract;  // default: a new one starting now, duration not preferred
  AgreementModel agreement;
  PaymentModel payment;
  int initialTab = 0;  // kept to 0..3
  std::optional<std::string> initialContractIdToExpand;

  static TabViewArgs from(const RouteExtra& extra, const DateTime& now);
};

}  // namespace tenvora
