#pragma once
#include <memory>

#include "core/backend/BackendClient.h"
#include "core/data/quarantine/QueueQuarantine.h"

namespace tenvora {

// The existence check of a restored quarantine, as one read of the key column through the main backend client
// (not the conditional one), filtered by "in" on the ids. A read that fails gives no answer.
RemoteExistenceCheck existenceCheckOver(std::shared_ptr<BackendClient> mainClient);

}  // namespace tenvora
