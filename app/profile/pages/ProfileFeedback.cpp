/*
 * Turns the result of a profile update into a four-second message that replaces the one on show;
 * states other than success and failure change nothing.
 */
#include "app/profile/pages/ProfileFeedback.h"

#include "core/ui/messages/CraftedFlush.h"

namespace tenvora {
namespace {
constexpr std::chrono::milliseconds kOutcomeDuration{4000};
}

void showProfileOutcome(QWidget* context, const UserProfileState& state, const std::function<void()>& close) {
  if (std::holds_alternative<UserProfileUpdated>(state)) {
    CraftedFlush::dismiss();
    CraftedFlush::show(context, QStringLiteral("Profile updated successfully!"), {.duration = kOutcomeDuration});
    // Runs on success only, after the message is shown; close may be empty.
    if (close) close();
  } else if (const auto* failed = std::get_if<UserProfileUpdateFailed>(&state)) {
    CraftedFlush::dismiss();
    CraftedFlush::show(context, QString::fromStdString(failed->message),
                       {.isError = true, .duration = kOutcomeDuration});
  }
}

}  // namespace tenvora
