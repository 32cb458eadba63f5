#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

class CraftedButton;
struct UserModel;

// The gradient card at the top of the settings page: the user's initials, name, e-mail and the
// button that opens the personal information.
class SettingsProfileCard : public QWidget {
 public:
  SettingsProfileCard(const UserModel& user, std::function<void()> onEdit, QWidget* parent = nullptr);
  CraftedButton* editButton() const { return edit_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  CraftedButton* edit_ = nullptr;
};

}  // namespace tenvora
