/*
 * Turns lease actions into toasts, picks the lease that stands for a property, and passes links to
 * the system. The message table feeds the toast function, which stays silent when the table has no
 * entry. The lease lookup works on the state it is given and waits for nothing, while the link
 * opener suspends and so has to check its widget again before using it.
 */
#include "features/lease/presentation/LeaseActionMessages.h"

#include <QPointer>
#include <QWidget>

#include "core/foundation/AppLog.h"
#include "core/l10n/Translate.h"
#include "core/ui/links/LinkOpeners.h"
#include "core/ui/messages/ToastView.h"

namespace tenvora {
namespace {
// The schemes handed to the opener as its list; a new kind of link needs an entry here.
const QStringList kLinkSchemes{QStringLiteral("https"), QStringLiteral("tel"), QStringLiteral("sms"), QStringLiteral("mailto")};
}  // namespace

std::optional<LeaseActionMessage> leaseActionMessage(LeaseAction action) {
  // Actions that share a glyph in the message table share an icon here.
  switch (action) {
    case LeaseAction::createLease: return LeaseActionMessage{"Lease created successfully", icons::add()};
    case LeaseAction::updateLease: return LeaseActionMessage{"Lease updated successfully", icons::check()};
    case LeaseAction::terminateLease: return LeaseActionMessage{"Lease terminated successfully", icons::close()};
    case LeaseAction::assignTenant: return LeaseActionMessage{"Tenant assigned successfully", icons::people()};
    case LeaseAction::unassignTenant: return LeaseActionMessage{"Tenant unassigned successfully", icons::logout()};
    case LeaseAction::removeTenant: return LeaseActionMessage{"Tenant removed successfully", icons::deleteItem()};
    case LeaseAction::createTenant: return LeaseActionMessage{"Tenant created successfully", icons::people()};
    case LeaseAction::updateTenant: return LeaseActionMessage{"Tenant updated successfully", icons::tune()};
    case LeaseAction::deleteContract: return LeaseActionMessage{"Contract deleted successfully", icons::deleteItem()};
    case LeaseAction::recordPayment: return LeaseActionMessage{"Payment recorded successfully", icons::payments()};
    case LeaseAction::bulkRecord: return LeaseActionMessage{"Payments recorded successfully", icons::payments()};
    case LeaseAction::deletePayment: return LeaseActionMessage{"Payment deleted successfully", icons::deleteItem()};
    case LeaseAction::updatePayment: return LeaseActionMessage{"Payment updated successfully", icons::payments()};
    case LeaseAction::getLease: return LeaseActionMessage{"Lease retrieved successfully", icons::visibility()};
    case LeaseAction::syncAll: return LeaseActionMessage{"Leases synced successfully", icons::check()};
    case LeaseAction::none: return LeaseActionMessage{"No action performed", icons::info()};
    case LeaseAction::addTenant:
    case LeaseAction::getAvailableTenants: return std::nullopt;
  }
  // Covers a value that matches no case. With no default label, a compiler can warn when a new
  // enumerator is left out of the table.
  return std::nullopt;
}

void showLeaseActionMessage(QWidget* context, LeaseAction action) {
  const auto message = leaseActionMessage(action);
  if (!message) return;
  ToastOptions options;
  options.icon = message->icon;
  showToast(context, message->text, options);
}

std::optional<LeaseRecord> findActiveLeaseForProperty(const LeaseState& state, const PropertyModel& property) {
  const auto* loaded = std::get_if<LeasesLoaded>(&state);
  if (!loaded || !property.propertyId) return std::nullopt;
  // Points into the state's own list and is copied on return. For a closed lease A, a closed B and
  // an open C of one property the result is C; without C it is B.
  const LeaseRecord* last = nullptr;
  for (const auto& record : loaded->leases) {
    if (record.contract.propertyId != property.propertyId) continue;
    if (record.contract.isOpen()) return record;
    last = &record;
  }
  if (last) return *last;
  return std::nullopt;
}

QCoro::Task<> openExternalLink(QWidget* context, QString address) {
  // The widget may be destroyed while the opener is awaited; QPointer then turns null, where the
  // raw pointer would dangle.
  QPointer<QWidget> guard(context);
  const bool opened = co_await openExternalAddress(address, kLinkSchemes, true);
  if (opened || !guard) co_return;
  showToast(guard, translate("cannotOpenUrl"));
}

}  // namespace tenvora
