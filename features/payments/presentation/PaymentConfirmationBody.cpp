/*
 * Builds the confirmation shown before a final payment is recorded: a title, the amount, the
 * duration and the record button. The texts are fixed in the constructor, while the callback and
 * the loading flag can be replaced later and are read at each press. Recording itself is left to
 * the callback.
 */
#include "features/payments/presentation/PaymentConfirmationBody.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

namespace {

class TintedIcon : public QWidget {
 public:
  // The margins centre the icon: 8 + 18 + 8 fills the fixed 34 pixels.
  TintedIcon(UiIcon icon, QWidget* parent) : QWidget(parent) {
    setFixedSize(34, 34);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(new IconView(icon, 18, [] { return theme().primary; }, this));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme().primary;
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(rect());
  }
};

// Only a count of exactly 1 takes the singular; 0 takes the plural.
QString monthsWord(std::int64_t count) { return translate(count == 1 ? "month" : "months"); }

}  // namespace

// Puts the caption over `value` beside an icon. The value widget must not be null and becomes a
// child of this row.
ConfirmationInfoRow::ConfirmationInfoRow(const QString& captionKey, QWidget* value, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(12);
  // The caption key also picks the icon: "finalAmount" gets the payments icon, every other key the
  // timer.
  row->addWidget(new TintedIcon(captionKey == "finalAmount" ? icons::payments() : icons::timer(), this));
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* caption = new TextView(this);
  caption->setFont(appFont(12, 500));
  caption->setTextKey(captionKey);
  column->addWidget(caption);
  value->setParent(this);
  column->addWidget(value);
  row->addLayout(column, 1);
}

PaymentConfirmationBody::PaymentConfirmationBody(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  setObjectName("paymentConfirmationBody");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->addWidget(new TintedIcon(icons::check(), this));
  auto* title = new TextView(this);
  title->setFont(appFont(16, 700));
  title->setTextKey("confirmFinalPayment");
  header->addWidget(title, 1);
  column->addLayout(header);
  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  // A plain QWidget child does not fill its background by itself; without this the palette colour
  // set below would not show.
  divider->setAutoFillBackground(true);
  QPalette pal = divider->palette();
  pal.setColor(QPalette::Window, theme().divider);
  divider->setPalette(pal);
  column->addWidget(divider);

  // Made without a parent because ConfirmationInfoRow adopts it.
  auto* amount = new TextView(o_.amountText, appFont(16, 700), [] { return theme().onSurface; });
  amount->setObjectName("finalAmountText");
  column->addWidget(new ConfirmationInfoRow("finalAmount", amount, this));

  auto* duration = new QWidget;
  auto* line = new QHBoxLayout(duration);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  // A breakdown is shown only when it is asked for, present and not empty. durationText() repeats
  // this test, so change both together.
  const bool withBreakdown = o_.showBreakdown && o_.durationBreakdown && !o_.durationBreakdown->empty();
  if (withBreakdown) {
    auto* breakdown = new TextView(QString::fromStdString(*o_.durationBreakdown), appFont(16, 700),
                                   [] { return theme().onSurface; }, duration);
    line->addWidget(breakdown);
  }
  // The text begins with a space because the line has no spacing of its own. For a count of 3 it
  // reads " ≈ 3" and the plural word. It is light beside a breakdown and bold when it stands
  // alone.
  auto* approx = new TextView(QStringLiteral(" ≈ %1 %2").arg(o_.cycleCount).arg(monthsWord(o_.cycleCount)),
                              appFont(16, withBreakdown ? 400 : 700), [] { return theme().onSurface; }, duration);
  line->addWidget(approx);
  line->addStretch(1);
  column->addWidget(new ConfirmationInfoRow("duration", duration, this));

  // The button's callback holds a guarded pointer, so a press after the body is gone does nothing.
  QPointer<PaymentConfirmationBody> self(this);
  // The press reads o_ when it happens, so a later setOnConfirm() or setLoading() takes effect
  // without a new button. While loading, a press is dropped, which keeps a second one from
  // recording again.
  record_ = new CraftedButton({.label = UiString("recordPayment"),
                               .onPressed = [self] { if (self && self->o_.onConfirm && !self->o_.isLoading) self->o_.onConfirm(); },
                               .icon = icons::payments(),
                               .iconColor = [] { return theme().onPrimary; },
                               .backgroundColor = [] { return theme().primary; },
                               .labelColor = [] { return theme().onPrimary; },
                               .height = 36,
                               .fullWidth = true,
                               .isLoading = o_.isLoading},
                              this);
  record_->setObjectName("recordPaymentButton");
  column->addWidget(record_);
}

// Both are needed: the flag in o_ blocks the press, and the button has its own loading state to
// show.
void PaymentConfirmationBody::setLoading(bool loading) {
  o_.isLoading = loading;
  record_->setLoading(loading);
}

// An empty function is allowed; the button then does nothing.
void PaymentConfirmationBody::setOnConfirm(std::function<void()> onConfirm) { o_.onConfirm = std::move(onConfirm); }

// Gives the duration row's text as one string, built from the same parts in the same order.
// Without a breakdown it keeps the leading space.
QString PaymentConfirmationBody::durationText() const {
  const bool withBreakdown = o_.showBreakdown && o_.durationBreakdown && !o_.durationBreakdown->empty();
  const QString tail = QStringLiteral(" ≈ %1 %2").arg(o_.cycleCount).arg(monthsWord(o_.cycleCount));
  return withBreakdown ? QString::fromStdString(*o_.durationBreakdown) + tail : tail;
}

}  // namespace tenvora
