#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "features/auth/domain/UserEntity.h"

namespace tenvora {

class AuthBloc;
class CountryCurrencyService;
class SettingsBloc;
class UserBloc;

// What the profile forms need; each form takes its own UserBloc and closes it with itself.
struct ProfileFormDeps {
  std::function<std::shared_ptr<UserBloc>()> newUserBloc;
  std::function<std::shared_ptr<AuthBloc>()> auth;
  std::function<std::shared_ptr<SettingsBloc>()> settings;  // unset: the country reaches no settings
  std::shared_ptr<CountryCurrencyService> countries;
  // The local store holds amounts: a new profile country then changes only the display currency.
  std::function<bool()> hasRecordedAmounts;
};

// The signed-in user as the auth state holds it now; none when nobody is signed in.
std::optional<UserEntity> signedInUser(const ProfileFormDeps& deps);

}  // namespace tenvora
