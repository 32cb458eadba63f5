/*
 * Turns a user-bloc state into a timed message bar above the right window. Only the updated and
 * update-failed states have an effect; any other state passes through silently.
 */
#include "features/profile/presentation/pages/ProfileFeedback.h"

#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {
namespace {
constexpr std::chrono::milliseconds kOutcomeDuration{4000};
}

void showProfileOutcome(QWidget* form, const UserProfileState& state, const std::function<void()>& close) {
  // A sheet is a window of its own that closes: its message goes to the window below it.
  QWidget* context = form;
  // The walk starts at the form itself and stops at the nearest route. Without a route, or with a
  // route that has no parent, the form stays the context.
  for (QWidget* w = form; w; w = w->parentWidget())
    if (auto* route = qobject_cast<ModalRoute*>(w)) {
      if (route->parentWidget()) context = route->parentWidget();
      break;
    }
  if (std::holds_alternative<UserProfileUpdated>(state)) {
    CraftedFlush::dismiss();
    CraftedFlush::show(context, QStringLiteral("Profile updated successfully!"), {.duration = kOutcomeDuration});
    if (close) close();
  } else if (const auto* failed = std::get_if<UserProfileUpdateFailed>(&state)) {
    CraftedFlush::dismiss();
    CraftedFlush::show(context, QString::fromStdString(failed->message),
                       {.isError = true, .duration = kOutcomeDuration});
  }
}

}  // namespace tenvora
