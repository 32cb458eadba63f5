#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/foundation/Clock.h"

namespace tenvora {

// What the help, legal and about views need of the application.
struct SupportPageDeps {
  std::function<void(const std::string& path)> push;  // a route over the current one
  std::function<bool()> canPop;                       // the page was pushed over another
  std::function<void()> pop;
  std::shared_ptr<Clock> clock = systemClock();       // today, for the copyright year
  QString websiteUrl = QStringLiteral("https://tenvora.example");  // the maker's site of the about dialog
};

// Loads the legal texts and the about picture into the resources.
void ensureSupportAssets();

}  // namespace tenvora
