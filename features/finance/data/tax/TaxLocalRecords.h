#pragma once
#include <vector>

#include "core/data/models/Payment.h"
#include "core/data/models/PropertyLog.h"

namespace tenvora {

class DataRepository;
class VisibleProperties;

// The records the tax screen reads from the local store, of the visible properties only: every expense log (the
// screen keeps the resolved ones of its period) and every payment. A failed read is logged and gives none.
std::vector<PropertyLog> localExpenseLogs(DataRepository& repository, const VisibleProperties& visible);
std::vector<Payment> localPayments(DataRepository& repository, const VisibleProperties& visible);

}  // namespace tenvora
