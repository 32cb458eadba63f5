#pragma once

namespace tenvora {

class AppProviders;
class PageRegistry;

// The settings page on the shell's settings tab and "/setting", the drawer of the main pages, and
// the profile pages.
void registerSettingsPages(PageRegistry& pages, AppProviders& providers);

}  // namespace tenvora
