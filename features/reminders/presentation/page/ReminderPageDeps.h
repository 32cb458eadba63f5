#pragma once
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Enums.h"
#include "core/ui/appbar/BreadcrumbChip.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/AmountFormatter.h"
#include "features/property/domain/PropertyLogModel.h"
#include "features/property/domain/PropertyModel.h"
#include "features/payments/domain/DueEntry.h"
#include "features/reminders/presentation/page/HistoryLoader.h"

namespace tenvora {

class LeaseBloc;
class LedgerBloc;
class PropertyBloc;
class PropertyLogBloc;


// What the period export hands over: the page's properties, its ledger, the expense logs and the period.
struct ReminderExportRequest {
  std::vector<PropertyModel> properties;
  LedgerData ledger;
  std::vector<PropertyLogEntity> expenseLogs;
  DateTime period;
  ReminderViewType viewType = ReminderViewType::monthly;
};

// Everything the reminders page reads, handed down by its registration. Unset hooks mean the neighbouring
// feature is not in this build: its entry is disabled or skipped.
struct ReminderPageDeps {
  std::function<std::shared_ptr<LedgerBloc>()> ledgerBloc;
  std::function<std::shared_ptr<LeaseBloc>()> leaseBloc;
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc;
  std::function<std::shared_ptr<PropertyLogBloc>()> propertyLogBloc;
  AmountFormatter formatAmount;                                 // the display currency; required
  std::function<std::optional<QString>()> baseCurrencySymbol;  // none: birr
  std::shared_ptr<Clock> clock;
  std::function<void(QWidget* context, const ReminderExportRequest&)> exportPeriod;
  std::function<void(QWidget* context, const LedgerData& ledger, const DateTime& year)> openTaxSheet;
  // The unit's tab view on the given tab; calls `returned` when the user comes back from it.
  std::function<void(QWidget* context, const ContractModel&, int initialTab, std::function<void()> returned)>
      openUnitTabView;
  // The catalogue: its filters reset, its trail set; the page then switches to the catalogue tab.
  std::function<void()> resetCatalogueFilters;
  std::function<void(std::vector<Breadcrumb>)> setBreadcrumbTrail;
  // The cycles already due, offered before a single recording: `onBulk` with the list to record at once,
  // `onSingle` to go on to the date; neither when the user dismissed the final step.
  std::function<QCoro::Task<>(QWidget* context, const DueEntry&, const LedgerData&,
                              std::function<void(std::vector<PaymentModel>)> onBulk, std::function<void()> onSingle)>
      offerPastPayments;
  std::function<void(QWidget* context, const DueEntry&)> onContractCompleted;
  // The home shell's side drawer, offered by the bar below the narrow width (unset: no button).
  std::function<void(QWidget* page)> openDrawer;
  HistoryLoader::Runner historyRunner;  // unset: the thread pool
};

}  // namespace tenvora
