/*
 * Turns a link into its two tokens: scheme, host and path are checked first, then the type, and
 * each token is looked up in the fragment before the query.
 */
#include "features/auth/domain/InviteLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace tenvora {
namespace {

std::optional<std::string> item(const QUrlQuery& query, const char* key) {
  const QString name = QString::fromLatin1(key);
  if (!query.hasQueryItem(name)) return std::nullopt;
  const QString value = query.queryItemValue(name, QUrl::FullyDecoded);
  // An empty value counts as missing, so "access_token=" in the fragment still falls back to the
  // query.
  if (value.isEmpty()) return std::nullopt;
  return value.toStdString();
}

}  // namespace

std::optional<InviteLink> parseInviteLink(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String(kInviteLinkScheme) || url.host() != QLatin1String(kInviteLinkHost)) {
    return std::nullopt;
  }
  if (!url.path().isEmpty() && url.path() != QLatin1String("/")) return std::nullopt;
  // Kept encoded until the items are split; decoding first would turn "%26" inside a token into a
  // separator.
  const QUrlQuery query(url.query(QUrl::FullyEncoded));
  const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
  if (item(query, "type") != "invite" && item(fragment, "type") != "invite") return std::nullopt;
  InviteLink link;
  link.accessToken = item(fragment, "access_token");
  if (!link.accessToken) link.accessToken = item(query, "access_token");
  link.refreshToken = item(fragment, "refresh_token");
  if (!link.refreshToken) link.refreshToken = item(query, "refresh_token");
  // Either token may still be none here; callers must check.
  return link;
}

}  // namespace tenvora
