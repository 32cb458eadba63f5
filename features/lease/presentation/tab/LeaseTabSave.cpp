/*
 * Checks the lease form, sends it to the lease bloc as a create or update event and handles the
 * bloc's answer. saveLease runs the field checks first and then the check of the lease as a whole
 * against its payments, and stops at the first stage that fails. saving_ is set before the event
 * goes out and keeps ledger syncs away from the form until onLeaseState sees success or an error.
 * Success clears the edit marks and reloads the data, while an error keeps the input for another
 * try.
 */
#include "features/lease/presentation/tab/LeaseTab.h"

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/format/AmountFieldText.h"
#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/lease/domain/rent/LeaseValidator.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"

namespace tenvora {

// Runs all four checks without stopping at the first failure, so every faulty field gets its
// message and is opened in one go. Messages from an earlier run are dropped first.
bool LeaseTab::validateForm() {
  fieldErrors_.clear();
  const std::pair<const char*, std::optional<QString>> checks[] = {
      {kStartDateKey, validateLeaseStart(startDate_)},
      {kDurationKey, validateLeaseDuration(durationMode_, duration_->text(), endDate_)},
      {kCycleKey, validateLeaseCycle(cycle_->text())},
      {kRentKey, validateLeaseRent(rent_->text())}};
  bool valid = true;
  for (const auto& [key, message] : checks) {
    if (!message) continue;
    valid = false;
    fieldErrors_[key] = *message;
    openLater(key);
  }
  // The text editors show their own message under the field.
  for (const char* key : {kCycleKey, kRentKey})
    if (auto* f = field(key))
      if (auto* text = qobject_cast<CraftedTextField*>(f->editorView())) text->validate();
  return valid;
}

void LeaseTab::saveLease() {
  if (propertyId_.empty()) {
    showSnack(translate(QStringLiteral("Please select a property before saving a lease.")));
    return;
  }
  // openLater opens the faulty fields on the next event loop turn; the section around them is
  // opened here, or they would stay hidden.
  if (!validateForm()) {
    allFieldsOpen_ = false;
    leaseSectionFlag_->raise();
    setEditMode(kSectionKey, true);
    refresh();
    return;
  }
  // The code below, createLease and updateLease dereference startDate_ and rely on this check.
  if (!startDate_) {
    setEditMode(kStartDateKey, true);
    showSnack(translate(QStringLiteral("Start date is required")));
    refresh();
    return;
  }
  std::vector<PaymentModel> payments;
  auto ledger = ledgerBloc();
  // A loaded ledger supplies its whole payment list. Otherwise the payment from the last sync is
  // used, and with neither the list stays empty.
  if (const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr; loaded && loaded->data)
    payments = loaded->payments();
  else if (payment_)
    payments = {*payment_};
  std::optional<DateTime> end = endDate_;
  const int cycle = leaseIntOf(cycle_->text()).value_or(1);
  int months = 0;
  // In duration mode the end is worked out afresh: "6" gives the start date plus 6 months. In
  // end-date mode months stays 0 and the chosen end date is used.
  if (durationMode_) {
    months = leaseIntOf(duration_->text()).value_or(0);
    if (months > 0) end = addMonths(*startDate_, months);
  }
  const auto result = LeaseValidator::validateLeaseConfiguration(
      agreement_ ? agreement_->agreementId : std::nullopt, months, payments, end, *startDate_, cycle,
      contract_ ? std::optional<DateTime>(contract_->contractStartDate) : std::nullopt);
  // The field the validator names is opened; when it names none, the duration field is.
  if (!result.isValid) {
    allFieldsOpen_ = true;
    leaseSectionFlag_->raise();
    setEditMode(result.fieldName ? result.fieldName->toStdString() : std::string(kDurationKey), true);
    refresh();
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = UiString("leaseValidation"),
                            .message = result.message.value_or(translate(QStringLiteral("Invalid Configuration"))),
                            .confirmLabel = "ok",
                            .cancelLabel = "cancel",
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog); },
                            .icon = icons::warning()});
    QCoro::connect(showAppDialog(this, dialog), this, [](const std::optional<QVariant>&) {});
    return;
  }
  // Set before the event is added, so a ledger update that arrives during the save can neither
  // overwrite the form nor move the section.
  saving_ = true;
  autoSection_ = false;
  // createLease and updateLease read endDate_, so the end that was just validated has to be stored
  // there first.
  if (durationMode_ && months > 0) endDate_ = end;
  // A new contract is created when the unit has none or its last one has ended; otherwise the open
  // one is changed.
  if (!hasExistingLease_ || !leaseActive_) createLease();
  else updateLease();
  refresh();
}

void LeaseTab::createLease() {
  auto bloc = leaseBloc();
  if (!bloc) return;
  // The tenant is the first one the ledger lists for this unit. Without a loaded ledger or a match
  // the id stays empty in the event.
  std::optional<std::string> tenantId;
  auto ledger = ledgerBloc();
  if (const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr; loaded && loaded->data)
    for (const auto& t : loaded->tenants())
      if (t.propertyId == propertyId_) {
        tenantId = t.tenantId;
        break;
      }
  CreateLeaseEvent event;
  event.contract.tenantId = tenantId;
  event.contract.propertyId = propertyId_;
  event.contract.propertyType = propertyType_;
  event.contract.contractStartDate = *startDate_;
  event.contract.isDurationPreferred = durationMode_;
  event.contract.contractEndDate = endDate_;
  if (const auto cycle = leaseIntOf(cycle_->text())) event.agreement.paymentCycle = *cycle;
  event.agreement.rentPrice = leaseRentOf(rent_->text());
  event.payment.actualPayedDate = paymentDate_;
  if (pickedDocument_) event.contractDocument = pickedDocument_->toStdString();
  // Read before the event is added, so handling the event cannot change the answer.
  const bool first = !hasExistingLease_;
  bloc->add(std::move(event));
  if (first && deps_.showcase) QCoro::connect(deps_.showcase->markCreateLeaseShown(), this, [] {});
}

void LeaseTab::updateLease() {
  auto bloc = leaseBloc();
  if (!bloc || !contract_) return;
  UpdateLeaseEvent event;
  // Starts from the stored contract and overwrites only what the form edits, so its other values
  // are kept. The agreement below is treated the same way.
  event.contract = *contract_;
  event.contract.contractStartDate = *startDate_;
  event.contract.isDurationPreferred = durationMode_;
  event.contract.contractEndDate = endDate_;
  event.agreement = agreement_.value_or(AgreementModel{});
  // The field text may show fewer digits than the stored rent has, and parsing it back would then
  // change the amount. As long as the text equals what the stored rent is shown as, the stored
  // number is sent.
  const bool rentUntouched = event.agreement.rentPrice && rent_->text() == amountFieldText(*event.agreement.rentPrice);
  if (const auto rent = leaseRentOf(rent_->text()); rent && !rentUntouched) event.agreement.rentPrice = *rent;
  if (const auto cycle = leaseIntOf(cycle_->text())) event.agreement.paymentCycle = *cycle;
  event.payment = payment_ ? payment_->copyWith({.actualPayedDate = paymentDate_}) : PaymentModel{};
  // Clears the date explicitly, so the event carries none whatever copyWith makes of an empty
  // value.
  if (payment_ && !paymentDate_) event.payment.actualPayedDate.reset();
  if (pickedDocument_) event.newContractDocument = pickedDocument_->toStdString();
  // A pick and a removal do not go out together: pickContractDocument clears the removal, and
  // dropOrRemoveDocument drops the pick.
  event.removeDocument = removeDocument_;
  bloc->add(std::move(event));
}

void LeaseTab::onLeaseState(const LeaseState& state) {
  refreshButtons();
  if (const auto* ok = std::get_if<LeaseSuccess>(&state)) {
    const LeaseAction action = ok->action;
    // Successes of other actions leave the form, its edits and a running save alone.
    if (action != LeaseAction::createLease && action != LeaseAction::updateLease &&
        action != LeaseAction::terminateLease && action != LeaseAction::deleteContract)
      return;
    saving_ = false;
    autoSection_ = true;
    edited_.clear();  // saved: the form follows the stored lease again
    showLeaseActionMessage(this, action);
    QPointer<LeaseTab> self(this);
    auto finish = [self] {
      if (self) self->reloadLeaseData();
    };
    if (action != LeaseAction::createLease) {
      finish();
      return;
    }
    if (deps_.showcase) QCoro::connect(deps_.showcase->markCreateLeaseShown(), this, [] {});
    // Switches to tab 3 first and reloads afterwards. The tab change may take this tab away, so
    // finish tests self again.
    auto afterAd = [self, finish] {
      if (self && self->onTabChange_) self->onTabChange_(3);
      finish();
    };
    // The tab is the context object, so nothing runs if it is destroyed while the interstitial is
    // open.
    if (deps_.showInterstitial) QCoro::connect(deps_.showInterstitial(this), this, afterAd);
    else afterAd();
    return;
  }
  if (std::holds_alternative<LeasesLoaded>(state)) {
    if (!saving_) syncWithLedger();
    return;
  }
  if (const auto* error = std::get_if<LeaseError>(&state)) {
    // The edit marks are not cleared here, so the next sync still keeps what the user typed.
    showErrorMessage(QString::fromStdString(error->message));
    saving_ = false;
    autoSection_ = true;
    refresh();
  }
}

}  // namespace tenvora
