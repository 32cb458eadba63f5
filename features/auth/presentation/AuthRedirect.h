#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {

// Locations a signed-out user may visit.
bool isPublicLocation(const std::string& path);

// The router's guard: the location to go to instead of `path` (the matched path, without query),
// or none to stay. A blocked user goes to "/blocked?message=<reason, percent-encoded>"; signed-out,
// expired and failed sessions are kept on the public pages; a signed-in user leaves them for
// "/home" (the legal pages excepted). An undecided state runs the start-up check first.
QCoro::Task<std::optional<std::string>> authRedirect(std::shared_ptr<AuthBloc> bloc, std::string path);

// The same rules over a state reader and the start-up check (tests drive them with fakes).
struct AuthGuardSource {
  std::function<AuthState()> state;
  std::function<QCoro::Task<>()> checkAuthStatus;
};
QCoro::Task<std::optional<std::string>> authRedirect(AuthGuardSource source, std::string path);

// "/blocked?message=" followed by the reason encoded as a URI component.
std::string blockedLocation(const std::string& reason);

}  // namespace tenvora
