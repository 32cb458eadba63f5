/*
 * Turns the untyped extra of a route into TabViewArgs, with a default for what is absent or of
 * another type.
 */
#include "features/details/presentation/tabview/TabViewArgs.h"

#include <algorithm>

#include "features/details/presentation/tabview/TabPageBuilders.h"

namespace tenvora {
namespace {
template <class T>
std::optional<T> read(const ExtraMap& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  // The pointer form of any_cast gives null on a mismatch instead of throwing. Types must match
  // exactly: a const char* is not read as a std::string.
  if (const T* v = std::any_cast<T>(&it->second)) return *v;
  // Openers that hold an optional record may pass it as it is.
  if (const auto* o = std::any_cast<std::optional<T>>(&it->second)) return *o;
  return std::nullopt;
}
}  // namespace

TabViewArgs TabViewArgs::from(const RouteExtra& extra, const DateTime& now) {
  TabViewArgs args;
  // Set before the map check, so the default contract starts now even without a map; a passed
  // contract replaces it whole.
  args.contract.contractStartDate = now;
  const auto* map = std::any_cast<ExtraMap>(&extra);
  if (!map) return args;
  args.propertyId = read<std::string>(*map, "propertyId").value_or("");
  args.parentId = read<std::string>(*map, "parentId").value_or("");
  args.propertyType = read<PropertyType>(*map, "propertyType").value_or(PropertyType::site);
  if (auto c = read<ContractModel>(*map, "contract")) args.contract = *c;
  if (auto a = read<AgreementModel>(*map, "agreement")) args.agreement = *a;
  if (auto p = read<PaymentModel>(*map, "payment")) args.payment = *p;
  // An index out of range lands on the nearest tab: 7 becomes 3 and -1 becomes 0.
  args.initialTab = std::clamp(read<int>(*map, "initialTab").value_or(0), 0, kUnitTabCount - 1);
  args.initialContractIdToExpand = read<std::string>(*map, "initialContractIdToExpand");
  return args;
}

}  // namespace tenvora
