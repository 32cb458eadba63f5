#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/repository/AsyncLock.h"
#include "core/foundation/Bloc.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "features/settings/domain/SettingsUseCases.h"
#include "features/settings/presentation/SettingsEvent.h"
#include "features/settings/presentation/SettingsState.h"

namespace tenvora {

// What the settings need of the account side: who is signed in, and the last signed-in user id
// kept in the session store ("last_logged_in_user_id").
struct SettingsAccountAccess {
  std::function<std::optional<std::string>()> signedInUserId;
  std::function<QCoro::Task<Result<std::optional<std::string>>>()> lastLoggedInUserId;
  std::function<QCoro::Task<VoidResult>(std::string)> saveLastLoggedInUserId;
};

// The reminder switch. Their results are not inspected; unset means there is nothing to schedule.
struct ReminderControls {
  std::function<QCoro::Task<>()> schedule;
  std::function<QCoro::Task<>()> cancel;
};

class SettingsBloc final : public Bloc<SettingsEvent, SettingsState> {
 public:
  SettingsBloc(std::optional<std::string> countryCode, std::shared_ptr<CountryCurrencyService> countries,
               std::shared_ptr<GetSettingsUseCase> getSettings, std::shared_ptr<SaveSettingsUseCase> saveSettings,
               SettingsAccountAccess account, ReminderControls reminders = {});

  // The currency a country's amounts are in; a country without currencies gives its default ("USD").
  static std::string currencyForCountry(CountryCurrencyService& countries, const std::string& countryCode);

  // Schedules or cancels the reminders as the setting in force says when the call gets its turn;
  // calls run one after another, so quick switching ends on the last value. True: scheduled.
  QCoro::Task<bool> applyReminderSetting();

 protected:
  QCoro::Task<> onEvent(SettingsEvent event) override;

 private:
  QCoro::Task<> load(const SettingsEvent& event, std::optional<std::string> countryCode);
  QCoro::Task<> update(const SettingsEvent& event, Settings settings);
  QCoro::Task<> toggleNotifications(const SettingsEvent& event);
  // Adds UpdateSettings with the current settings changed by `edit`.
  void change(const std::function<void(Settings&)>& edit);

  std::shared_ptr<CountryCurrencyService> countries_;
  std::shared_ptr<GetSettingsUseCase> getSettings_;
  std::shared_ptr<SaveSettingsUseCase> saveSettings_;
  SettingsAccountAccess account_;
  ReminderControls reminders_;
  AsyncLock reminderLock_;
};

}  // namespace tenvora
