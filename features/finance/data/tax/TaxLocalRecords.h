#pragma once
#include <vector>

#include "core/data/models/Payment.h"
#include "core/data/models/PropertyLog.h"
#include "core/foundation/Result.h"

namespace tenvora {

class VisibleProperties;

// The records the tax screen reads from the local store, those the signed-in user may read only: every expense
// log (the screen keeps the resolved ones of its period) and every payment. A failed read is logged and is the
// answer's failure: no figure is built on it.
Result<std::vector<PropertyLog>> localExpenseLogs(const VisibleProperties& visible);
Result<std::vector<Payment>> localPayments(const VisibleProperties& visible);

}  // namespace tenvora
