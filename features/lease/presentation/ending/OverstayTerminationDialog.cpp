/*
 * Builds the body of the overstay sheet: a card with the explanation, the length of the overstay
 * and the computed fee, then an editable amount and the two buttons. The constructor sets up the
 * whole widget tree from the options. The dialog neither closes itself nor records a payment:
 * typing goes into the caller's text controller and the buttons run the caller's handlers, so the
 * caller reads the final amount and decides what follows.
 */
#include "features/lease/presentation/ending/OverstayTerminationDialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/ui/stats/OverstayFeeText.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/RoundedContainer.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {

QColor overstayAccent() { return OverstayFeeText::accent(); }

// Both figures go in as plain digits: 12 days and a 3-month cycle fill "days" with "12" and
// "cycle" with "3".
QString OverstayTerminationDialog::descriptionText() const {
  return translate("proRatedAmountDescription", {},
                   {{"days", QString::number(o_.overstayDays)}, {"cycle", QString::number(o_.cycleMonths)}});
}

// o_ is filled before the body runs, since descriptionText() and the button handlers are read from
// it. services serves only the fee text.
OverstayTerminationDialog::OverstayTerminationDialog(Options options, LeaseViewServices services, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(12);
  // Colours are passed as functions, so the theme is asked when they are called, not at this
  // point.
  auto onSurface = [] { return theme().onSurface; };
  auto hint = [] { return theme().hint; };

  auto* box = new SurfaceBox(this);
  box->setFill([] { return cardSurfaceColor(); });
  box->setBorder([] { return withOpacity(overstayAccent(), 0.4); });
  box->setRadii(CornerRadii::all(16));
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(12, 12, 12, 12);
  inner->setSpacing(10);

  auto* header = new QHBoxLayout();
  header->setSpacing(10);
  header->addWidget(new IconView(icons::warning(), 28, [] { return overstayAccent(); }, box), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout();
  titles->addWidget(newTextView(UiString("contractOverstay"), textFont(TextRole::titleMedium, 700), onSurface, box));
  auto* description = newTextView(UiString("overstayDescription"), textFont(TextRole::bodySmall), hint, box);
  description->setWordWrap(true);
  titles->addWidget(description);
  // The stretch gives the titles the width the icon leaves, so the wrapped description has room.
  header->addLayout(titles, 1);
  inner->addLayout(header);
  auto* line = new QWidget(box);
  line->setFixedHeight(1);
  // The divider colour is read once, while the dialog is built. HexArgb keeps its alpha, which the
  // default name() would drop: black at alpha 31 becomes #1f000000.
  line->setStyleSheet(QStringLiteral("background: %1;").arg(theme().divider.name(QColor::HexArgb)));
  inner->addWidget(line);

  auto* info = new QHBoxLayout();
  info->addWidget(new IconView(icons::info(), 16, [] { return theme().primary; }, box), 0, Qt::AlignTop);
  auto* infoText = new TextView(descriptionText(), textFont(TextRole::bodySmall), onSurface, box);
  infoText->setWordWrap(true);
  info->addWidget(infoText, 1);
  inner->addLayout(info);

  auto* figures = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  left->addWidget(newTextView(UiString("duration"), textFont(TextRole::bodySmall), hint, box));
  left->addWidget(new RoundedContainer({.text = QString::number(o_.overstayDays) + " " + translate("days"),
                                        .backgroundColor = [] { return withOpacity(material::red(), 0.15); },
                                        .textColor = [] { return material::red700(); },
                                        .icon = icons::timer()},
                                       box),
                  0, Qt::AlignLeft);
  figures->addLayout(left);
  figures->addStretch();
  // The lambda holds its own copy of services, because the amount text may be asked for after the
  // constructor's parameter is gone. The figure is given the computed cost and has no tie to the
  // amount field below.
  fee_ = new OverstayFeeText(
      o_.proRatedCost, [services](double amount) { return leaseAmountText(services, amount, true); }, box);
  figures->addWidget(fee_);
  inner->addLayout(figures);
  column->addWidget(box);

  // The controller may be null, in which case the shown value is empty. Otherwise it stays the
  // caller's: the field edits it in place, so it must live as long as the field uses it.
  column->addWidget(new TitledValueField(
      {.title = UiString("adjustAmount"),
       .value = o_.amountController ? o_.amountController->text() : QString(),
       .icon = icons::payments(),
       .editor = CraftedTextField::Options{.controller = o_.amountController,
                                           .hint = UiString("enterAmount"),
                                           .label = UiString("finalTerminationAmount"),
                                           .prefixIcon = icons::payments(),
                                           .suffixText = o_.currencyCode,
                                           .keyboardType = Qt::ImhFormattedNumbersOnly,
                                           .inputFormatter = formatterValidator<AmountInputFormatter>()},
       .isEditing = true,
       .showDivider = false},
      this));

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  waive_ = new CraftedButton({.label = UiString("waiveFee"),
                              .onPressed = o_.onWaiveFee,
                              .icon = icons::close(),
                              .borderColor = [] { return material::grey(); },
                              .labelColor = [] { return theme().onSurface; },
                              .height = 44,
                              .fullWidth = true,
                              .outlined = true,
                              .transparent = true},
                             this);
  collect_ = new CraftedButton({.label = UiString("collectAndFinish"),
                                .onPressed = o_.onCollectAndFinish,
                                .icon = icons::payments(),
                                .iconColor = [] { return QColor(Qt::white); },
                                .backgroundColor = [] { return QColor(0xE64A19); },
                                .labelColor = [] { return QColor(Qt::white); },
                                .height = 44,
                                .fullWidth = true},
                               this);
  // Collecting gets twice the width of waiving: of 308 pixels, 8 go to the gap, 100 to waive and
  // 200 to collect, as far as the minimum widths allow.
  buttons->addWidget(waive_, 1);
  buttons->addWidget(collect_, 2);
  column->addLayout(buttons);
}

QString OverstayTerminationDialog::feeText() const { return fee_->feeText(); }

}  // namespace tenvora
