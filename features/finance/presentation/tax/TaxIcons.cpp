/*
 * Registers the icon resource once, through a function outside any namespace.
 */
#include "features/finance/presentation/tax/TaxIcons.h"

static void initTaxIcons() { Q_INIT_RESOURCE(TaxIcons); }

namespace tenvora {

void ensureTaxIcons() {
  static const bool done = (initTaxIcons(), true);
  (void)done;
}

}  // namespace tenvora
