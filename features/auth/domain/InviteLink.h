#pragma once
#include <optional>
#include <string>

namespace tenvora {

// Invitation links open this application: "tenvora://invite" with "type=invite", "access_token"
// and "refresh_token" in the query or in the fragment (where the backend's redirect puts them).
inline constexpr auto kInviteLinkScheme = "tenvora";
inline constexpr auto kInviteLinkHost = "invite";

struct InviteLink {
  std::optional<std::string> accessToken;
  std::optional<std::string> refreshToken;
};

// The tokens of an invitation link; none for any other link (another scheme, host or path, or no
// "type=invite"), which the application ignores.
std::optional<InviteLink> parseInviteLink(const std::string& text);

}  // namespace tenvora
