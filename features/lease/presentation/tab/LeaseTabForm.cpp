/*
 * Builds the lease form and keeps its fields in step with the ledger, with what the user types and
 * with the open or closed state of each field. syncWithLedger finds the unit's open contract,
 * agreement and payment, and applyLease puts them into the fields the user has not edited. User
 * changes come in through setStartDate and applyPeriod, which mark their field in edited_ so that
 * a later sync leaves it alone. The edit modes live in fieldEditModes_, and the methods that
 * change form state end in refresh() to show it. No sync takes place while saving_ is set.
 */
#include "features/lease/presentation/tab/LeaseTab.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/format/AmountFieldText.h"
#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/BoundedIntegerInputFormatter.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"
#include "features/lease/presentation/tab/LeasePeriodPicker.h"
#include "features/lease/presentation/tab/LeaseSummaryTexts.h"
#include "features/reports/presentation/ReportIcons.h"

namespace tenvora {

namespace {

// These four open and close together. The contract document is not among them, because it follows
// showMore_.
const char* const kMainFields[] = {kStartDateKey, kDurationKey, kCycleKey, kRentKey};

// Sets a controller's text only when it differs, so an unchanged field keeps its caret.
void setIfDifferent(TextController& controller, const QString& text) {
  if (controller.text() != text) controller.setText(text);
}

}  // namespace

QWidget* LeaseTab::buildForm(QWidget* parent) {
  auto* form = new QWidget(parent);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<LeaseTab> self(this);
  // Makes the callback for one field. It stores the bare key pointer, so a key must be a constant
  // that outlives the form. Closing a single field clears allFieldsOpen_, so the next
  // toggleAllFields opens them all again.
  auto onEditing = [self](const char* key) {
    return [self, key](bool on) {
      if (!self) return;
      self->fieldEditModes_[key] = on;
      if (!on) self->allFieldsOpen_ = false;
      // The refresh waits for the next event loop turn, so the field that reports the change has
      // finished its own handling first.
      QTimer::singleShot(0, self, [self] { if (self) self->refresh(); });
    };
  };

  // Start date: a picker that a paid lease keeps fixed.
  auto* startEditor = new QWidget();
  auto* startColumn = new QVBoxLayout(startEditor);
  startColumn->setContentsMargins(0, 0, 0, 0);
  startPicker_ = new CraftedDatePicker({.initialDate = startDate_,
                                        .onDateChanged = [self](const DateTime& d) { if (self) self->setStartDate(d); },
                                        .validator = [](const std::optional<DateTime>& d) { return validateLeaseStart(d); },
                                        .hint = UiString("selectStartDate"),
                                        .clock = deps_.view.clock},
                                       startEditor);
  startColumn->addWidget(startPicker_);
  startNote_ = newTextView(UiString("cannotChangeStartDateWithPayments"), textFont(TextRole::bodySmall), [] { return theme().hint; },
                            startEditor);
  QFont italic = startNote_->font();
  italic.setItalic(true);
  startNote_->setFont(italic);
  startNote_->setWordWrap(true);
  startColumn->addWidget(startNote_);

  // Duration: the period input over the hidden field's error.
  auto* durationEditor = new QWidget();
  auto* durationColumn = new QVBoxLayout(durationEditor);
  durationColumn->setContentsMargins(0, 0, 0, 0);
  // The picker needs a start date, so now() stands in while none is set. Its reports go to
  // applyPeriod.
  period_ = new LeasePeriodPicker({.startDate = startDate_.value_or(now()), .endDate = std::nullopt, .isDurationPreferred = durationMode_},
                                  [self](const LeasePeriodReport& r) { if (self) self->applyPeriod(r); }, deps_.view.clock,
                                  durationEditor);
  durationColumn->addWidget(period_);
  durationError_ = new TextView(QString(), textFont(TextRole::bodySmall), [] { return theme().error; }, durationEditor);
  durationColumn->addWidget(durationError_);

  // Creates a field, adds it to the column in call order and records it in fields_, where field()
  // finds it later. Looking up fieldEditModes_ with [] adds a closed entry for a key not seen
  // before.
  auto add = [&](const char* key, const char* title, const char* description, const UiIcon& icon, TitledEditor editor) {
    auto* f = new TitledValueField({.title = UiString(title),
                                    .description = UiString(description),
                                    .value = translate("notSet"),
                                    .icon = icon,
                                    .editor = std::move(editor),
                                    .isEditing = fieldEditModes_[key],
                                    .onEditingChanged = onEditing(key)},
                                   form);
    fields_[key] = f;
    column->addWidget(f);
  };
  add(kStartDateKey, "contractStartDate", "contractStartDateDescription", icons::timer(), startEditor);
  add(kDurationKey, "contractEndDate", "contractEndDateDescription", icons::timer(), durationEditor);
  // Cycle and rent hand over text-field options and not a finished widget. Both are bound to the
  // controllers that applyLease fills and the save reads.
  add(kCycleKey, "paymentCycle", "paymentCycleDescription", icons::payments(),
      CraftedTextField::Options{.controller = cycle_,
                                .hint = UiString("enterPaymentCycle"),
                                .suffixText = UiString("month"),
                                .keyboardType = Qt::ImhDigitsOnly,
                                .inputFormatter = formatterValidator<BoundedIntegerInputFormatter>(12),
                                .validator = [](const QString& t) { return validateLeaseCycle(t); }});
  add(kRentKey, "rentPrice", "rentPriceDescription", icons::payments(),
      CraftedTextField::Options{.controller = rent_,
                                .hint = UiString("enterRentPrice"),
                                .suffixText = deps_.view.currencyCode(),
                                .keyboardType = Qt::ImhFormattedNumbersOnly,
                                .inputFormatter = formatterValidator<AmountInputFormatter>(),
                                .validator = [](const QString& t) { return validateLeaseRent(t); }});
  add(kGovernmentContractKey, "governmentContract", "governmentContractDescription", reportIcons::file(),
      buildDocumentEditor());
  return form;
}

// Uses find and not [], so asking about an unknown key adds no entry; such a key counts as closed.
bool LeaseTab::editMode(const std::string& key) const {
  const auto it = fieldEditModes_.find(key);
  return it != fieldEditModes_.end() && it->second;
}

TitledValueField* LeaseTab::field(const std::string& key) const {
  const auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : it->second;
}

std::optional<QString> LeaseTab::fieldError(const std::string& key) const {
  const auto it = fieldErrors_.find(key);
  return it == fieldErrors_.end() ? std::nullopt : std::optional<QString>(it->second);
}

// Takes its values from the fields as they stand, so the summary follows unsaved input and not
// just the stored lease.
LeaseSummaryInputs LeaseTab::summaryInputs() const {
  LeaseSummaryInputs in;
  in.propertyId = QString::fromStdString(propertyId_);
  in.hasTenant = hasTenant_;
  in.startDate = startDate_;
  in.durationMonths = leaseIntOf(duration_->text());
  in.endDate = endDate_;
  in.paymentCycle = leaseIntOf(cycle_->text());
  QString rent = rent_->text();
  rent.remove(',');
  bool ok = false;
  const double value = rent.toDouble(&ok);
  if (ok) in.rentPrice = value;
  in.hasOpenLease = hasExistingLease_ && leaseActive_;
  if (contract_) in.documentPath = contract_->governmentContractUrl ? std::optional<QString>(QString::fromStdString(*contract_->governmentContractUrl)) : std::nullopt;
  in.pickedDocument = pickedDocument_;
  return in;
}

// "Still shown" is "still there": a tab kept alive behind another page of the tab view goes on syncing.
void LeaseTab::syncWithLedger() {
  // A sync during a save could replace the values just submitted. onLeaseState clears the flag
  // when the save succeeds or fails.
  if (saving_) return;
  auto ledger = ledgerBloc();
  const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr;
  // A ledger that has not loaded says nothing about the lease, so the form stays as it is and is
  // not reset as if the lease had ended.
  if (!loaded || !loaded->data) return;
  const TenantModel* tenant = nullptr;
  for (const auto& t : loaded->tenants())
    if (t.propertyId == propertyId_) {
      tenant = &t;
      break;
    }
  std::optional<ContractModel> contract;
  // The first contract of this unit without an end mark is taken; ended contracts are passed over,
  // so a unit with nothing but past leases counts as having none.
  for (const auto& c : loaded->contracts())
    if (c.propertyId == propertyId_ && !c.contractEndedOn) {
      contract = c;
      break;
    }
  std::optional<AgreementModel> agreement;
  std::optional<PaymentModel> payment;
  if (contract) {
    // The lookup goes from contract to agreement to payment and takes the first match at each
    // step. Without an agreement there is no payment either.
    for (const auto& a : loaded->agreements())
      if (a.contractId == contract->contractId) {
        agreement = a;
        break;
      }
    if (agreement)
      for (const auto& p : loaded->payments())
        if (p.agreementId == agreement->agreementId) {
          payment = p;
          break;
        }
  }
  contract_ = contract;
  agreement_ = agreement;
  payment_ = payment;
  hasTenant_ = tenant != nullptr;
  // Read before the new value is assigned, because the change from a lease to no lease is what
  // triggers resetForm. That reset also discards unsaved edits, while every other sync keeps them.
  const bool hadLease = hasExistingLease_;
  hasExistingLease_ = contract && contract->contractId && !contract->contractId->empty();
  leaseActive_ = contract && !contract->contractEndedOn;
  if (hadLease && !hasExistingLease_) {
    resetForm();
  } else {
    // A document the user picked or removed is typed input too.
    if (!edited_.isEdited(kGovernmentContractKey)) {
      pickedDocument_.reset();
      removeDocument_ = false;
    }
    applyLease(contract_, agreement_, payment_);
    if (edited_.takeNewerData()) showNewerDataKept(this);
  }
  // Without a lease the section opens so that one can be entered. With a lease it is closed on the
  // first load only, so later syncs do not close a section the user has opened. saveLease switches
  // this off until its result arrives.
  if (autoSection_) {
    if (!hasExistingLease_) leaseSectionFlag_->raise();
    else if (firstLoadPending_) leaseSectionFlag_->lower();
    fieldEditModes_[kSectionKey] = leaseSectionFlag_->value();
  }
  firstLoadPending_ = false;
  refresh();
}

void LeaseTab::applyLease(const std::optional<ContractModel>& contract, const std::optional<AgreementModel>& agreement,
                          const std::optional<PaymentModel>& payment) {
  // Fields the user has changed keep their input; the others take the loaded lease.
  const DateTime start = contract ? contract->contractStartDate : now();
  // Without a contract the form proposes now() as the start.
  if (!startDate_ || !(*startDate_ == start)) edited_.fill(kStartDateKey, startDate_, std::optional<DateTime>(start));
  const bool mode = contract && contract->isDurationPreferred;
  // Mode, month count and end date share one key, so an edit to one of them protects all three
  // from the loaded lease.
  edited_.fill(kDurationKey, durationMode_, mode);
  // The month count is filled only for a lease kept by duration that has an end date; otherwise
  // the text is cleared and the end date speaks for itself.
  edited_.fill(kDurationKey, *duration_,
               mode && contract->contractEndDate
                   ? QString::number(monthsBetween(contract->contractStartDate, *contract->contractEndDate))
                   : QString());
  edited_.fill(kDurationKey, endDate_, contract ? contract->contractEndDate : std::nullopt);
  edited_.fill(kCycleKey, *cycle_, agreement && agreement->paymentCycle ? QString::number(*agreement->paymentCycle) : QString());
  // Shown as money is typed; saving it unchanged keeps the stored number (updateLease).
  edited_.fill(kRentKey, *rent_, agreement && agreement->rentPrice ? amountFieldText(*agreement->rentPrice) : QString());
  // The payment date has no key in edited_, so it follows the loaded payment on each sync.
  paymentDate_ = payment ? payment->actualPayedDate : std::nullopt;
}

void LeaseTab::resetForm() {
  startDate_ = now();
  duration_->clear();
  cycle_->clear();
  rent_->clear();
  endDate_.reset();
  durationMode_ = true;
  pickedDocument_.reset();
  removeDocument_ = false;
  edited_.clear();  // the lease the edits were for has ended
}

// Asks both blocs for fresh data. A LeasesLoaded state that follows leads back to syncWithLedger
// through onLeaseState.
void LeaseTab::reloadLeaseData() {
  if (auto ledger = ledgerBloc()) ledger->add(FetchLedgerEvent{propertyId_});
  if (auto bloc = leaseBloc()) bloc->add(GetLeasesEvent{.sync = false});
}

void LeaseTab::setStartDate(const DateTime& date) {
  // Compared before the assignment, so a picker that reports the date already held does not mark
  // the field as edited.
  if (!startDate_ || !(*startDate_ == date)) edited_.markEdited(kStartDateKey);
  startDate_ = date;
  // An end date chosen by hand cannot lie before the start. With an end of 1 May, moving the start
  // to 1 June clears the end and the month count.
  if (!durationMode_ && endDate_ && wallBefore(*endDate_, date)) {
    endDate_.reset();
    duration_->clear();
  }
  if (durationMode_) {
    // In duration mode the month count is kept and the end date moves: with "12" typed, the end
    // becomes the new start plus 12 months. An empty, zero or unreadable count leaves endDate_
    // unchanged.
    if (const auto months = leaseIntOf(duration_->text()); months && *months > 0) endDate_ = addMonths(date, *months);
  }
  refresh();
}

void LeaseTab::applyPeriod(const LeasePeriodReport& report) {
  // The picker also reports what it was given (once it shows): only a change is the user's.
  const QString months = report.months ? QString::number(*report.months) : QString();
  // This must come before the assignments below. If the form holds "12" and the picker reports 12
  // months with the same mode and end date, nothing is marked; a report of 13 marks the field.
  if (report.durationMode != durationMode_ || !(report.endDate == endDate_) || months != duration_->text())
    edited_.markEdited(kDurationKey);
  durationMode_ = report.durationMode;
  endDate_ = report.endDate;
  if (report.months) setIfDifferent(*duration_, QString::number(*report.months));
  else duration_->clear();
  // The old message was about the previous period, so it goes at once; the other fields keep
  // theirs until the next validateForm.
  fieldErrors_.erase(kDurationKey);
  refresh();
}

// Changes only the stored mode; the caller has to call refresh() for it to show.
void LeaseTab::setEditMode(const std::string& key, bool on) {
  fieldEditModes_[key] = on;
}

// Opens a field on the next event loop turn. The lambda copies the key, since the caller's string
// may be gone by then, and the timer does not fire once the tab is destroyed.
void LeaseTab::openLater(const std::string& key) {
  QPointer<LeaseTab> self(this);
  QTimer::singleShot(0, this, [self, key] {
    if (!self) return;
    self->setEditMode(key, true);
    self->refresh();
  });
}

// Opening includes the document field only when showMore_ is already set. Closing also clears
// showMore_, so the next opening starts with the four main fields.
void LeaseTab::toggleAllFields() {
  allFieldsOpen_ = !allFieldsOpen_;
  if (allFieldsOpen_) {
    leaseSectionFlag_->raise();
    for (const char* key : kMainFields) setEditMode(key, true);
    if (showMore_) setEditMode(kGovernmentContractKey, true);
  } else {
    leaseSectionFlag_->lower();
    for (const char* key : kMainFields) setEditMode(key, false);
    setEditMode(kGovernmentContractKey, false);
    showMore_ = false;
  }
  // The section's mode is copied from the flag after it was raised or lowered, so the two agree
  // when refresh() runs.
  setEditMode(kSectionKey, leaseSectionFlag_->value());
  refresh();
}

void LeaseTab::toggleMoreFields() {
  showMore_ = !showMore_;
  if (showMore_) {
    // Asking for more fields while not all are open opens the main ones too. Hiding them again
    // closes the document field alone and leaves the main fields open.
    if (!allFieldsOpen_) {
      allFieldsOpen_ = true;
      leaseSectionFlag_->raise();
      for (const char* key : kMainFields) setEditMode(key, true);
    }
    setEditMode(kGovernmentContractKey, true);
  } else {
    setEditMode(kGovernmentContractKey, false);
  }
  setEditMode(kSectionKey, leaseSectionFlag_->value());
  refresh();
}

}  // namespace tenvora
