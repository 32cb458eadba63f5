/*
 * Runs what follows once a contract's duration is completed: a sheet of options and the flows
 * behind them. showCompletionOptions collects the contract's payments, shows the sheet and acts on
 * the choice only after it has closed. Extending sends an update event, while renewing or starting
 * a new lease first ends the old contract and lets LeaseAnswer start the next step when the lease
 * bloc reports success. The flows are coroutines that suspend on dialogs, so the longer ones hold
 * their screen in a QPointer and stop when it is gone. Without a lease bloc, the functions that
 * send events do nothing.
 */
#include "features/payments/presentation/ContractCompletion.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Contrast.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/ExtendContractDialog.h"
#include "features/lease/presentation/ending/LeaseEnding.h"
#include "features/payments/presentation/PaymentIcons.h"
#include "features/payments/domain/ContractCompletion.h"

namespace tenvora {

namespace {

// Asks one yes-or-no question and returns true only for the confirm button; a dismissed dialog has
// no result and counts as no.
QCoro::Task<bool> confirmStep(QWidget* context, const char* title, const char* message, const char* confirmKey) {
  // Declared apart from its assignment because onConfirm refers to it by reference. The reference
  // holds because this coroutine's frame stays alive while the dialog is awaited.
  QPointer<AppDialog> dialog;
  dialog = new AppDialog({.title = UiString(title),
                          .message = message,
                          .confirmLabel = confirmKey,
                          .cancelLabel = "cancel",
                          .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(true)); },
                          .icon = icons::warning()});
  const auto result = co_await showAppDialog(context, dialog);
  co_return result && result->toBool();
}

// Runs `next` once the lease holder answers the given action: with true on success, false on an error (whose
// message it shows over `context`). Gone with its context.
class LeaseAnswer : public QObject {
 public:
  // Created with new and not stored by the callers here: it is a child of the context and deletes
  // itself after the answer. It must be created before the event it waits for is added, or a
  // prompt answer could be missed.
  LeaseAnswer(QWidget* context, const std::shared_ptr<LeaseBloc>& bloc, LeaseAction action, std::function<void(bool)> next)
      : QObject(context), next_(std::move(next)) {
    // The bloc can outlive this object, so the listener goes through a guarded pointer instead of
    // a bare this.
    QPointer<LeaseAnswer> self(this);
    subscription_ = bloc->listen([self, action](const LeaseState& state) {
      if (!self) return;
      // States of other actions, and states that are neither success nor error, pass by; the
      // listener waits on until the awaited action is answered.
      if (const auto* ok = std::get_if<LeaseSuccess>(&state); ok && ok->action == action) {
        self->finish(true);
      } else if (const auto* error = std::get_if<LeaseError>(&state); error && error->action == action) {
        if (auto* w = qobject_cast<QWidget*>(self->parent())) showToast(w, QString::fromStdString(error->message), {.isError = true});
        self->finish(false);
      }
    });
  }

 private:
  void finish(bool ok) {
    // Unsubscribes first, so states caused by next cannot come back in here. The callback is moved
    // out so that it runs at most once, and deletion is deferred because this code runs inside the
    // object's own listener.
    subscription_.reset();
    auto next = std::move(next_);
    deleteLater();
    if (next) next(ok);
  }
  std::function<void(bool)> next_;
  Subscription subscription_;
};

// The index is the button's place in ContractCompletionOptions: 0 finish, 1 extend, 2 renew, 3 new
// lease. The completion header and dialog use 0 as well.
QColor tint(int which) {
  switch (which) {
    case 0: return QColor(0x2E7D32);  // green
    case 1: return QColor(0x1565C0);  // blue
    case 2: return QColor(0xEF6C00);  // orange
    default: return QColor(0x3949AB);  // indigo
  }
}

// The fill of an unselected option tile.
QColor subtleFillColor() { return theme().dark ? QColor(20, 20, 23) : QColor(232, 233, 235); }

// One full-width choice of the renewal sheet: icon, caption over its date, and a radio mark.
class RenewalTile : public QWidget {
 public:
  RenewalTile(const UiIcon& icon, QString caption, QString date, bool selected, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), selected_(selected), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(new IconView(icon, 20, [] { return theme().primary; }, this));
    auto* texts = new QVBoxLayout();
    texts->addWidget(new TextView(caption, textFont(TextRole::bodyMedium, 600), [] { return theme().onSurface; }, this));
    texts->addWidget(new TextView(date, textFont(TextRole::bodySmall), [] { return theme().hint; }, this));
    row->addLayout(texts, 1);
    // Keeps the texts clear of the radio mark, which is painted and not part of the layout. Its
    // centre lies 22 from the right edge with a radius of 8, so it reaches 30 inwards; the margin
    // of 12 plus this 24 reserves 36.
    row->addSpacing(24);
  }
  bool selected() const { return selected_; }
  void tap() { if (onTap_) onTap_(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = theme().primary;
    const qreal border = selected_ ? 1.5 : 1.0;
    // Qt centres the stroke on the outline, so the frame moves in by half its width, 0.75 for a
    // selected tile, to keep the outer half from being clipped.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(selected_ ? accent : theme().outlineVariant, border));
    p.setBrush(selected_ ? withOpacity(accent, 0.08) : subtleFillColor());
    p.drawRoundedRect(r, 12, 12);
    const QPointF centre(width() - 22, height() / 2.0);
    p.setPen(QPen(selected_ ? accent : theme().outline, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 8, 8);
    if (selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      p.drawEllipse(centre, 4, 4);
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override { tap(); }

 private:
  bool selected_;
  std::function<void()> onTap_;
};

}  // namespace

// choice_ is computed from contract_ and clock_, so both have to be declared before it in the
// class. The starting choice is also written to out at once, so confirming an untouched sheet
// still yields a date. The clock must not be null.
RenewalStartSheet::RenewalStartSheet(ContractModel contract, std::shared_ptr<Clock> clock,
                                     std::shared_ptr<RenewalStartChoice> out)
    : contract_(std::move(contract)), clock_(std::move(clock)), choice_(initialRenewalChoice(contract_, clock_->now())),
      out_(std::move(out)) {
  *out_ = choice_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  rebuild();
}

// The route's result says only that the user confirmed; the date itself travels through out_.
void RenewalStartSheet::confirm() { closeTopRoute(this, QVariant(true)); }

// Publishes the current choice, then rebuilds in the next turn of the event loop, so a tile or
// picker that is still inside its own callback is not replaced under it. The timer and the guarded
// pointer both cover a sheet that closes in the meantime.
void RenewalStartSheet::later() {
  *out_ = choice_;
  QPointer<RenewalStartSheet> self(this);
  QTimer::singleShot(0, this, [self] { if (self) self->rebuild(); });
}

void RenewalStartSheet::rebuild() {
  // Hidden at once because deleteLater leaves the old body in place until the event loop runs;
  // otherwise old and new would show together for a moment.
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  QPointer<RenewalStartSheet> self(this);

  auto* info = new SurfaceBox(body_);
  info->setFill([] { return withOpacity(theme().primary, 0.08); });
  info->setRadii(CornerRadii::all(12));
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(12, 10, 12, 10);
  infoRow->addWidget(new IconView(icons::info(), 18, [] { return theme().primary; }, info), 0, Qt::AlignTop);
  auto* infoText = newTextView(UiString("renewalStartDateInfo"), textFont(TextRole::bodySmall), [] { return theme().onSurface; }, info);
  infoText->setWordWrap(true);
  infoRow->addWidget(infoText, 1);
  column->addWidget(info);

  // Goes to the picker as its first date, so that a renewal does not start before the old contract
  // ends. A contract without an end date uses the current time.
  const DateTime oldEnd = contract_.contractEndDate.value_or(clock_->now());
  auto* pickerBox = new QWidget();
  auto* pickerColumn = new QVBoxLayout(pickerBox);
  auto* note = newTextView(UiString("actualPaidDateDescription"), textFont(TextRole::bodySmall), [] { return theme().hint; }, pickerBox);
  note->setWordWrap(true);
  pickerColumn->addWidget(note);
  // A rebuild creates a new picker, so the date chosen so far has to be passed back in or it would
  // be lost from view.
  picker_ = new CraftedDatePicker({.initialDate = choice_.selected,
                                   .onDateChanged = [self](const DateTime& d) { if (self) self->pick(d); },
                                   .hint = UiString("selectStartDate"),
                                   .firstDate = oldEnd,
                                   .clock = clock_},
                                  pickerBox);
  pickerColumn->addWidget(picker_);
  column->addWidget(new AppExpansionTile(
      {.title = newTextView(UiString("contractStartDate"), textFont(TextRole::bodyMedium, 700), [] { return theme().onSurface; }),
       .children = {pickerBox}}));
  column->addWidget(new RenewalTile(paymentIcons::calendar(), translate("startDayAfterEndDate"), formatAppDate(choice_.dayAfter),
                                    choice_.dayAfterSelected, [self] { if (self) self->chooseDayAfterTile(); }, body_));
  column->addWidget(new RenewalTile(icons::timer(), translate("today"), formatAppDate(clock_->now()), choice_.todaySelected,
                                    [self] { if (self) self->chooseTodayTile(); }, body_));
  column->addWidget(new CraftedButton({.label = UiString("confirm"),
                                       .onPressed = [self] { if (self) self->confirm(); },
                                       .backgroundColor = [] { return theme().primary; },
                                       .labelColor = [] { return theme().onPrimary; },
                                       .height = 44,
                                       .fullWidth = true},
                                      body_));
  layout()->addWidget(body_);
}


ContractCompletionOptions::ContractCompletionOptions(Options options, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), clock_(clock ? std::move(clock) : systemClock()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  if (o_.showHeader) {
    auto* header = new QHBoxLayout();
    header->addWidget(new IconView(icons::check(), 20, [] { return tint(0); }, this));
    auto* title = newTextView(UiString("contractDurationCompleted"), textFont(TextRole::titleSmall, 700),
                               [] { return theme().onSurface; }, this);
    title->setWordWrap(true);  // a whole sentence: it must not widen a narrow page
    header->addWidget(title, 1);
    column->addLayout(header);
  }
  auto* sentence = new TextView(completionSentence(o_.durationMonths), textFont(TextRole::bodyMedium), [] { return theme().onSurface; }, this);
  QFont f = sentence->font();
  f.setPointSizeF(14 * 0.75);
  sentence->setWordWrap(true);
  column->addWidget(sentence);
  QPointer<ContractCompletionOptions> self(this);
  // Makes one tinted button. The tint is captured by value because the colour callbacks run long
  // after this lambda has returned; border and label are worked out against the card surface each
  // time they are evaluated.
  auto button = [this](const char* key, int which, std::function<void()> onPressed) {
    const QColor c = tint(which);
    return new CraftedButton({.label = UiString(key),
                              .onPressed = std::move(onPressed),
                              .backgroundColor = [c] { return withOpacity(c, kTintedFillOpacity); },
                              .borderColor = [c] { return tintedColors(c, cardSurfaceColor()).border; },
                              .labelColor = [c] { return tintedColors(c, cardSurfaceColor()).content; },
                              .height = 40,
                              .fullWidth = true},
                             this);
  };
  finish_ = button("finish", 0, [self] { if (self && self->o_.onFinish) self->o_.onFinish(); });
  // Extending needs a length or a date first, so this button opens its own sheet; the other three
  // go straight to their callbacks.
  extend_ = button("extend", 1, [self] { if (self) QCoro::connect(self->openExtension(), self.data(), [] {}); });
  renew_ = button("renew", 2, [self] { if (self && self->o_.onRenew) self->o_.onRenew(); });
  newLease_ = button("newLease", 3, [self] { if (self && self->o_.onTerminateAndCreateNew) self->o_.onTerminateAndCreateNew(); });
  // Two rows of two: they wrap instead of squeezing on narrow sheets.
  auto* grid = new QGridLayout();
  grid->setSpacing(8);
  grid->addWidget(finish_, 0, 0);
  grid->addWidget(extend_, 0, 1);
  grid->addWidget(renew_, 1, 0);
  grid->addWidget(newLease_, 1, 1);
  column->addLayout(grid);
}

QCoro::Task<> ContractCompletionOptions::openExtension() {
  QPointer<ContractCompletionOptions> self(this);
  // The dialog's callbacks write into these locals by reference, which works because the coroutine
  // frame outlives the awaited sheet. Either callback also closes the dialog, so normally just one
  // of the two is set.
  std::optional<int> months;
  std::optional<DateTime> date;
  QPointer<ExtendContractDialog> dialog;
  dialog = new ExtendContractDialog({.extendByDuration = o_.durationPreferred,
                                     .currentMonths = o_.durationMonths,
                                     .startDate = o_.startDate,
                                     .endDate = o_.endDate,
                                     .onExtendByMonths = [&months, &dialog](int m) {
                                       months = m;
                                       if (dialog) closeTopRoute(dialog, QVariant(true));
                                     },
                                     .onExtendToDate = [&date, &dialog](const DateTime& d) {
                                       date = d;
                                       if (dialog) closeTopRoute(dialog, QVariant(true));
                                     }},
                                    clock_);
  SheetOptions sheet;
  sheet.titleKey = "extendContract";
  const auto chosen = co_await showAppBottomSheet(dialog, self, sheet);
  // The widget may have been destroyed while the sheet was open, so self is tested before o_ is
  // touched. A dismissed sheet extends nothing.
  if (!self || !chosen) co_return;
  // Reported only after the extension sheet has closed, since the receiver may close the options
  // sheet beneath it, as showCompletionOptions does, and the top route must then be that one.
  if (months && o_.onExtendByMonths) o_.onExtendByMonths(*months);
  if (date && o_.onExtendToDate) o_.onExtendToDate(*date);
}

// Purely informative: the result is not read, so confirming and cancelling lead to the same end.
QCoro::Task<> showContractCompletedDialog(QWidget* context) {
  QPointer<AppDialog> dialog;
  dialog = new AppDialog({.title = UiString("contractCompleted"),
                          .message = "contractDurationCompleted",
                          .confirmLabel = "ok",
                          .cancelLabel = "cancel",
                          .accentColor = tint(0),
                          .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog); },
                          .icon = icons::check()});
  co_await showAppDialog(context, dialog);
}

void setContractEndDate(const AgreementModel& agreement, const ContractModel& contract, const DateTime& date,
                        const LeaseViewServices& services) {
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  // An update needs a stored contract to apply to, so without a lease bloc or a contract id the
  // call returns silently and nothing is sent.
  if (!bloc || !contract.contractId || contract.contractId->empty()) return;
  bloc->add(UpdateLeaseEvent{reDatedContract(contract, date), agreement, PaymentModel{}, std::nullopt, false});
}

// The counterpart of setContractEndDate for a length in months: extendedContract works out the new
// contract, and the same conditions decide whether anything is sent.
void extendContractByMonths(const AgreementModel& agreement, const ContractModel& contract, int months,
                            const LeaseViewServices& services) {
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  if (!bloc || !contract.contractId || contract.contractId->empty()) return;
  bloc->add(UpdateLeaseEvent{extendedContract(contract, months), agreement, PaymentModel{}, std::nullopt, false});
}

QCoro::Task<std::optional<DateTime>> chooseRenewalStartDate(QWidget* context, ContractModel contract,
                                                             LeaseViewServices services) {
  QPointer<QWidget> screen(context);
  if (!screen) co_return std::nullopt;
  // Shared with the sheet because the sheet may already be destroyed when the wait ends; the
  // choice is then read from here, not from the body.
  auto choice = std::make_shared<RenewalStartChoice>();
  auto* body = new RenewalStartSheet(contract, services.clock, choice);
  SheetOptions sheet;
  sheet.titleKey = "selectRenewalStartDate";
  sheet.useRootNavigator = true;
  const auto confirmed = co_await showAppBottomSheet(body, screen, sheet);
  // An empty result covers both a dismissed sheet and a vanished screen, so callers treat the two
  // alike.
  if (!screen || !confirmed) co_return std::nullopt;
  co_return choice->selected;
}

void renewContract(QWidget* context, const ContractModel& contract, const AgreementModel& agreement,
                   const DateTime& start, const LeaseViewServices& services) {
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  if (!bloc || !contract.contractId || contract.contractId->empty() || !context) return;
  const ContractModel successor = renewedContract(contract, start);
  const AgreementModel terms = renewedAgreement(agreement);
  // The successor only once the old contract's end is written: no half-renewed pair.
  new LeaseAnswer(context, bloc, LeaseAction::terminateLease, [bloc, successor, terms](bool ended) {
    if (ended) bloc->add(CreateLeaseEvent{successor, terms, PaymentModel{}, std::nullopt});
  });
  // Sent last, after the listener is in place. If ending fails, LeaseAnswer shows the error, no
  // successor is created and the old contract stays as it was.
  bloc->add(TerminateLeaseEvent{contract, agreement, PaymentModel{}});
}

// Asks for confirmation, lets computeOverstayTermination settle any overstay, and only then asks
// for the start date. The arguments are taken by value because the coroutine suspends and the
// caller's objects may be gone when it resumes.
QCoro::Task<> confirmRenewContract(AgreementModel agreement, std::vector<PaymentModel> payments, QWidget* context,
                                   ContractModel contract, LeaseViewServices services) {
  QPointer<QWidget> screen(context);
  const bool confirmed = co_await confirmStep(screen, "renewContract", "renewContractConfirmation", "renew");
  if (!confirmed || !screen) co_return;
  // Runs at a time computeOverstayTermination decides, so it holds its own copies and tests the
  // screen again.
  auto then = [screen, contract, agreement, services] {
    if (!screen) return;
    // Captures nothing and takes everything as parameters. A coroutine copies its parameters into
    // its frame, whereas captures would stay in this local lambda object, which is gone after the
    // first suspension.
    auto flow = [](QPointer<QWidget> screen, ContractModel contract, AgreementModel agreement,
                   LeaseViewServices services) -> QCoro::Task<> {
      const auto start = co_await chooseRenewalStartDate(screen, contract, services);
      if (!screen || !start) co_return;
      renewContract(screen, contract, agreement, *start, services);
    };
    // Starts the coroutine from a plain callback that cannot await it; nothing has to happen when
    // it finishes.
    QCoro::connect(flow(screen, contract, agreement, services), screen.data(), [] {});
  };
  // contract, agreement and services were copied into the lambda above, so they can be moved from
  // here. Building that lambda after these moves would capture emptied values.
  co_await computeOverstayTermination(std::move(agreement), std::move(payments), screen, std::move(contract),
                                      std::move(services), std::move(then));
}

// Like confirmRenewContract, but the old contract is ended through endContractNow, and what comes
// next is left to the caller. `then` runs only after a successful answer, so a declined question
// or a failed write leaves it uncalled.
QCoro::Task<> confirmTerminateAndCreateNew(AgreementModel agreement, std::vector<PaymentModel> payments,
                                           QWidget* context, ContractModel contract, LeaseViewServices services,
                                           std::function<void()> then) {
  QPointer<QWidget> screen(context);
  const bool confirmed = co_await confirmStep(screen, "createNewLease", "terminateAndCreateNewConfirmation", "create");
  if (!confirmed || !screen) co_return;
  auto end = [screen, contract, agreement, services, then] {
    auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
    if (!screen || !bloc) return;
    // Waits for updateLease, not terminateLease as in renewContract, and is again registered
    // before the write starts.
    new LeaseAnswer(screen, bloc, LeaseAction::updateLease, [then](bool ended) {
      if (ended && then) then();
    });
    endContractNow(contract, agreement, services);
  };
  co_await computeOverstayTermination(std::move(agreement), std::move(payments), screen, std::move(contract),
                                      std::move(services), std::move(end));
}

void openNewLeaseForm(const ContractModel& contract, const LeaseViewServices& services) {
  Navigator* navigator = appNavigator();
  if (!navigator) return;
  const NewLeaseArguments a = newLeaseArguments(contract, services.clock->now());
  // Optional values are added only when set, so the receiving page sees a missing key instead of
  // an empty value.
  ExtraMap extra{{"contract", a.contract}, {"agreement", a.agreement}, {"payment", a.payment}, {"initialTab", a.initialTab}};
  if (a.propertyId) extra["propertyId"] = *a.propertyId;
  if (a.propertyType) extra["propertyType"] = *a.propertyType;
  navigator->push("/tabview", extra);
}

QCoro::Task<> showCompletionOptions(QWidget* context, ContractModel contract, AgreementModel agreement,
                                    LeaseViewServices services, std::function<void()> onClosed) {
  QPointer<QWidget> screen(context);
  if (!screen) co_return;
  // Payments are linked to the contract through its agreements, so they are gathered agreement by
  // agreement. If no ledger is loaded, the list stays empty and the sheet opens all the same.
  std::vector<PaymentModel> payments;
  if (auto ledger = services.ledgerBloc ? services.ledgerBloc() : nullptr)
    if (const auto* loaded = std::get_if<LedgerLoaded>(&ledger->state()); loaded && loaded->data)
      for (const auto& a : loaded->agreements())
        if (a.contractId == contract.contractId)
          for (const auto& p : loaded->payments())
            if (p.agreementId == a.agreementId) payments.push_back(p);

  // The choice is kept in locals that the sheet's callbacks set by reference; they stay valid
  // because this frame lives until the sheet has closed. The route's result only tells a choice
  // from a dismissal.
  enum Pick { none, finish, months, date, newLease, renew };
  Pick pick = none;
  int pickedMonths = 0;
  DateTime pickedDate;
  QPointer<ContractCompletionOptions> body;
  auto choose = [&pick, &body](Pick p) {
    // Recorded before closing, since closing the route is what lets the awaiting coroutine go on
    // and read it.
    pick = p;
    if (body) closeTopRoute(body, QVariant(int(p)));
  };
  body = new ContractCompletionOptions(
      {.durationPreferred = contract.isDurationPreferred,
       .durationMonths = contractDurationMonths(contract),
       .startDate = contract.contractStartDate,
       .endDate = contract.contractEndDate.value_or(contract.contractStartDate),
       .onFinish = [&choose] { choose(finish); },
       .onExtendByMonths = [&choose, &pickedMonths](int m) { pickedMonths = m; choose(months); },
       .onExtendToDate = [&choose, &pickedDate](const DateTime& d) { pickedDate = d; choose(date); },
       .onTerminateAndCreateNew = [&choose] { choose(newLease); },
       .onRenew = [&choose] { choose(renew); },
       .showHeader = false},
      services.clock);
  SheetOptions sheet;
  sheet.titleKey = "contractCompleted";
  const auto closed = co_await showAppBottomSheet(body, screen, sheet);
  if (!screen) co_return;
  // onClosed is called only when the sheet is dismissed without a choice. After a choice, or when
  // the screen is gone, it is not called.
  if (!closed || pick == none) {
    if (onClosed) onClosed();
    co_return;
  }
  // Acting here, after the sheet has gone, lets the follow-up dialogs open over the screen instead
  // of over a closing sheet.
  switch (pick) {
    case finish: co_await confirmLeaseTermination(agreement, payments, screen, contract, services); break;
    case months: extendContractByMonths(agreement, contract, pickedMonths, services); break;
    case date: setContractEndDate(agreement, contract, pickedDate, services); break;
    case newLease: {
      // Holds copies of contract and services, because it runs only once the old contract's end
      // has been written, which may be after this coroutine has finished.
      auto open = [contract, services] { openNewLeaseForm(contract, services); };
      co_await confirmTerminateAndCreateNew(agreement, payments, screen, contract, services, open);
      break;
    }
    case renew: co_await confirmRenewContract(agreement, payments, screen, contract, services); break;
    case none: break;
  }
}

}  // namespace tenvora
