#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "core/ui/navigation/HomeShellSeams.h"

namespace tenvora {

// A home tab whose page is not in this build: its title, and on the settings tab the interim
// account panel (name, e-mail, the added entries and sign-out).
class EmptyTabView : public QWidget {
 public:
  struct Account {
    std::function<QString()> name;
    std::function<QString()> email;
    std::function<void()> logout;
    std::vector<AccountMenuEntry> entries;
  };
  EmptyTabView(const QString& titleKey, std::optional<Account> account, QWidget* parent = nullptr);

  // The account panel's rows, top to bottom: the entries, then sign-out (tests press them).
  const std::vector<QWidget*>& accountRows() const { return rows_; }
  void refreshAccount();

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  std::optional<Account> account_;
  class TextView* name_ = nullptr;
  class TextView* email_ = nullptr;
  std::vector<QWidget*> rows_;
};

}  // namespace tenvora
