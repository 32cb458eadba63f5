#pragma once
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

#include "core/foundation/Result.h"

namespace tenvora {

class AuthBloc;
class CountryCurrencyService;
class SettingsBloc;
class UserSession;

// What the settings page and drawer need of the application; holders are asked for when a view is built.
struct SettingsPageDeps {
  std::function<std::shared_ptr<SettingsBloc>()> settings;
  std::function<std::shared_ptr<AuthBloc>()> auth;
  std::shared_ptr<UserSession> session;
  std::shared_ptr<CountryCurrencyService> countries;
  // Stores the id under "last_logged_in_user_id" before a sign-out.
  std::function<QCoro::Task<VoidResult>(std::string)> saveLastLoggedInUserId;
  // The sheets and dialogs the rows open over the host's window.
  std::function<void(QWidget* host)> openChangeEmail;
  std::function<void(QWidget* host)> openChangePassword;
  std::function<void(QWidget* host)> openPersonalInfo;
  std::function<void(QWidget* host)> openAbout;
  // Pushes a route over the current one.
  std::function<void(const std::string& path)> push;
  // The local store holds amounts (agreements, payments, expense logs): a currency change then asks first.
  std::function<bool()> hasRecordedAmounts;
};

}  // namespace tenvora
