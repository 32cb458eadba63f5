#pragma once

namespace tenvora {

class AppProviders;
class PageRegistry;

// The account pages and sheets wired to the application's AuthBloc, settings and country data.
void registerAccountPages(PageRegistry& pages, AppProviders& providers);

}  // namespace tenvora
