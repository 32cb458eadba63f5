#pragma once
#include "features/support/presentation/SupportPageDeps.h"

namespace tenvora {

class PageRegistry;

// "/help-support", "/privacy-policy" and "/terms-service".
void registerSupportPages(PageRegistry& pages, SupportPageDeps deps);

}  // namespace tenvora
