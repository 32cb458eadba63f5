#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// Registers the lease screens' icons once; the icon getters call it.
void ensureLeaseIcons();

namespace leaseIcons {
UiIcon edit();
UiIcon pdfFile();
UiIcon person();
UiIcon phone();
UiIcon calculate();
UiIcon noEntries();
}  // namespace leaseIcons

}  // namespace tenvora
