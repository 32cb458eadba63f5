/*
 * Lays out the finalising sheet: a header with two option cards, an amount row, a cycle row and a
 * confirm button. The selection lives in the text of the caller's two controllers. A tap on a card
 * writes that option's figures there, the change signal runs rebuild(), and rebuild() compares the
 * typed text with both options to light the cards. Typing by hand takes the same path, so the
 * cards follow the fields. The header has to exist before the first rebuild(), which writes into
 * views created there.
 */
#include "features/payments/presentation/PaymentAdjustmentSheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/BoundedIntegerInputFormatter.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/payments/presentation/AdjustmentOptionCard.h"

namespace tenvora {
namespace {

// The round tinted badge in front of the sheet's title.
class AdjustmentBadge : public QWidget {
 public:
  // The size is fixed because paintEvent() places the icon by constant offsets.
  AdjustmentBadge(UiIcon icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) { setFixedSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(theme().primary, 0.12));
    p.drawEllipse(QRectF(rect()));
    // The icon is centred by hand: 10 + 20 + 10 fills the fixed 40 pixels, so another badge size
    // needs other offsets.
    paintIcon(p, QRectF(10, 10, 20, 20), icon_, theme().primary);
  }

 private:
  UiIcon icon_;
};

// Joins the number and the translated word for `key`. It does not choose between singular and
// plural; the caller does that through the key. The result is plain text in the current language,
// so it has to be built again when the language changes.
QString adjustmentCycleText(int cycle, const char* key) { return QString::number(cycle) + ' ' + uiText(key); }

// Accepts the text only if all of it, trimmed, is a whole number: " 12 " gives 12, while an empty
// text, "1.5" or "abc" gives none. That keeps "no number" apart from a typed 0.
std::optional<int> typedCycleCount(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

PaymentAdjustmentSheet::PaymentAdjustmentSheet(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  // The constructor, rebuild() and the card taps use both controllers without a further check, so
  // they have to be set and stay alive while the sheet works with them.
  Q_ASSERT(o_.amountController && o_.cycleController);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(12);
  // Comes first for more than its place on top: it also creates the cards and subtitles that
  // rebuild() fills.
  column->addWidget(buildHeader());

  amountEditor_ = new CraftedTextField({.controller = o_.amountController,
                                        .label = UiString("finalPaymentAmount"),
                                        .prefixIcon = icons::payments(),
                                        .suffixText = o_.baseCurrencyCode,
                                        .keyboardType = Qt::ImhFormattedNumbersOnly,
                                        .inputFormatter = formatterValidator<AmountInputFormatter>(),
                                        .fontSize = 16,
                                        .fontWeight = 600});
  // The row gets a copy of the current text as its value, which rebuild() renews on each change.
  // This row starts in editing mode, unlike the cycle row below.
  amountRow_ = new TitledValueField({.title = UiString("adjustedPaymentPrice"),
                                     .value = o_.amountController->text(),
                                     .icon = icons::payments(),
                                     .editor = static_cast<QWidget*>(amountEditor_),
                                     .isEditing = true,
                                     .showDivider = false},
                                    this);
  column->addWidget(amountRow_);

  // kMaxCycles, 24, is handed to the input formatter as the bound for this field.
  cycleEditor_ = new CraftedTextField({.controller = o_.cycleController,
                                       .label = UiString("paymentCycle"),
                                       .prefixIcon = icons::timer(),
                                       .keyboardType = Qt::ImhDigitsOnly,
                                       .inputFormatter = formatterValidator<BoundedIntegerInputFormatter>(kMaxCycles)});
  cycleRow_ = new TitledValueField({.title = UiString("paymentCycle"),
                                    .value = o_.cycleController->text(),
                                    .icon = icons::timer(),
                                    .editor = static_cast<QWidget*>(cycleEditor_),
                                    .showDivider = false},
                                   this);
  column->addWidget(cycleRow_);

  // The press passes no values on: the callback has to read the amount and cycle from the
  // controllers. It is looked up at press time, and an empty one makes the press do nothing.
  confirm_ = new CraftedButton({.label = UiString("updateAgreement"),
                                .onPressed = [this] {
                                  if (o_.onConfirm) o_.onConfirm();
                                },
                                .icon = icons::check(),
                                .backgroundColor = [] { return theme().primary; },
                                .labelColor = [] { return theme().onPrimary; },
                                .foregroundColor = [] { return theme().onPrimary; },
                                .fontSize = 14,
                                .height = 44,
                                .fullWidth = true},
                               this);
  column->addWidget(confirm_);

  // The sheet is the context object of both connections, so they end with it even though the
  // controllers belong to the caller and may live longer.
  connect(o_.amountController, &TextController::textChanged, this, [this] { rebuild(); });
  connect(o_.cycleController, &TextController::textChanged, this, [this] { rebuild(); });
  // Texts set by key are left alone by rebuild(); the month words are joined to numbers by hand,
  // so a language change has to run it.
  language_ = onUiTextsChanged([this] { rebuild(); });
  // Both cards start unselected and the subtitles empty. This first run fills them from the texts
  // the controllers already hold.
  rebuild();
}

PaymentAdjustmentSheet::~PaymentAdjustmentSheet() = default;

// Builds the box with title, explanation and the two cards, and on the way sets standard_,
// adjusted_, standardSubtitle_ and adjustedCycleText_. Colours are passed as functions, so the
// theme is read when they are called and not when the header is built.
QWidget* PaymentAdjustmentSheet::buildHeader() {
  auto* box = new SurfaceBox(this);
  box->setRadii(CornerRadii::all(16));
  box->setBorder([] { return withOpacity(material::grey(), 0.3); });
  box->setFill([] { return cardSurfaceColor(); });
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);

  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new AdjustmentBadge(icons::payments(), box), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new TextView(QString(), textFont(TextRole::titleMedium, 700), [] { return theme().onSurface; }, box);
  title->setTextKey("finalizingContract");
  auto* description = new TextView(QString(), textFont(TextRole::bodySmall), [] { return material::grey(); }, box);
  description->setTextKey("finalizingDescription");
  description->setWordWrap(true);
  titles->addWidget(title);
  titles->addWidget(description);
  head->addLayout(titles, 1);
  column->addLayout(head);

  auto* divider = new SurfaceBox(box);
  divider->setFixedHeight(1);
  divider->setFill([] { return withOpacity(material::grey(), 0.3); });
  column->addWidget(divider);

  auto* info = new SurfaceBox(box);
  info->setRadii(CornerRadii::all(10));
  info->setFill([] { return withOpacity(theme().primary, 0.06); });
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(10, 10, 10, 10);
  infoRow->setSpacing(8);
  infoRow->addWidget(new IconView(icons::info(), 18, [] { return theme().primary; }, info), 0, Qt::AlignTop);
  auto* infoText = new TextView(QString(), textFont(TextRole::bodySmall), [] { return theme().onSurfaceVariant; }, info);
  infoText->setTextKey("adjustedTermsDescription");
  infoText->setWordWrap(true);
  infoRow->addWidget(infoText, 1);
  column->addWidget(info);

  // Kept in a member because rebuild() writes the cycle text into it after the card has received
  // it.
  standardSubtitle_ = new TextView(QString(), textFont(TextRole::bodySmall, 500), {});
  standard_ = new AdjustmentOptionCard({.title = QString(),
                                        .amount = o_.standardAmount,
                                        .subtitle = standardSubtitle_,
                                        .selected = false,
                                        .accentColor = [] { return material::grey(); },
                                        .onTap = [this] { selectAdjustmentOption(o_.standardCycle, o_.standardAmount); },
                                        .formatAmount = o_.formatAmount},
                                       box);
  // adjustedSubtitle() has to run for this card even without a breakdown, since it also creates
  // adjustedCycleText_ for rebuild().
  adjusted_ = new AdjustmentOptionCard({.title = QString(),
                                        .amount = o_.adjustedAmount,
                                        .subtitle = adjustedSubtitle(),
                                        .selected = false,
                                        .accentColor = [] { return theme().primary; },
                                        .onTap = [this] { selectAdjustmentOption(o_.adjustedCycle, o_.adjustedAmount); },
                                        .formatAmount = o_.formatAmount},
                                       box);
  // The cards were given empty titles above; their text comes from these keys.
  standard_->titleView()->setTextKey("standardCycle");
  adjusted_->titleView()->setTextKey("adjustedTerms");
  auto* cards = new QHBoxLayout;
  cards->setSpacing(8);
  // Equal stretch factors give both cards the same share of the width.
  cards->addWidget(standard_, 1);
  cards->addWidget(adjusted_, 1);
  column->addLayout(cards);
  return box;
}

// Gives the cycle text alone when there is no breakdown, otherwise a row with the wrapping
// breakdown first and the cycle text after it. In both cases adjustedCycleText_ is set on return.
QWidget* PaymentAdjustmentSheet::adjustedSubtitle() {
  // Created without a parent, since it is either the returned widget itself or a child of the row
  // below. Beside a breakdown it is set bolder, 600 against 500.
  adjustedCycleText_ = new TextView(QString(), textFont(TextRole::bodySmall, o_.durationBreakdown ? 600 : 500), {});
  if (!o_.durationBreakdown) return adjustedCycleText_;
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* breakdown = new TextView(*o_.durationBreakdown, textFont(TextRole::bodySmall, 500), {}, row);
  breakdown->setWordWrap(true);
  layout->addWidget(breakdown, 1);
  adjustedCycleText_->setParent(row);
  layout->addWidget(adjustedCycleText_);
  return row;
}

// The amount may differ by less than 1, so a rounded text still matches: for 1500.4, a typed 1500
// is 0.4 off and matches, while 1502 is 1.6 off and does not. The cycle has to be equal. Each
// option is tested by itself, so two options with the same cycle and nearly equal amounts can both
// count as selected.
bool PaymentAdjustmentSheet::isOptionSelected(int cycle, double amount) const {
  // An unreadable amount becomes -1, which does not match even an option of 0: the difference is
  // exactly 1, and the test asks for less.
  const double typed = typedAmount(o_.amountController->text()).value_or(-1);
  const int typedCycleValue = typedCycleCount(o_.cycleController->text()).value_or(-1);
  return std::fabs(typed - amount) < 1 && typedCycleValue == cycle;
}

void PaymentAdjustmentSheet::selectAdjustmentOption(int cycle, double amount) {
  // The field holds base-currency amounts as typed, so a card writes its own amount, never a converted text.
  o_.amountController->setText(amountFieldText(amount));
  // The two fields are written one after the other, so for a moment the new amount can stand
  // beside the old cycle. The change of the second field brings the cards in line.
  o_.cycleController->setText(QString::number(cycle));
}

// Derives the cards, subtitles and row values from the options and the typed texts. It only reads
// the controllers; writing to them here would set off the very signals that call it.
void PaymentAdjustmentSheet::rebuild() {
  standard_->setSelected(isOptionSelected(o_.standardCycle, o_.standardAmount));
  adjusted_->setSelected(isOptionSelected(o_.adjustedCycle, o_.adjustedAmount));
  standardSubtitle_->setPlainText(adjustmentCycleText(o_.standardCycle, o_.standardCycle == 1 ? "month" : "months"));
  const QString adjusted = adjustmentCycleText(o_.adjustedCycle, "month");
  // Beside a breakdown the whole cycle count is only an approximation of it, hence the sign: "≈ 1"
  // and the month word. Alone it stands without the sign.
  adjustedCycleText_->setPlainText(o_.durationBreakdown ? QStringLiteral("≈ ") + adjusted : adjusted);
  amountRow_->setValue(o_.amountController->text());
  const QString cycle = o_.cycleController->text();
  // An empty field gives an empty value, as otherwise the unit word would stand there without a
  // number.
  cycleRow_->setValue(cycle.isEmpty() ? QString() : cycle + ' ' + uiText("months"));
}

}  // namespace tenvora
