#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tenvora {

// The schemes each kind of link may open; an address of any other scheme is refused and logged.
namespace linkSchemes {
inline const QStringList web{"https"};
inline const QStringList mail{"mailto"};
inline const QStringList document{"https", "mailto", "tel", "sms"};  // links of our own markdown pages
}  // namespace linkSchemes

// Opens the address when it parses, has an allowed scheme and the platform can open it.
// True when it was opened. With printCannotLaunch, a platform refusal prints "Cannot launch <address>".
QCoro::Task<bool> openExternalAddress(std::optional<QString> address, const QStringList& allowedSchemes,
                                      bool externalApplication, bool printCannotLaunch = false);

QCoro::Task<> openMarkdownLink(QString target);
// `onOpened` runs only when the address was opened (the ad overlay then ends its countdown).
QCoro::Task<> openAdClickUrl(std::optional<QString> clickUrl, std::function<void()> onOpened);
QCoro::Task<> openTextAdUrl(std::optional<QString> url);
QCoro::Task<> openSupportWebsite(QString websiteUrl);
QCoro::Task<> openSupportEmail(QString emailAddress);

}  // namespace tenvora
