#pragma once
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Clock.h"
#include "core/ui/navigation/RouteArgs.h"
#include "core/ui/fields/TextController.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/ledger/ContractSections.h"
#include "features/lease/presentation/AmountFormatter.h"
#include "features/lease/presentation/LeaseViewServices.h"
#include "features/property/domain/PropertyLogModel.h"
#include "features/property/domain/PropertyModel.h"
#include "features/payments/domain/PastPaymentsGuard.h"

class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace tenvora {

class AppExpansionTile;
class ContractPaymentsPanel;
class PaymentRecorder;
class SheetPaymentPrompts;
class AppSearchField;
class CraftedButton;
class LedgerTaskQueue;
class PausableTimer;
class PropertyBloc;
class PropertyLogBloc;
class ScrollToTopButton;
class PullToRefresh;
class ShowcaseFlags;
template <class T>
class AppDropdown;

// What the ledger screens need from the rest of the application.
struct LedgerPageServices {
  std::shared_ptr<LeaseBloc> leaseBloc;
  std::shared_ptr<LedgerBloc> ledgerBloc;
  std::shared_ptr<PropertyBloc> propertyBloc;
  std::shared_ptr<PropertyLogBloc> propertyLogBloc;  // the unit's expense logs; none: no logs asked or exported
  std::shared_ptr<Clock> clock = systemClock();
  AmountFormatter formatAmount;
  std::shared_ptr<ShowcaseFlags> showcase;  // none: no tour
  // Opens the ledger export of one contract, over the page's lists, the unit's logs and its property names.
  std::function<void(QWidget* context, const ContractModel& contract, const LedgerData& data,
                     const std::vector<PropertyLogEntity>& logs, std::function<QString(const std::string&)> propertyNameFor)>
      exportContract;
  // Pushes a route ("/tabview" after terminate-and-create-new).
  std::function<void(const std::string& location, ExtraMap extra)> push;
  ContractSectionBuilders sections;
  // The lease screens' services the completion flows run on; its holders are replaced by the page's own.
  LeaseViewServices view;
};

// The contracts of one unit: open ones with their payments, ended ones in a history filtered by year and
// tenant, each under a number that counts from the earliest contract.
class ContractHistoryPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScrollTopThreshold = 100;
  static constexpr std::chrono::milliseconds kScrollTopHide{2000};
  static constexpr std::chrono::milliseconds kRefusalShown{4000};

  struct Inputs {
    std::string propertyId;
    PropertyType propertyType = PropertyType::site;
    std::shared_ptr<const LedgerData> data;
    std::vector<PropertyModel> properties;
    bool refreshing = false;
    std::function<QString(const std::string&)> propertyNameFor;
    std::optional<std::string> focusContractId;
    bool startInHistory = false;
    std::vector<PropertyLogEntity> logs;  // the unit's expense logs, for the export
  };

  ContractHistoryPage(Inputs inputs, LedgerPageServices services, QWidget* parent = nullptr);
  ~ContractHistoryPage() override;

  // The tab's next build; startInHistory and the focus are read only when the page starts.
  void setInputs(Inputs inputs);

  std::vector<ContractHistoryRow> visibleContractRows() const;
  const std::vector<PropertyLogEntity>& logs() const { return in_.logs; }
  // The number a contract carries: 1 for the earliest start.
  int numberOf(const ContractModel& contract) const;
  void runTaskQueue();
  QCoro::Task<> refreshLedgerAndWait();
  // The sections' pull-to-refresh (drag, wheel, F5, the header's refresh button).
  PullToRefresh* pull() const { return pull_; }

  bool showHistory() const { return showHistory_; }
  void toggleView();
  void setYearFilter(std::optional<int> year);
  std::vector<int> yearChoices() const;
  TextController& search() { return search_; }
  bool expanded(const std::string& contractId) const;

  CraftedButton* viewToggle() const { return toggle_; }
  CraftedButton* refreshButton() const { return refresh_; }
  AppSearchField* searchField() const { return searchField_; }
  AppDropdown<int>* yearSelector() const { return yearSelector_; }
  QProgressBar* progressBar() const { return progress_; }
  QScrollArea* list() const { return scroll_; }
  ScrollToTopButton* scrollTopButton() const { return scrollTop_; }
  bool scrollTopVisible() const { return scrollTopVisible_; }
  PausableTimer* hideTimer() const { return hideTimer_; }
  LedgerTaskQueue* taskQueue() const { return queue_; }
  const std::shared_ptr<LeaseBloc>& leaseBloc() const { return s_.leaseBloc; }
  PaymentRecorder& recorder() const { return *recorder_; }
  ContractPaymentsPanel* panelOf(const std::string& contractId) const;
  // The section widgets of the visible rows, in order.
  const std::vector<QWidget*>& sections() const { return sectionViews_; }
  QWidget* sectionOf(const std::string& contractId) const;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  // What a contract's section shows besides its rows: a section whose look and rows did not change is kept.
  struct SectionLook {
    int number = 0;
    bool first = false;  // carries the tour's marks
    QString tenant, propertyName, type;
    double collected = 0.0;
    AgreementModel agreement;
    bool operator==(const SectionLook&) const = default;
  };
  using SharedRow = std::shared_ptr<const ContractHistoryRow>;
  struct BuiltSection {
    SectionLook look;
    SharedRow row;
    std::shared_ptr<const LedgerData> source;  // the lists the row came from
    QPointer<QWidget> view;
  };
  // Every contract's row in the history's order, built once per ledger and calendar (expected slots follow it).
  struct AllRows {
    std::shared_ptr<const LedgerData> data;
    bool ethiopian = false;
    std::vector<SharedRow> rows;
  };
  // The visible rows as last filtered, and what they came from.
  struct RowsKey {
    std::shared_ptr<const LedgerData> data;
    bool history = false;
    std::optional<int> year;
    QString query;
    bool ethiopian = false;
    bool operator==(const RowsKey&) const = default;
  };

  void onLeaseState(const LeaseState& state);
  void rebuildHeader();
  void rebuildList();
  // Every section built again (new texts after a language or calendar switch).
  void dropBuiltSections();
  const std::vector<SharedRow>& allRows() const;
  std::vector<SharedRow> visibleRows() const;
  const std::vector<SharedRow>& currentRows();
  SectionLook sectionLook(const ContractHistoryRow& row, bool first) const;
  QWidget* buildSection(const SharedRow& row, const SectionLook& look);
  QWidget* paymentsTable(const SharedRow& row, bool open);
  QWidget* completionOptions(const SharedRow& row, const AgreementModel& agreement, QWidget* parent);
  LeaseViewServices viewServices() const;
  // A card's confirmed delete: refused, as on the lease tab, for a contract with payment history.
  void deleteContract(const ContractModel& contract);
  // A panel's record action: the payments already due first, then (declined or at most one) the date.
  void recordPastPayments(QWidget* context, const ContractModel& contract, const AgreementModel& agreement,
                          std::function<void()> single, std::function<void()> ended);
  // "/tabview" on the unit's tenant tab with a blank lease, after terminate-and-create-new.
  void openNewLease();
  QString sectionPropertyName() const;
  PaymentTableActions tableActions(const SharedRow& row);
  void onScrolled(int value);
  void setScrollTopVisible(bool visible);
  void scrollToFocus();
  void startLedgerTour();
  const std::vector<ContractModel>& contracts() const;

  Inputs in_;
  LedgerPageServices s_;
  bool showHistory_ = false;
  std::optional<int> yearFilter_;
  TextController search_;
  std::map<std::string, bool> expanded_;
  std::map<std::string, QPointer<ContractPaymentsPanel>> panels_;
  std::unique_ptr<SheetPaymentPrompts> prompts_;
  std::unique_ptr<PaymentRecorder> recorder_;
  std::shared_ptr<PastPaymentsGuard> pastPayments_ = std::make_shared<PastPaymentsGuard>();
  bool scrollTopVisible_ = false;
  bool focusScrolled_ = false;
  bool shownOnce_ = false;

  QVBoxLayout* column_ = nullptr;
  QWidget* header_ = nullptr;
  CraftedButton* toggle_ = nullptr;
  CraftedButton* refresh_ = nullptr;
  AppSearchField* searchField_ = nullptr;
  AppDropdown<int>* yearSelector_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* listBody_ = nullptr;
  std::vector<QWidget*> sectionViews_;
  std::map<std::string, BuiltSection> built_;
  mutable AllRows allRows_;
  RowsKey rowsKey_;
  std::vector<SharedRow> rows_;
  std::vector<QWidget*> emptyViews_;
  std::map<std::string, QWidget*> sectionById_;
  ScrollToTopButton* scrollTop_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  PausableTimer* hideTimer_ = nullptr;
  LedgerTaskQueue* queue_ = nullptr;
  Subscription leaseSubscription_, languageSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora
