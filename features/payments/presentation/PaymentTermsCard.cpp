/*
 * Shows an agreement's rent and payment cycle as two tappable tiles and sends edited values to the
 * owner. A tap passes takesTaps(), opens an edit sheet with the current value, and the sheet's
 * save callback parses the text, sets termUpdateBusy_ and calls the owner. The flag blocks further
 * taps until the lease bloc reports success or an error. The card doesn't store the typed value
 * itself: the tiles change when setAgreement() brings an agreement that carries it.
 */
#include "features/payments/presentation/PaymentTermsCard.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/calendar/format/AmountFieldText.h"
#include "core/calendar/format/Money.h"
#include "core/l10n/Translate.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/payments/presentation/EditTermFieldDialog.h"
#include "features/payments/presentation/PaymentIcons.h"

namespace tenvora {

namespace {

// One term: icon, label, value and a pencil; the whole tile takes the tap.
QWidget* termTile(const UiIcon& icon, const QString& label, TextView*& value, std::function<void()> onTap,
                  QWidget* parent) {
  auto* tile = new SurfaceBox(parent);
  tile->setFill([] { return chipSurfaceColor(); });
  tile->setRadii(CornerRadii::all(12));
  tile->setOnTap(std::move(onTap));
  tile->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(10, 10, 10, 10);
  row->addWidget(new IconView(icon, 20, [] { return theme().primary; }, tile), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  auto* caption = new TextView(label, textFont(TextRole::bodySmall, 500), [] { return theme().hint; }, tile);
  caption->setWordWrap(true);
  texts->addWidget(caption);
  // value refers to the caller's pointer, so the card gets hold of the text view here and
  // refresh() can fill it later; it starts empty.
  value = new TextView(QString(), textFont(TextRole::bodyLarge, 700), [] { return theme().onSurface; }, tile);
  value->setWordWrap(true);
  texts->addWidget(value);
  row->addLayout(texts, 1);
  row->addWidget(new IconView(paymentIcons::edit(), 14, [] { return theme().hint; }, tile), 0, Qt::AlignTop);
  return tile;
}

}  // namespace

PaymentTermsCard::PaymentTermsCard(Options options, LeaseViewServices services, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), services_(std::move(services)) {
  auto* box = new SurfaceBox(this);
  box->setFill([] { return cardSurfaceColor(); });
  box->setRadii(CornerRadii::all(16));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  auto* header = new QHBoxLayout();
  auto* title = newTextView(UiString("editPaymentTerms"), textFont(TextRole::titleSmall, 800), [] { return theme().onSurface; }, box);
  title->setLetterSpacing(0.3);
  header->addWidget(title, 1);
  header->addWidget(new IconView(paymentIcons::edit(), 18, [] { return theme().primary; }, box));
  column->addLayout(header);
  auto* tiles = new QHBoxLayout();
  tiles->setSpacing(8);
  QPointer<PaymentTermsCard> self(this);
  rentTile_ = termTile(icons::payments(), translate("rentPrice"), rentValue_, [self] { if (self) self->editRent(); }, box);
  cycleTile_ = termTile(paymentIcons::calendar(), translate("paymentCycle"), cycleValue_, [self] { if (self) self->editCycle(); }, box);
  tiles->addWidget(rentTile_, 1);
  tiles->addWidget(cycleTile_, 1);
  column->addLayout(tiles);

  // Both the getter and the bloc it returns may be missing; the card then shows its values without
  // listening for lease states.
  if (auto bloc = services_.leaseBloc ? services_.leaseBloc() : nullptr)
    leaseSubscription_ = bloc->listen([self](const LeaseState& state) {
      if (!self) return;
      // Other states, such as one sent while the update is still running, leave the flag set and
      // the tiles blocked.
      if (std::holds_alternative<LeaseSuccess>(state) || std::holds_alternative<LeaseError>(state)) {
        self->termUpdateBusy_ = false;
        self->refresh();
      }
    });
  // Fills the value views, which termTile() created empty.
  refresh();
}

void PaymentTermsCard::setAgreement(AgreementModel agreement) {
  o_.agreement = std::move(agreement);
  refresh();
}

// An unset panelBusy counts as not busy, leaving the card's own flag to decide.
bool PaymentTermsCard::takesTaps() const { return !termUpdateBusy_ && !(o_.panelBusy && o_.panelBusy()); }

// A missing rent reads as 0 and a missing cycle as 1. The edit and save methods use the same
// fallbacks, so the tile, the prefilled sheet and the comparison on saving agree; change them
// together.
QString PaymentTermsCard::rentValueText() const { return formatMoney(o_.agreement.rentPrice.value_or(0), std::nullopt, false); }

QString PaymentTermsCard::cycleValueText() const {
  return QString::number(o_.agreement.paymentCycle.value_or(1)) + " " + translate("months");
}

void PaymentTermsCard::refresh() {
  rentValue_->setPlainText(rentValueText());
  cycleValue_->setPlainText(cycleValueText());
}

void PaymentTermsCard::editRent() {
  // Checked again on each call, because the tile's tap handler calls this directly and the tile
  // isn't disabled while busy.
  if (!takesTaps()) return;
  const QString value = amountFieldText(o_.agreement.rentPrice.value_or(0));
  QPointer<PaymentTermsCard> self(this);
  // The new value comes back through the save callback, so nothing is left to do when the task
  // ends. The callback holds a guarded pointer because the card may be gone by then.
  QCoro::connect(showEditTermFieldDialog(this, "rentPrice", value,
                                         [self](const QString& text) { if (self) self->saveRentText(text); }, services_),
                 this, [] {});
}

void PaymentTermsCard::editCycle() {
  if (!takesTaps()) return;
  const QString value = QString::number(o_.agreement.paymentCycle.value_or(1));
  QPointer<PaymentTermsCard> self(this);
  QCoro::connect(showEditTermFieldDialog(this, "paymentCycle", value,
                                         [self](const QString& text) { if (self) self->saveCycleText(text); }, services_),
                 this, [] {});
}

void PaymentTermsCard::saveRentText(const QString& text) {
  // Compared with what the tile shows, so an agreement without a value saved unchanged sends nothing.
  const double current = o_.agreement.rentPrice.value_or(0);
  const auto typed = typedAmount(text);
  // The sheet refuses a rent that is not above zero; nothing else may store one either.
  if (!typed || *typed <= 0 || amountFromField(text, current) == current) return;
  const double value = *typed;
  // Set before the owner is called: if the answer arrived during that call, setting it afterwards
  // would leave the card busy with no answer to come.
  termUpdateBusy_ = true;
  refresh();
  if (o_.onRentPriceChanged) o_.onRentPriceChanged(value);
}

void PaymentTermsCard::saveCycleText(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  // toInt() fails on blank text, on text that isn't a whole number and on values too large for
  // int. With no cycle stored, saving "1" matches the fallback and sends nothing.
  if (!ok || o_.agreement.paymentCycle.value_or(1) == value) return;
  // Raised before the callback for the same reason as in saveRentText().
  termUpdateBusy_ = true;
  refresh();
  if (o_.onPaymentCycleChanged) o_.onPaymentCycleChanged(value);
}

}  // namespace tenvora
