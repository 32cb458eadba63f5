#pragma once
#include <optional>
#include <string_view>

#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"

namespace tenvora {

// The application's closed sets. Where an order is relied upon, the declaration order is it.
TENVORA_ENUM(SyncErrorType, permanent, transient, unknown)
// How a backup ended: the first two are successes.
TENVORA_ENUM(SyncOutcome, finished, nothingToDo, incomplete, unreachable, sessionRefused, timedOut, failed)
TENVORA_ENUM(IntegrityIssueType, missingFromRemote, orphanedChild, queueMismatch)
TENVORA_ENUM(ClientMode, offlineFirst, remoteRead, sync)
// Page transitions, in the order the router's transition builder picks them (app/router/PageTransition.h).
TENVORA_ENUM(TransitionType, fade, slideLeft, slideRight, slideUp, slideDown, cupertino, material, scale, rotation,
             size, fadeIn, none)
TENVORA_ENUM(AssetCondition, underMaintenance, underConstruction, renovation)
TENVORA_ENUM(CountType, assets)
TENVORA_ENUM(LeaseAction, none, createLease, updateLease, terminateLease, getLease, createTenant, updateTenant,
             addTenant, assignTenant, unassignTenant, removeTenant, getAvailableTenants, deleteContract,
             recordPayment, bulkRecord, updatePayment, deletePayment, syncAll)
TENVORA_ENUM(LedgerAction, fetchLedger)
TENVORA_ENUM(LogType, issue, expense, maintenance, note)
enum class OperationType { create, read, update, delete_ };
template <>
struct EnumTraits<OperationType> {
  static constexpr std::string_view typeName = "OperationType";
  static const std::vector<std::string_view>& names() {
    static const std::vector<std::string_view> list{"create", "read", "update", "delete"};
    return list;
  }
};
TENVORA_ENUM(PropertySearchType, all, propertyName, tenantName, ownerName, propertyArea, bedroomCount, bathroomCount)
TENVORA_ENUM(PropertyStatus, available)
TENVORA_ENUM(PropertyType, site, building, floor, room)
TENVORA_ENUM(ReminderViewType, monthly, yearly, allDue, overdue, dueToday, dueSoon)
TENVORA_ENUM(SyncAction, none, fetch, sync, clearQue, rebuildQue)
TENVORA_ENUM(UserRole, landlord, manager, assistant)
TENVORA_ENUM(DataType, property, tenant, lease, log)
TENVORA_ENUM(Sizes, medium)
TENVORA_ENUM(SnackBarType, success, failure, warning, info)
TENVORA_ENUM(CraftedDatePickerMode, single, range)
TENVORA_ENUM(AdType, manualImage, admobSdk, webviewHtml, unknown)
TENVORA_ENUM(AdFormat, banner, interstitial, unknown)
TENVORA_ENUM(AppVersionStatus, upToDate, optionalUpdate, forceUpdate, killSwitch)
TENVORA_ENUM(PropertyFormMode, create, edit)
TENVORA_ENUM(OwnerType, individual, corporate)
TENVORA_ENUM(DeductionMethod, itemized, standard)
TENVORA_ENUM(IndividualCalculationMethod, brackets, flatRate)
TENVORA_ENUM(SettingsCategory, appPreferences, localizations, accountSettings, support)
TENVORA_ENUM(AppLocale, en, am)

template <>
struct EnumTraits<LogLevel> {
  static constexpr std::string_view typeName = "LogLevel";
  static const std::vector<std::string_view>& names() {
    static const std::vector<std::string_view> list{"debug", "info", "warning", "error"};
    return list;
  }
};

// Reading rules by name.
// Missing role: landlord. Known names match without regard to case. An unknown text is the
// least-privileged role, so a corrupt or hostile value never grants owner rights.
UserRole readUserRole(std::optional<std::string_view> name);
// Case-insensitive; missing or unknown: note.
LogType readLogType(std::optional<std::string_view> name);
AdType readAdType(std::optional<std::string_view> text);
AdFormat readAdFormat(std::optional<std::string_view> text);
AppLocale readAppLocale(std::optional<std::string_view> code);
// The texts stored in an ad row for each type.
std::string_view adTypeText(AdType type);

// The success message the backup dialog shows for an action.
std::string_view syncActionMessage(SyncAction action);
// Default text of a flash message by kind.
std::string_view snackBarDefaultText(SnackBarType type);
// Key of the display text of a condition (passed to translate).
std::string_view assetConditionKey(AssetCondition condition);

}  // namespace tenvora
