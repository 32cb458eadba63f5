/*
 * Draws a contract's summary card with delete and export buttons, and a ledger variant that puts
 * payment statistics under the same card. The status is worked out once in the constructor and
 * decides whether a chip appears. Deleting goes from the button through a confirmation dialog to
 * the caller's handler, while the button's spinner follows the lease bloc's state instead of the
 * press itself. Callbacks that may run late hold the card by weak pointer and test it before use.
 */
#include "features/payments/presentation/ledger/ContractCard.h"

#include <QCoroCore>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/icons/LeaseIcons.h"
#include "features/payments/presentation/ledger/LedgerContractStats.h"

namespace tenvora {
namespace {

// The none status gives an invalid colour, and statusIcon gives an empty icon for it. The card
// makes no chip for none, so neither is painted there.
QColor statusColor(ContractStatus s) {
  switch (s) {
    case ContractStatus::actionRequired: return material::orange700();
    case ContractStatus::finished: return material::green800();
    case ContractStatus::terminated: return material::red600();
    case ContractStatus::none: break;
  }
  return {};
}

UiIcon statusIcon(ContractStatus s) {
  switch (s) {
    case ContractStatus::actionRequired: return icons::warning();
    case ContractStatus::finished: return icons::check();
    case ContractStatus::terminated: return icons::block();
    case ContractStatus::none: break;
  }
  return {};
}

// The rounded, tinted box around the status icon.
class StatusChip : public QWidget {
 public:
  StatusChip(ContractStatus status, QWidget* parent) : QWidget(parent), status_(status) { setFixedSize(26, 22); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = statusColor(status_);
    p.setPen(QPen(withOpacity(c, 0.3), 1));
    p.setBrush(withOpacity(c, 0.15));
    // The half-pixel inset puts the 1 pixel border on pixel centres, which keeps it sharp and
    // inside the widget. The icon below is centred by its numbers: 6 + 14 + 6 fills the width of
    // 26, and 4 + 14 + 4 the height of 22.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    paintIcon(p, QRectF(6, 4, 14, 14), statusIcon(status_), c);
  }

 private:
  ContractStatus status_;
};

// True only when the running action is a delete and its item is this contract. Without the id
// test, every card listening to the same bloc would spin when one contract is deleted; a loading
// state without an id matches no card.
bool deletingThis(const LeaseState& state, const std::string& contractId) {
  const auto* loading = std::get_if<LeaseLoading>(&state);
  return loading && loading->action == LeaseAction::deleteContract && loading->itemId && *loading->itemId == contractId;
}

}  // namespace

ContractCard::ContractCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  status_ = contractStatusOf(o_.open, o_.paidCycles, o_.durationMonths, o_.contractEndedOn);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  head->addWidget(new IconView(icons::sheetTitle(), 18, [] { return theme().primary; }, this));
  auto* word = new TextView(QString(), textFont(TextRole::titleSmall, 600), [] { return theme().onSurface; }, this);
  word->setTextKey("contract");
  head->addWidget(word);
  head->addWidget(new TextView(QStringLiteral("#") + QString::number(o_.number), textFont(TextRole::titleSmall, 700),
                               [] { return theme().primary; }, this));
  if (status_ != ContractStatus::none) head->addWidget(new StatusChip(status_, this));
  head->addStretch(1);
  left->addLayout(head);
  auto* periodRow = new QHBoxLayout;
  periodRow->setSpacing(6);
  periodRow->addWidget(new IconView({"calendar"}, 14, [] { return material::grey(); }, this), 0, Qt::AlignTop);
  period_ = new TextView(contractPeriodText(o_.startDate, o_.endDate), textFont(TextRole::bodySmall),
                         [] { return theme().onSurfaceVariant; }, this);
  period_->setWordWrap(true);
  // Wrapping is capped at two lines of the label's own font: with a line spacing of 16 the label
  // grows to 32 at most, so a long period can't stretch the card further.
  period_->setMaximumHeight(QFontMetrics(period_->font()).lineSpacing() * 2);
  periodRow->addWidget(period_, 1);
  left->addLayout(periodRow);
  row->addLayout(left, 1);

  QPointer<ContractCard> self(this);
  delete_ = new CraftedButton({.label = UiString("delete"),
                               .onPressed = [self] { if (self) self->pressDelete(); },
                               .icon = icons::deleteItem(),
                               .backgroundColor = [] { return withOpacity(theme().error, 0.1); },
                               .labelColor = [] { return theme().error; },
                               .foregroundColor = [] { return theme().error; },
                               .spinnerColor = [] { return theme().error; },
                               .tooltip = UiString("deleteContract")},
                              this);
  row->addWidget(delete_, 0, Qt::AlignVCenter);
  // The handler is looked up at the press, so without onExport the button still shows and a press
  // does nothing.
  export_ = new CraftedButton({.label = QString(),
                               .onPressed = [self] { if (self && self->o_.onExport) self->o_.onExport(); },
                               .icon = leaseIcons::pdfFile(),
                               .iconColor = [] { return theme().primary; },
                               .transparent = true,
                               .tooltip = UiString("exportReport")},
                              this);
  row->addWidget(export_, 0, Qt::AlignVCenter);
  // Has to come after delete_ is created, since followLease sets its loading flag right away.
  followLease();
  // The background colour is read while painting, so a repaint is enough for the card's own
  // surface to follow a theme change.
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

// The current state is applied first, so a card built while its contract is already being deleted
// shows the spinner at once; the listener then handles later states. Without a bloc the spinner is
// never switched on here.
void ContractCard::followLease() {
  if (!o_.leaseBloc) return;
  delete_->setLoading(deletingThis(o_.leaseBloc->state(), o_.contractId));
  QPointer<ContractCard> self(this);
  leaseSubscription_ = o_.leaseBloc->listen([self](const LeaseState& state) {
    if (self) self->delete_->setLoading(deletingThis(state, self->o_.contractId));
  });
}

QString ContractCard::periodText() const { return period_->text(); }

// Asks before deleting, and does nothing while the button is inactive. The handler runs only if
// the dialog closes with true, which the confirm button sends; cancelling or dismissing leaves the
// contract alone.
void ContractCard::pressDelete() {
  if (!delete_->isActive()) return;
  QPointer<ContractCard> self(this);
  auto* dialog = new AppDialog({.title = UiString("deleteContract"),
                                .message = "deleteContractConfirmation",
                                .confirmLabel = "delete",
                                .cancelLabel = "cancel",
                                .accentColor = theme().error,
                                .icon = icons::deleteItem()});
  QPointer<AppDialog> guard(dialog);
  dialog->confirmButton()->setOnPressed([guard] {
    if (guard) closeTopRoute(guard, QVariant(true));
  });
  // The card comes in as a weak pointer parameter, kept in the coroutine frame, and is tested
  // again after the wait because it may have been destroyed while the dialog was open. A plain
  // this would dangle in that case.
  auto flow = [](QPointer<ContractCard> card, QWidget* d) -> QCoro::Task<> {
    const auto answer = co_await showAppDialog(card, d);
    if (card && answer && answer->toBool() && card->o_.onDelete) card->o_.onDelete();
  };
  QCoro::connect(flow(self, dialog), this, [] {});
}

void ContractCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 16, 16);
  // A background from the options wins; otherwise the card surface colour is read afresh at each
  // paint.
  p.fillPath(path, o_.background.value_or(cardSurfaceColor()));
}

LedgerContractCard::LedgerContractCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Works on a copy of the card options and overrides four of them, so whatever the caller set for
  // open, paidCycles, durationMonths and background has no effect here. The card and the
  // statistics take their paid and contract months from the same two options, so the status chip
  // can't disagree with the figures below it. Clearing the background brings back the default
  // surface colour.
  ContractCard::Options card = o_.card;
  card.open = true;
  card.paidCycles = o_.durationPaidFor;
  card.durationMonths = o_.contractDuration;
  card.background.reset();
  card_ = new ContractCard(card, this);
  column->addWidget(card_);
  stats_ = new LedgerContractStats({.tenantName = o_.tenantName,
                                    .propertyName = shownPropertyName(),
                                    .propertyType = o_.propertyTypeName.value_or(QString()),
                                    .collected = o_.totalCollected,
                                    .monthsPaid = o_.durationPaidFor,
                                    .contractMonths = o_.contractDuration,
                                    .paymentCount = o_.paymentCount,
                                    .formatAmount = o_.formatAmount},
                                   this);
  column->addWidget(stats_);
}

// Loading wins even when a name is already present. After that only a missing name becomes the
// unknown text; a name that is present but empty is shown as it is. The constructor calls this
// once, so a name that arrives later does not change the card.
QString LedgerContractCard::shownPropertyName() const {
  if (o_.nameLoading) return uiText("loading");
  return o_.propertyName.value_or(uiText("unknownProperty"));
}

}  // namespace tenvora
