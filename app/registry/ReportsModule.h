#pragma once
#include "app/registry/ServiceRegistry.h"

namespace tenvora {

// Hands the report screens what they use of the application: the saved currencies, exchange rates
// for the PDF documents and the yearly tax sheet of the period export, whose report button writes
// the tax report.
void registerReportsModule(ServiceRegistry& registry);

}  // namespace tenvora
