#pragma once

namespace tenvora {

class AppProviders;
class PageRegistry;

// Every feature's pages, tabs and shell seams, one register call per feature.
void registerPages(PageRegistry& pages, AppProviders& providers);

}  // namespace tenvora
