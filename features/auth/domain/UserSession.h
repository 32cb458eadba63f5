#pragma once
#include <QObject>

#include <optional>
#include <string>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

// The one holder of the signed-in user for the whole application; nothing else keeps a copy in
// memory. Every assignment notifies (userChanged, emitted synchronously), also when the value is
// unchanged.
class UserSession : public QObject {
  Q_OBJECT
 public:
  explicit UserSession(std::optional<UserModel> user = std::nullopt, QObject* parent = nullptr)
      : QObject(parent), user_(std::move(user)) {}

  const std::optional<UserModel>& user() const { return user_; }
  void setUser(std::optional<UserModel> user) {
    user_ = std::move(user);
    Q_EMIT userChanged();
  }

  // Shorthands for the readers: none while nobody is signed in.
  std::optional<UserRole> role() const { return user_ ? user_->role : std::nullopt; }
  std::optional<std::string> ownerId() const { return user_ ? user_->ownerId() : std::nullopt; }

 Q_SIGNALS:
  void userChanged();

 private:
  std::optional<UserModel> user_;
};

}  // namespace tenvora
