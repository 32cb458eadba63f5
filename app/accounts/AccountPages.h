#pragma once
#include "features/auth/presentation/widgets/AuthPage.h"

namespace tenvora {

class AppProviders;
class PageRegistry;

// The context an account page or sheet is built with (the settings page opens the sheets with it).
AuthPageContext appAuthPageContext(AppProviders& providers);

// The account pages and sheets wired to the application's AuthBloc, settings and country data.
void registerAccountPages(PageRegistry& pages, AppProviders& providers);

}  // namespace tenvora
