/*
 * Sends each kind of link through openExternalAddress, which checks the address step by step and
 * returns false at the first failure. The wrappers pick the allowed schemes and the launch mode;
 * openAdClickUrl alone uses the result.
 */
#include "core/ui/links/LinkOpeners.h"

#include <QUrl>

#include "core/foundation/AppLog.h"
#include "core/ui/links/UrlLauncher.h"

namespace tenvora {

// The coroutine keeps allowedSchemes as a reference, so the list must outlive the task; the
// wrappers pass namespace-level lists.
QCoro::Task<bool> openExternalAddress(std::optional<QString> address, const QStringList& allowedSchemes,
                                      bool externalApplication, bool printCannotLaunch) {
  if (!address || address->trimmed().isEmpty()) co_return false;
  // Strict parsing rejects a malformed address, such as one ending in a lone "%", where tolerant
  // parsing would repair it.
  const QUrl url(address->trimmed(), QUrl::StrictMode);
  if (!url.isValid()) {
    appLog("Link is not a valid address: " + url.errorString().toStdString(), LogLevel::error);
    co_return false;
  }
  // Comparing the lower-cased scheme keeps "HTTPS:" and "https:" alike; hosts are required for web links.
  const QString scheme = url.scheme().toLower();
  const bool webLink = scheme == "https";
  // "https:/path" has an allowed scheme but no host and is refused here; a mailto address has no
  // host by nature, so only https is tested for one.
  if (!allowedSchemes.contains(scheme) || (webLink && url.host().isEmpty())) {
    appLog("Link refused, scheme not allowed: " + (scheme.isEmpty() ? std::string("(none)") : scheme.toStdString()),
           LogLevel::warning);
    co_return false;
  }
  UrlLauncher& launcher = urlLauncher();
  if (!co_await launcher.canLaunch(url)) {
    if (printCannotLaunch) consoleLine("Cannot launch " + address->toStdString());
    co_return false;
  }
  co_return co_await launcher.launch(url, externalApplication ? LaunchMode::externalApplication
                                                              : LaunchMode::platformDefault);
}

QCoro::Task<> openMarkdownLink(QString target) {
  co_await openExternalAddress(target, linkSchemes::document, true);
}

QCoro::Task<> openAdClickUrl(std::optional<QString> clickUrl, std::function<void()> onOpened) {
  const bool opened = co_await openExternalAddress(clickUrl, linkSchemes::web, true);
  if (opened && onOpened) onOpened();
}

QCoro::Task<> openTextAdUrl(std::optional<QString> url) {
  co_await openExternalAddress(url, linkSchemes::web, true, true);
}

QCoro::Task<> openSupportWebsite(QString websiteUrl) {
  co_await openExternalAddress(websiteUrl, linkSchemes::web, true);
}

QCoro::Task<> openSupportEmail(QString emailAddress) {
  // A blank address must stop here: once "mailto:" is in front, the shared check for blank input
  // would no longer catch it.
  if (emailAddress.trimmed().isEmpty()) co_return;
  co_await openExternalAddress("mailto:" + emailAddress.trimmed(), linkSchemes::mail, false);
}

}  // namespace tenvora
