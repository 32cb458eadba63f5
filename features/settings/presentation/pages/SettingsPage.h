#pragma once
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"
#include "features/auth/presentation/AuthState.h"
#include "features/settings/presentation/SettingsState.h"
#include "features/settings/presentation/pages/SettingsPageDeps.h"

class QStackedWidget;
class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class MainAppBar;
class ToggleSwitch;
template <class T>
class AppDropdown;
struct CountryInfo;
struct CurrencyInfo;
enum class ThemeMode;

struct SettingsPageState {
  SettingsCategory selectedCategory = SettingsCategory::appPreferences;
};

// The application-wide preferences, the account rows, support and sign-out. One column below 600
// wide, two panes from 600. Every control shows a field of the settings in force and sends one
// event to SettingsBloc.
class SettingsPage : public QWidget {
  Q_OBJECT
 public:

  // `pushed`: the page was pushed over another route (its bar then shows a back button).
  SettingsPage(SettingsPageDeps deps, bool pushed, QWidget* parent = nullptr);
  ~SettingsPage() override;

  const SettingsPageState& pageState() const { return state_; }
  bool twoPanes() const { return twoPanes_; }
  bool showsSigningOut() const;
  void selectCategory(SettingsCategory category);

  // The row with the title key, in the content shown (none when not shown).
  QWidget* row(const QString& titleKey) const;
  // The control at the end of a row (the theme menu, the switch, a pill, a menu).
  QWidget* control(const QString& titleKey) const;
  CraftedButton* signOutButton() const { return signOut_; }
  CraftedButton* editProfileButton() const { return editProfile_; }
  QWidget* categoryTile(SettingsCategory category) const;

  // The actions of the controls, as their widgets run them.
  void chooseTheme(ThemeMode mode);
  QCoro::Task<> toggleNotificationsFromSettings(bool enabled);
  QCoro::Task<> chooseCountry(CountryInfo country);
  QCoro::Task<> chooseCurrency(CurrencyInfo currency);
  void chooseExchangeCurrency(const CurrencyInfo& currency);
  QCoro::Task<> confirmSignOut();
  QCoro::Task<> signOutFromSettings();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  struct Row {
    QString key;
    QWidget* row = nullptr;
    QWidget* control = nullptr;
    QWidget* controlSlot = nullptr;
  };

  void onAuthState(const AuthState& state);
  void onSettings(const SettingsState& state);
  void rebuild();
  QWidget* buildNarrow();
  QWidget* buildWide();
  QWidget* buildProfileCard();
  CraftedButton* buildSignOutButton();
  std::vector<QWidget*> buildRows(SettingsCategory category);
  QWidget* makeRow(const QString& key, const UiIcon& icon, QWidget* control, std::function<void()> onTap);
  QWidget* makeControl(const QString& key);
  void refreshControls(const Settings& previous, const Settings& next, bool force);
  bool useTwoPanes() const;
  void scheduleLayoutCheck();
  // Asks whether recorded amounts follow a currency change; none: cancelled.
  QCoro::Task<std::optional<bool>> askRecordsFollow();
  // Whether the amounts already recorded follow the change (they do when there are none); nothing when the
  // question was dismissed, and the controls then show the settings in force again.
  QCoro::Task<std::optional<bool>> recordsFollowChange();

  SettingsPageDeps deps_;
  bool pushed_;
  SettingsPageState state_;
  std::optional<UserModel> user_;
  Settings shown_;
  bool twoPanes_ = false;
  bool built_ = false;
  bool layoutCheckPending_ = false;
  MainAppBar* appBar_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* signingOut_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* rightPane_ = nullptr;
  CraftedButton* signOut_ = nullptr;
  CraftedButton* editProfile_ = nullptr;
  std::vector<Row> rows_;
  std::vector<std::pair<SettingsCategory, QWidget*>> tiles_;
  Subscription authSubscription_;
  Subscription settingsSubscription_;
};

}  // namespace tenvora
