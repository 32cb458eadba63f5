/*
 * Builds a separate UserEntity from the auth bloc's current state; an unset callback, a null bloc
 * or another state gives none.
 */
#include "features/profile/presentation/pages/ProfileFormDeps.h"

#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {

std::optional<UserEntity> signedInUser(const ProfileFormDeps& deps) {
  const auto auth = deps.auth ? deps.auth() : nullptr;
  const auto* success = auth ? std::get_if<AuthSuccess>(&auth->state()) : nullptr;
  if (!success) return std::nullopt;
  return UserEntity(success->user);
}

}  // namespace tenvora
