#pragma once
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "core/foundation/Broadcast.h"
#include "features/auth/presentation/AuthState.h"
#include "features/settings/presentation/pages/SettingsPageDeps.h"

namespace tenvora {

class CraftedButton;
class MenuTile;

// The account header of the drawer: initials, name and e-mail of the signed-in user.
class AccountCard : public QWidget {
  Q_OBJECT
 public:
  AccountCard(const AuthState& state, bool isLoading, std::function<void()> onAvatar, QWidget* parent = nullptr);
  QString nameText() const { return name_; }
  QString emailText() const { return email_; }
  QString initials() const { return initials_; }
  bool showsBadge() const { return !loading_; }
  QWidget* avatar() const { return avatar_; }

 private:
  QString name_, email_, initials_;
  bool loading_;
  QWidget* avatar_ = nullptr;
};

// The progress overlay of the drawer's sign-out.
class SigningOutOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit SigningOutOverlay(QWidget* parent = nullptr);
};

// The side drawer of the main pages: account card, theme, language and calendar, help, team
// management for landlords, and sign-out. It draws the states of AuthBloc and SettingsBloc.
class SettingsDrawer : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 250;

  explicit SettingsDrawer(SettingsPageDeps deps, QWidget* parent = nullptr);

  bool isEmpty() const { return empty_; }
  bool isLoading() const { return loading_; }
  AccountCard* accountCard() const { return account_; }
  MenuTile* row(const QString& titleKey) const;
  QWidget* control(const QString& titleKey) const;
  CraftedButton* signOutButton() const { return signOut_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuild();

  SettingsPageDeps deps_;
  AuthState shownAuth_;
  bool empty_ = true;
  bool loading_ = false;
  AccountCard* account_ = nullptr;
  CraftedButton* signOut_ = nullptr;
  QWidget* body_ = nullptr;
  std::vector<std::pair<QString, MenuTile*>> rows_;
  std::vector<std::pair<QString, QWidget*>> controls_;
  Subscription authSubscription_;
  Subscription settingsSubscription_;
};

// The drawer's sign-out after its confirmation: the overlay opens, the last user id is stored,
// and LogoutRequested goes out; the overlay closes on the first terminal state of the logout.
QCoro::Task<> confirmDrawerSignOut(QWidget* window, SettingsPageDeps deps);

}  // namespace tenvora
