#pragma once
#include <QString>

#include <vector>

#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Payment.h"
#include "core/data/models/Property.h"
#include "core/data/models/PropertyLog.h"
#include "core/data/models/Tenant.h"

namespace tenvora {

// What the report builders read: the ledger's lists in the ledger's order, the properties
// known to the screen and the property logs.
struct ReportRecords {
  std::vector<Contract> contracts;
  std::vector<Agreement> agreements;
  std::vector<Payment> payments;
  std::vector<Tenant> tenants;
  std::vector<Property> properties;
  std::vector<PropertyLog> logs;
};

// The currency the amounts of a PDF are written in: the base currency of the stored amounts, which a
// document never converts.
struct PdfMoney {
  QString code = QStringLiteral("ETB");
};

}  // namespace tenvora
