#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

class ServiceRegistry;
class UserSession;

struct ShellPageDeps {
  std::function<bool()> signedIn;
  std::chrono::milliseconds splashHold{2000};
  PageRegistry* pages = nullptr;
  ServiceRegistry* registry = nullptr;
  std::shared_ptr<UserSession> userSession;
  std::function<void()> logout;
};

// The shell's own routes: "/splash", "/home", "/bottomNav" and "/blocked".
void registerShellPages(PageRegistry& pages, ShellPageDeps deps);

}  // namespace tenvora
