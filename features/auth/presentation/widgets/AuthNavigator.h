#pragma once
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "features/auth/domain/UserModel.h"

Q_DECLARE_METATYPE(tenvora::UserModel)

namespace tenvora {

// The router moves the account pages make: replace the location, push over it, replace the top
// page, close the top page. The extra travels with the move (a map, or a user record as a QVariant).
struct AuthNavigator {
  std::function<void(const QString& path, const QVariant& extra)> go;
  std::function<void(const QString& path, const QVariant& extra)> push;
  std::function<void(const QString& path, const QVariant& extra)> replace;
  std::function<void()> pop;
};

inline QVariant userExtra(const UserModel& user) { return QVariant::fromValue(user); }

}  // namespace tenvora
