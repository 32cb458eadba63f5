/*
 * Registers the payment icons with Qt's resource system once, however often it is called.
 */
#include "features/payments/presentation/PaymentIcons.h"

// Kept outside the namespace because Q_INIT_RESOURCE doesn't work inside one.
static void initPaymentIconResources() { Q_INIT_RESOURCE(PaymentIcons); }

namespace tenvora::paymentIcons {

void initPaymentIcons() {
  static const bool done = [] {
    initPaymentIconResources();
    return true;
  }();
  (void)done;
}

}  // namespace tenvora::paymentIcons
