#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/fields/TextController.h"
#include "features/payments/domain/PastPaymentsGuard.h"
#include "core/ui/navigation/NavigationParams.h"
#include "features/lease/presentation/LeaseState.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/reminders/domain/DueSchedule.h"
#include "features/reminders/domain/ReminderViews.h"
#include "features/reminders/presentation/page/ReminderPageDeps.h"

class QListView;
class QVariantAnimation;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tenvora {

class CollectionSummaryCard;
class DueCardDelegate;
class DueEntryModel;
class HistoryLoader;
class MainAppBar;
class PaymentRecorder;
class ReminderHeader;
class RoundIconButton;
class ScrollToTopFloat;
class SheetPaymentPrompts;
class TextView;
enum class DueCardAction;

// The reminders tab: rent due by period or window, the period's collected payments, search, and from each
// card recording, calling, texting and the unit's views.
class ReminderPage : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    bool isActiveTab = false;
    std::optional<ReminderViewType> initialViewType{};
    std::optional<DateTime> initialSelectedMonth{};
  };

  ReminderPage(ReminderPageDeps deps, Args args, QWidget* parent = nullptr);
  ~ReminderPage() override;

  void applyNavigationParams(const NavigationParams& params);
  void changeViewType(ReminderViewType type);
  void stepPeriod(int delta);
  void toggleSearch();
  void setSearchFollowsView(bool on);
  // A due card's record action: the past-payment offer, then the date sheet and what follows it.
  void recordPayment(DueEntry entry);
  void callTenant(const QString& phone);
  void textTenant(const DueEntry& entry);
  void navigateToUnit(const PropertyModel& node, const std::vector<PropertyModel>& chain);
  void openUnitTabView(const ContractModel& contract, int initialTab = 3);
  void refresh();

  ReminderViewType viewType() const { return viewType_; }
  const DateTime& selectedMonth() const { return selectedMonth_; }
  const DateTime& selectedYear() const { return selectedYear_; }
  bool searchVisible() const { return searchVisible_; }
  bool searchFollowsView() const { return searchFollowsView_; }
  TextController& searchController() { return search_; }
  const std::vector<DueEntry>& shownEntries() const { return shown_; }
  const CollectionTotals& monthlyTotals() const { return monthlyTotals_; }
  const CollectionTotals& yearlyTotals() const { return yearlyTotals_; }
  const std::vector<HistoryRow>& monthlyRows() const { return rowsOf(monthlyRows_); }
  const std::vector<HistoryRow>& yearlyRows() const { return rowsOf(yearlyRows_); }
  MainAppBar* appBar() const { return appBar_; }
  bool hasLedger() const { return loadedLedger_.has_value(); }
  const std::set<std::string>& processingContracts() const;
  FlagNotifier& monthlySummary() { return monthlyExpanded_; }
  FlagNotifier& yearlySummary() { return yearlyExpanded_; }
  HistoryLoader& monthlyLoader() { return *monthlyLoader_; }
  HistoryLoader& yearlyLoader() { return *yearlyLoader_; }

  ReminderHeader* header() const { return header_; }
  QListView* dueList() const { return list_; }
  DueCardDelegate* dueDelegate() const { return delegate_; }
  TextView* emptyState() const { return empty_; }
  CollectionSummaryCard* summaryCard() const { return summary_; }
  QWidget* retryButton() const { return retry_; }
  RoundIconButton* searchAction() const { return searchButton_; }
  QScrollArea* scrollArea() const { return scroll_; }
  ScrollToTopFloat* scrollToTop() const { return scrollTop_; }
  // The due list fades in at the start and after each change of view or period.
  QVariantAnimation* listFade() const { return listFade_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onLedgerState(const LedgerState& state);
  void onLeaseState(const LeaseState& state);
  void fetchAll();
  bool holdsUnits(const std::vector<PropertyModel>& properties) const;
  void rebuild();
  void onTextsChanged();
  void rebuildSummary();
  void layoutDueList();
  void resetHistoryCache();
  void loadHistory(bool monthly, bool opened);
  void onSearchText(const QString& text);
  void onCardAction(int row, DueCardAction action, int trailIndex);
  QWidget* buildHistoryGroupTile(const std::vector<HistoryRow>& rows);
  // The expense logs feed only the period export: read when it is asked for, and not held after.
  void withExpenseLogs(std::function<void(std::vector<PropertyLogEntity>)> use);
  std::vector<PropertyModel> ancestorsOf(const std::optional<std::string>& propertyId) const;
  void showEmptyState();
  void fadeListIn();
  bool showsDrawerButton() const;
  DateTime now() const { return deps_.clock->now(); }

  ReminderPageDeps deps_;
  Args args_;
  std::shared_ptr<LedgerBloc> ledger_;
  std::shared_ptr<LeaseBloc> lease_;
  std::shared_ptr<PropertyBloc> properties_;
  std::shared_ptr<PropertyLogBloc> logRead_;  // a read of the expense logs under way
  Subscription logReadSub_;

  ReminderViewType viewType_ = ReminderViewType::monthly;
  DateTime selectedMonth_;
  DateTime selectedYear_;
  bool shownEthiopian_ = false;
  TextController search_;
  bool searchVisible_ = false;
  bool searchFollowsView_ = false;
  std::optional<LedgerLoaded> loadedLedger_;
  DueSchedule schedule_;  // of the held ledger: built once per ledger, patched with it
  std::vector<DueEntry> shown_;
  // Shared with the history loads that read it on a worker: replaced whole, never changed.
  std::shared_ptr<const PropertiesById> propertiesById_ = std::make_shared<const PropertiesById>();
  // A period's loaded rows, shared with the summary card that shows them (none: not loaded).
  using HistoryRowsPtr = std::shared_ptr<const std::vector<HistoryRow>>;
  static bool noRows(const HistoryRowsPtr& rows) { return !rows || rows->empty(); }
  static const std::vector<HistoryRow>& rowsOf(const HistoryRowsPtr& rows);
  HistoryRowsPtr monthlyRows_, yearlyRows_;
  // What the summary card shows: the same again keeps the card (and the tiles it built) as it is.
  struct SummaryKey {
    bool monthly = false;
    CollectionTotals totals;
    HistoryRowsPtr rows;
    bool loading = false;
    int inputs = 0;
    bool operator==(const SummaryKey&) const = default;
  };
  std::optional<SummaryKey> summaryKey_;
  int summaryInputs_ = 0;  // counts new ledgers, units and texts
  // The dated months paid on each contract, counted once per summary card for all its history tiles (none:
  // not counted since the card was made).
  std::optional<std::unordered_map<std::string, std::int64_t>> paidCyclesByContract_;
  bool monthlyLoading_ = false, yearlyLoading_ = false;
  FlagNotifier monthlyExpanded_, yearlyExpanded_;
  CollectionTotals monthlyTotals_, yearlyTotals_;
  bool leaseBusy_ = false;

  std::unique_ptr<SheetPaymentPrompts> prompts_;
  std::unique_ptr<PaymentRecorder> recorder_;
  std::shared_ptr<PastPaymentsGuard> pastPayments_ = std::make_shared<PastPaymentsGuard>();
  std::unique_ptr<HistoryLoader> monthlyLoader_, yearlyLoader_;

  MainAppBar* appBar_ = nullptr;
  RoundIconButton* searchButton_ = nullptr;
  ReminderHeader* header_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* loadingView_ = nullptr;
  QWidget* retry_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* summarySlot_ = nullptr;
  CollectionSummaryCard* summary_ = nullptr;
  QListView* list_ = nullptr;
  DueEntryModel* model_ = nullptr;
  DueCardDelegate* delegate_ = nullptr;
  TextView* empty_ = nullptr;
  ScrollToTopFloat* scrollTop_ = nullptr;
  QVariantAnimation* listFade_ = nullptr;
  bool fadePending_ = true;  // the first list shown fades in too
  int amountGeneration_ = 0;
  // What the due list shows now: the same again updates it in place.
  std::optional<ReminderQuery> listedQuery_;
  bool listedEthiopian_ = false;
  bool listStale_ = false;  // texts changed: every card is drawn afresh
  bool shownOnce_ = false;

  Subscription ledgerSub_, leaseSub_, propertySub_, dataSub_;
};

}  // namespace tenvora
