/*
 * Draws a selectable card whose look follows two animations between 0 and 1, one for fill and
 * border and one for the check mark. The colours are callbacks that read the animations, the
 * accent and the theme when evaluated, so a new frame needs only a repaint. o_.selected holds the
 * state: setSelected changes it, sends both animations to the new target and recolours the texts.
 * The amount text arrives asynchronously and replaces a placeholder.
 */
#include "features/payments/presentation/AdjustmentOptionCard.h"

#include <QCoroCore>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
// Mixes the four channels linearly, alpha included: t = 0 gives a, t = 1 gives b, and halfway from
// alpha 0 to 0.08 the alpha is 0.04.
QColor blendTowards(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
QColor optionGrey() { return material::grey(); }
}  // namespace

AdjustmentOptionCard::AdjustmentOptionCard(Options options, QWidget* parent)
    : SurfaceBox(parent), o_(std::move(options)) {
  setRadii(CornerRadii::all(12));
  setCursor(Qt::PointingHandCursor);
  // A tap is only reported. The card does not select itself; its owner has to call setSelected.
  setOnTap([this] {
    if (o_.onTap) o_.onTap();
  });
  // Equal start and end values let a card that is created selected show its final look at once,
  // without fading in.
  const double start = o_.selected ? 1.0 : 0.0;
  selection_.setDuration(kSelectionMs);
  selection_.setStartValue(start);
  selection_.setEndValue(start);
  check_.setDuration(kCheckFadeMs);
  check_.setStartValue(start);
  check_.setEndValue(start);
  // The animations are members as well as children. Members are destroyed before QObject deletes
  // its children and then leave the child list, so they are not deleted twice.
  selection_.setParent(this);
  check_.setParent(this);
  connect(&selection_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&check_, &QVariantAnimation::valueChanged, this, [this] { if (checkIcon_) checkIcon_->update(); });
  setFill([this] {
    const QColor accent = this->accent();
    // Starts from the accent with zero alpha, not from transparent black, so the hue stays the
    // same while the fill fades in.
    return blendTowards(withAlpha(accent, 0), withOpacity(accent, 0.08), selection_.currentValue().toDouble());
  });
  setBorder([this] { return blendTowards(withOpacity(optionGrey(), 0.4), accent(), selection_.currentValue().toDouble()); },
            1.5);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  title_ = new TextView(o_.title, appFont(13, 600), {}, this);
  title_->setWordWrap(true);
  // Caps a long title at the height of four lines.
  title_->setMaximumHeight(QFontMetrics(title_->font()).lineSpacing() * 4);
  head->addWidget(title_, 1, Qt::AlignTop);
  checkIcon_ = new IconView(icons::check(), 18, [this] {
    return withOpacity(accent(), check_.currentValue().toDouble());
  }, this);
  head->addWidget(checkIcon_, 0, Qt::AlignTop);
  column->addLayout(head);
  amount_ = new TextView(QStringLiteral("..."), appFont(16, 700), {}, this);
  column->addWidget(amount_);
  if (o_.subtitle) {
    o_.subtitle->setParent(this);
    column->addWidget(o_.subtitle);
  }
  column->addStretch(1);
  recolor();

  // Tied to this card as context, so a text that is ready after the card's destruction is not
  // delivered to it.
  QCoro::connect(displayAmountText(o_.formatAmount, o_.amount, true), this,
                 [this](const QString& text) { amount_->setPlainText(text); });
}

QColor AdjustmentOptionCard::accent() const { return o_.accentColor.valueOr(optionGrey()); }

void AdjustmentOptionCard::setSelected(bool selected) {
  // Without this, repeating the same state would restart both animations.
  if (selected == o_.selected) return;
  o_.selected = selected;
  const double target = selected ? 1.0 : 0.0;
  for (QVariantAnimation* a : {&selection_, &check_}) {
    a->stop();
    // Continues from the value on screen. A card deselected while its selection stands at 0.4 runs
    // from 0.4 to 0 instead of jumping to 1 first.
    a->setStartValue(a->currentValue());
    a->setEndValue(target);
    a->start();
  }
  recolor();
}

QString AdjustmentOptionCard::amountText() const { return amount_->text(); }

QColor AdjustmentOptionCard::subtitleColor() const { return o_.selected ? accent() : optionGrey(); }

void AdjustmentOptionCard::recolor() {
  // The colour callbacks read the state whenever they are evaluated, through a guarded pointer,
  // and fall back to a neutral colour once the card is gone.
  QPointer<AdjustmentOptionCard> self(this);
  title_->setColor([self] { return self && self->o_.selected ? self->accent() : optionGrey(); });
  amount_->setColor([self] { return self && self->o_.selected ? self->accent() : theme().onSurface; });
  if (!o_.subtitle) return;
  auto subtitleColour = [self] { return self ? self->subtitleColor() : optionGrey(); };
  if (auto* text = qobject_cast<TextView*>(o_.subtitle)) text->setColor(subtitleColour);
  // findChildren searches all levels but leaves out the subtitle itself, hence the separate cast
  // above. Texts added to the subtitle later keep their own colour until the next recolor.
  for (TextView* text : o_.subtitle->findChildren<TextView*>()) text->setColor(subtitleColour);
  update();
}

}  // namespace tenvora
