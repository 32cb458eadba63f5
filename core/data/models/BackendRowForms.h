#pragma once
#include <optional>

#include "core/data/models/StoredRecord.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"

namespace tenvora {

// The backend row forms of the data models, built from stored records: what the sync sends for a queued record.
// Keys are the backend columns in the data model's order; no key is left out, absent values are null. They differ
// from the adapters' toRemote where the data models do: the property sends [] for missing owners and pictures, the
// log {} for missing metadata, and the data models' defaults from a stored record apply (below).

Json toBackendRow(const Agreement& agreement);
Json toBackendRow(const Payment& payment);
// A missing start date is sent as `now`, a missing duration flag as false.
Json toBackendRow(const Contract& contract, const DateTime& now);
// A missing last name is sent as "".
Json toBackendRow(const Tenant& tenant);
Json toBackendRow(const UserPropertyAccess& grant);
// Missing id, property, user and title are sent as ""; the type is read case-insensitively (note when unknown);
// a missing creation time is sent as `now`.
Json toBackendRow(const PropertyLog& log, const DateTime& now);
Json toBackendRow(const Property& property);
// None for SummaryCount and SummaryCountTotal, which have no data-model row form.
std::optional<Json> toBackendRow(const StoredRecord& record, const DateTime& now);

}  // namespace tenvora
