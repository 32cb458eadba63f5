/*
 * Maps the three support routes to factories that build their pages. No page is created at
 * registration; a factory makes a new one whenever it is called.
 */
#include "features/support/presentation/RegisterSupportPages.h"

#include "core/ui/navigation/PageRegistry.h"
#include "features/support/presentation/HelpSupportPage.h"
#include "features/support/presentation/LegalPages.h"

namespace tenvora {

// Each factory captures its own copy of deps, so the argument need not outlive this call.
void registerSupportPages(PageRegistry& pages, SupportPageDeps deps) {
  // A page a test plugged in beforehand stays in place.
  if (!pages.page("/help-support"))
    pages.registerPage("/help-support", [deps](RouteArgs&) { return new HelpSupportPage(deps); });
  if (!pages.page("/privacy-policy"))
    pages.registerPage("/privacy-policy", [deps](RouteArgs&) { return new PrivacyPolicyPage(deps); });
  if (!pages.page("/terms-service"))
    pages.registerPage("/terms-service", [deps](RouteArgs&) { return new TermsOfServicePage(deps); });
}

}  // namespace tenvora
