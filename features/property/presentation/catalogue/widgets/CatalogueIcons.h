/*
 * Gives the catalogue's icons as small functions that return a UiIcon made from an asset name.
 * They do not call ensureCatalogueAssets themselves; the property card and the search results call
 * it at the start of their constructors, before they use an icon.
 */
#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// Loads the catalogue's own icons and placeholder pictures (once).
void ensureCatalogueAssets();

namespace icons {
// These functions join the icons namespace that also holds search and chevronRight, so a new one
// must not reuse a name already taken there.
inline UiIcon task() { return {"catalogue_task"}; }
inline UiIcon area() { return {"catalogue_area"}; }
inline UiIcon underMaintenance() { return {"catalogue_maintenance"}; }
inline UiIcon underConstruction() { return {"catalogue_construction"}; }
inline UiIcon renovation() { return {"catalogue_renovation"}; }
inline UiIcon address() { return {"catalogue_address"}; }
inline UiIcon bedroom() { return {"catalogue_bed"}; }
inline UiIcon bathroom() { return {"catalogue_bath"}; }
inline UiIcon catalogueLock() { return {"catalogue_lock"}; }
inline UiIcon pending() { return {"catalogue_pending"}; }
inline UiIcon tenant() { return {"catalogue_tenant"}; }
inline UiIcon addTenant() { return {"catalogue_tenant_add"}; }
inline UiIcon editTenant() { return {"catalogue_tenant_edit"}; }
inline UiIcon addLease() { return {"catalogue_lease_add"}; }
inline UiIcon editLease() { return {"catalogue_lease_edit"}; }
inline UiIcon ledger() { return {"catalogue_ledger"}; }
inline UiIcon expense() { return {"catalogue_expense"}; }
inline UiIcon restricted() { return {"catalogue_restricted"}; }
inline UiIcon accessDenied() { return {"catalogue_warning_shield"}; }
}  // namespace icons

}  // namespace tenvora
