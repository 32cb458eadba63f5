#pragma once
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/property/domain/PropertyModel.h"
#include "features/payments/domain/DueEntry.h"
#include "features/reminders/domain/DueSchedule.h"

namespace tenvora {

// The reminders screen's views, in the order of its chips.
inline constexpr ReminderViewType kReminderViewTypes[] = {ReminderViewType::monthly,  ReminderViewType::yearly,
                                                          ReminderViewType::allDue,   ReminderViewType::overdue,
                                                          ReminderViewType::dueToday, ReminderViewType::dueSoon};

using PropertiesById = std::unordered_map<std::string, PropertyModel>;

// What the search and the view choose from the due entries.
struct ReminderQuery {
  QString searchText;            // as typed; trimmed and lower-cased here
  bool searchFollowsView = false;  // a search also keeps to the view's window
  DateTime selectedMonth;
  DateTime selectedYear;
  ReminderViewType viewType = ReminderViewType::monthly;
  bool operator==(const ReminderQuery&) const = default;
};

// Whether the window of `type` holds a due date, counted in calendar days from `today`'s date.
bool inViewWindow(ReminderViewType type, const DateTime& dueDate, const DateTime& today, const DateTime& selectedMonth,
                  const DateTime& selectedYear);

// `needle` is lower-cased: the tenant's full or business name, or a node on the unit's way up to its root.
bool matchesTenantOrUnit(const TenantModel& tenant, const std::optional<std::string>& propertyId, const QString& needle,
                         const PropertiesById& propertiesById);
bool matchesReminderSearch(const DueEntry& entry, const QString& needle, const PropertiesById& propertiesById);

std::vector<DueEntry> filterDueEntries(const std::vector<DueEntry>& entries, const PropertiesById& propertiesById,
                                       const ReminderQuery& query, const DateTime& now);
// The same over a schedule: without a search a view's window is one run of its entries, found through the due
// days and months worked out once; a search looks each unit's way up once.
std::vector<DueEntry> filterDueEntries(const DueSchedule& schedule, const PropertiesById& propertiesById,
                                       const ReminderQuery& query, const DateTime& now);

struct CollectionTotals {
  double totalAmount = 0.0;
  int count = 0;
  bool operator==(const CollectionTotals&) const = default;
};
// The payments dated in the selected month (or year), narrowed by the search through agreement, contract and
// tenant, or the unit's ancestors.
CollectionTotals collectionTotals(bool isMonthly, const PropertiesById& propertiesById, const QString& searchText,
                                  const DateTime& selectedMonth, const DateTime& selectedYear, const LedgerData& ledger);

// The text message a due card offers. Days count whole 24-hour spans to the due time; `amount` is what the card
// shows; `currency` is the base currency's symbol, none for birr.
QString buildReminderMessage(const DateTime& dueDate, const TenantModel& tenant, double amount, const DateTime& now,
                             const std::optional<QString>& currency = std::nullopt);
// The amount a due card shows: the pro-rated amount when the cycle is cut short, else the rent.
inline double shownAmount(const DueEntry& entry) { return entry.proRatedAmount.value_or(entry.amount); }

}  // namespace tenvora
