#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"
#include "core/ui/fields/EditedFields.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/LeaseState.h"
#include "features/lease/presentation/tab/DimVeil.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"

class QProgressBar;
class QStackedWidget;

namespace tenvora {

class AppExpansionTile;
class CraftedButton;
class CraftedDatePicker;
class FlagNotifier;
class LeasePeriodPicker;
class LeaseSummaryCard;
class TextController;
class TextView;
class TitledValueField;
struct LeaseSummaryInputs;
struct LeasePeriodReport;

// A unit's lease tab: the running lease summed up above its form, create and save, and the end of the lease.
// Every change is a LeaseBloc event; what it shows always comes from the one LedgerBloc.
class LeaseTab : public QWidget {
  Q_OBJECT
 public:
  // Asks the hosting tab view to show another of its pages (3: the ledger).
  using TabRequest = std::function<void(int page)>;

  LeaseTab(std::string propertyId, PropertyType propertyType, LeaseTabDeps deps, TabRequest onTabChange = {},
           QWidget* parent = nullptr);
  ~LeaseTab() override;

  // The form's actions.
  void syncWithLedger();
  void maybeStartLeaseTour();
  void saveLease();
  void reloadLeaseData();
  QCoro::Task<> pickContractDocument();
  void toggleAllFields();
  void toggleMoreFields();
  void terminateOrDelete();
  // The document editor's second button: drops a pick, or asks to remove the saved document.
  void dropOrRemoveDocument();

  // What the form holds, for its owner and tests.
  const std::optional<DateTime>& startDate() const { return startDate_; }
  const EditedFields& editedFields() const { return edited_; }
  const std::optional<DateTime>& endDate() const { return endDate_; }
  bool durationMode() const { return durationMode_; }
  TextController& durationText() { return *duration_; }
  TextController& cycleText() { return *cycle_; }
  TextController& rentText() { return *rent_; }
  bool hasTenant() const { return hasTenant_; }
  bool hasExistingLease() const { return hasExistingLease_; }
  bool leaseActive() const { return leaseActive_; }
  bool isSaving() const { return saving_; }
  // The unit's lease state holder, shared with the tabs beside it in the tab view.
  std::shared_ptr<LeaseBloc> leaseBloc() const;
  bool firstLoadPending() const { return firstLoadPending_; }
  // Ledger loads whose refill of the form is still to come.
  int pendingSyncs() const { return pendingSyncs_; }
  bool isDimmed() const;
  bool showsErrorView() const;
  bool editMode(const std::string& key) const;
  bool sectionOpen() const;
  const std::optional<QByteArray>& pickedDocument() const { return pickedDocument_; }
  bool removeDocument() const { return removeDocument_; }
  QString titleText() const;
  CraftedButton* primaryButton() const { return primary_; }
  CraftedButton* endButton() const { return terminate_; }
  LeaseSummaryCard* summaryCard() const { return summary_; }
  LeasePeriodPicker* periodPicker() const { return period_; }
  TitledValueField* field(const std::string& key) const;
  // The message under a field after the last save attempt, if any.
  std::optional<QString> fieldError(const std::string& key) const;

  // A start date picked in the start-date editor.
  void setStartDate(const DateTime& date);
  void applyPeriod(const LeasePeriodReport& report);

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void build();
  QWidget* buildForm(QWidget* parent);
  QWidget* buildDocumentEditor();
  void refreshDocumentEditor();
  void refresh();
  void refreshButtons();
  void applyLease(const std::optional<ContractModel>& contract, const std::optional<AgreementModel>& agreement,
                  const std::optional<PaymentModel>& payment);
  void resetForm();
  void createLease();
  void updateLease();
  void setEditMode(const std::string& key, bool on);
  void openLater(const std::string& key);
  bool validateForm();
  void onLeaseState(const LeaseState& state);
  void onLedgerState();
  void showSnack(const QString& text);
  void showErrorMessage(const QString& message);
  LeaseSummaryInputs summaryInputs() const;
  std::shared_ptr<LedgerBloc> ledgerBloc() const;
  DateTime now() const;

  std::string propertyId_;
  PropertyType propertyType_;
  LeaseTabDeps deps_;
  TabRequest onTabChange_;

  std::optional<DateTime> startDate_;
  TextController* duration_ = nullptr;
  TextController* cycle_ = nullptr;
  TextController* rent_ = nullptr;
  std::optional<DateTime> endDate_;
  bool durationMode_ = true;
  std::optional<ContractModel> contract_;
  std::optional<AgreementModel> agreement_;
  std::optional<PaymentModel> payment_;
  bool hasTenant_ = false;
  bool hasExistingLease_ = false;
  bool leaseActive_ = false;
  std::optional<DateTime> paymentDate_;
  std::optional<QByteArray> pickedDocument_;
  bool removeDocument_ = false;
  bool showMore_ = false;
  bool allFieldsOpen_ = false;
  bool firstLoadPending_ = true;
  bool saving_ = false;
  bool autoSection_ = true;
  FlagNotifier* leaseSectionFlag_ = nullptr;
  std::map<std::string, bool> fieldEditModes_;
  std::map<std::string, QString> fieldErrors_;
  EditedFields edited_;  // what the user changed since the form last took the ledger's lease
  bool shownOnce_ = false;
  bool tourDue_ = false;  // the tour is due once the content shows
  int pendingSyncs_ = 0;
  QString documentEditorKey_;

  QProgressBar* progress_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* errorView_ = nullptr;
  QWidget* content_ = nullptr;
  DimVeil* veil_ = nullptr;
  TextView* title_ = nullptr;
  CraftedButton* moreToggle_ = nullptr;
  CraftedButton* expandToggle_ = nullptr;
  LeaseSummaryCard* summary_ = nullptr;
  AppExpansionTile* tile_ = nullptr;
  std::map<std::string, TitledValueField*> fields_;
  CraftedDatePicker* startPicker_ = nullptr;
  TextView* startNote_ = nullptr;
  LeasePeriodPicker* period_ = nullptr;
  TextView* durationError_ = nullptr;
  CraftedButton* primary_ = nullptr;
  CraftedButton* terminate_ = nullptr;
  QWidget* footerGap_ = nullptr;

  Subscription leaseSubscription_;
  Subscription ledgerSubscription_;
  Subscription languageSubscription_;
};

}  // namespace tenvora
