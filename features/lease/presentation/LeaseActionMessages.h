#pragma once
#include <QCoroTask>
#include <QString>

#include <optional>

#include "features/property/domain/PropertyModel.h"
#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"
#include "features/lease/presentation/LeaseState.h"

class QWidget;

namespace tenvora {

// The success text and icon of a lease action; none for addTenant and getAvailableTenants.
struct LeaseActionMessage {
  QString text;  // shown as it stands, not translated
  UiIcon icon;
};
std::optional<LeaseActionMessage> leaseActionMessage(LeaseAction action);

// Shows the action's success text as a toast; nothing for an action without one.
void showLeaseActionMessage(QWidget* context, LeaseAction action);

// With LeasesLoaded and a property with an id: the first open lease of the property, else its last lease.
std::optional<LeaseRecord> findActiveLeaseForProperty(const LeaseState& state, const PropertyModel& property);

// Opens an https, tel, sms or mailto address outside the application; any other address, or a refusal, shows
// the "cannotOpenUrl" toast.
QCoro::Task<> openExternalLink(QWidget* context, QString address);

}  // namespace tenvora
