#pragma once
#include "features/details/presentation/tabview/TabPageBuilders.h"

namespace tenvora {

class AppProviders;

// The lease feature's pages of the per-unit tab view (tenant, lease, ledger). A builder left unset
// shows an empty page until its page is in the build.
TabPageBuilders tabViewPageBuilders(AppProviders& providers);

}  // namespace tenvora
