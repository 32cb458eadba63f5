#pragma once
#include <QWidget>

#include <functional>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

class SmallSpinner;
class RoundIconButton;

// One team member: initials, name, e-mail and role, the remove control (a progress mark while that member is
// being removed) and a forward arrow. A tap opens the member's permissions.
class MemberCard : public QWidget {
  Q_OBJECT
 public:
  MemberCard(UserModel member, std::function<void()> onOpen, std::function<void()> onRemove, QWidget* parent = nullptr);

  const UserModel& member() const { return member_; }
  void setRemoving(bool removing);
  bool isRemoving() const { return removing_; }
  QWidget* removeButton() const { return remove_; }

  static QString initialsOf(const UserModel& member);

 private:
  UserModel member_;
  QWidget* remove_ = nullptr;
  QWidget* progress_ = nullptr;
  bool removing_ = false;
};

}  // namespace tenvora
