#pragma once
#include <QString>

#include <optional>
#include <string>

#include "features/property/presentation/catalogue/CatalogueLeaseFacts.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"

namespace tenvora {

// A node's lease facts, derived once per card from the lease and ledger snapshot.
struct PropertyCardFacts {
  std::optional<CatalogueLease> lease;  // the unit's running lease, else the first open (or last) of the list
  bool hasLease = false;
  bool hasTenant = false;
  bool occupiedViaRelative = false;
  bool isVacant = true;
  bool leaseLoading = false;
  std::optional<CatalogueTenant> assignedTenant;
  std::optional<CatalogueTenant> tenant;  // the lease's tenant with a lease, else the assigned one
  std::optional<std::string> tenantName;
  std::optional<std::string> leaseTenantName;
  std::optional<PropertyType> nodeType;
};

// At most this many steps up when an ancestor's lease makes a node occupied.
inline constexpr int kRelativeWalkLimit = 100;

PropertyCardFacts deriveCardFacts(const PropertyModel& node, const std::vector<PropertyModel>& allProperties,
                                  const DescendantsMap& descendantsById, const CatalogueLeaseFacts& facts);

enum class OccupancyRibbon { none, rented, occupied, vacant };
OccupancyRibbon ribbonFor(const PropertyCardFacts& f);
// A tenant assigned without a lease, or assigned beside a lease of another tenant (told apart by tenant id,
// so two tenants of one name are still two).
bool isPending(const PropertyCardFacts& f);

// The card footer's one action, first rule that holds.
enum class FooterAction { loading, tenantLedger, addTenant, createLease, typeButton };
struct FooterChoice {
  FooterAction action = FooterAction::typeButton;
  QString label;  // the tenant's or node's name as given, else a text key
  bool labelIsKey = false;
};
FooterChoice footerFor(const PropertyModel& node, const PropertyCardFacts& f, const QString& title);

// The quick-action menu's lease facts: while leases load, (true, false); loaded, whether a record's contract
// names this node and type.
struct QuickActionLeaseState {
  bool loading = false;
  bool hasLeaseForNode = false;
  bool operator==(const QuickActionLeaseState&) const = default;
};
QuickActionLeaseState quickActionLeaseState(const CatalogueLeaseFacts& facts, const std::string& nodeId, PropertyType nodeType);

}  // namespace tenvora
