#pragma once
#include <QWidget>

#include <functional>

#include "features/profile/presentation/UserBloc.h"

namespace tenvora {

// The outcome messages of both profile forms: on success a green bar "Profile updated
// successfully!" for 4 s and then `close`; on failure the state's message on the error colour.
void showProfileOutcome(QWidget* context, const UserProfileState& state, const std::function<void()>& close);

}  // namespace tenvora
