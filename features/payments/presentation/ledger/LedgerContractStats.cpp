/*
 * Shows the figures of one contract as a card with a payment count chip and four icon tiles. The
 * constructor creates the text views empty and then fills them: fixed captions by text key,
 * user-given names as plain text, and the composed texts through rereadTexts, which runs again
 * when the interface language changes. The collected amount takes a separate path, because its
 * formatting finishes asynchronously and replaces a placeholder. The free functions at the top
 * hold the wording and depend on nothing but their arguments.
 */
#include "features/payments/presentation/ledger/LedgerContractStats.h"

#include <QCoroCore>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/lease/presentation/icons/LeaseIcons.h"

namespace tenvora {
namespace {

const SoftShadow kStatsShadow{withOpacity(Qt::black, 0.06), 2, 10};
constexpr int kStatsShadowRoom = 8;

// Works from the type's text, since that is what the options carry. Text that does not parse gets
// the home icon.
UiIcon levelIcon(const QString& typeText) {
  ensureControlAssets();
  const auto type = parsePropertyType(typeText);
  if (!type) return icons::levelHome();
  switch (*type) {
    case PropertyType::site: return icons::levelBuilding();
    case PropertyType::building: return icons::building();
    case PropertyType::floor: return icons::levelFloor();
    case PropertyType::room: return icons::levelRoom();
  }
  // Reached only by a value outside the four cases. The switch has no default, so a compiler can
  // warn when a new type is added.
  return icons::levelHome();
}

// An icon beside a caption over a bold value; `value` is handed back so the caller can update it.
QWidget* statTile(const UiIcon& icon, TextView*& caption, TextView*& value, QWidget* parent) {
  auto* tile = new SurfaceBox(parent);
  // Colours are given as functions rather than values, so they can be read again after a theme
  // change.
  tile->setFill([] { return chipSurfaceColor(); });
  tile->setRadii(CornerRadii::all(12));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(8);
  row->addWidget(new IconView(icon, 20, [] { return theme().primary; }, tile), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Both text views start empty and are returned through the reference parameters; the caller must
  // fill them.
  caption = new TextView(QString(), textFont(TextRole::bodySmall, 500), [] { return theme().hint; }, tile);
  // Long text is cut with an ellipsis instead of widening the tile past its half of the row.
  caption->setElided(true);
  texts->addWidget(caption);
  value = new TextView(QString(), textFont(TextRole::bodyMedium, 700), [] { return theme().onSurface; }, tile);
  value->setElided(true);
  texts->addWidget(value);
  // The stretch gives the texts all the width that the icon leaves over.
  row->addLayout(texts, 1);
  return tile;
}

}  // namespace

QString contractPaymentCountText(int count) {
  // Only exactly 1 takes the singular, so 0 reads as a plural.
  return QString::number(count) + QLatin1Char(' ') + translate(count == 1 ? "payment" : "payments");
}

QString propertyLevelName(const QString& typeText) {
  const auto type = parsePropertyType(typeText);
  // An empty or unfamiliar type text falls back to the general word.
  if (!type) return translate("property");
  switch (*type) {
    case PropertyType::site: return translate("site");
    case PropertyType::building: return translate("building");
    case PropertyType::floor: return translate("floor");
    case PropertyType::room: return translate("room");
  }
  return translate("property");
}

QString paidDurationText(long long monthsPaid, int contractMonths) {
  QString text = QString::number(monthsPaid);
  // A contract length of 0 means none is known, so the slash part is left out. The paid months are
  // not capped: 13 paid of 12 reads 13/12.
  if (contractMonths != 0) text += QLatin1Char('/') + QString::number(contractMonths);
  return text + QLatin1Char(' ') + translate("months");
}

// The options are moved into o_ first, so the body must read o_ and not the emptied parameter.
LedgerContractStats::LedgerContractStats(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new SurfaceBox(this);
  card->setFill([] { return cardSurfaceColor(); });
  card->setRadii(CornerRadii::all(16));
  card->setShadow(kStatsShadow, kStatsShadowRoom);
  outer->addWidget(card);

  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* head = new QHBoxLayout;
  auto* title = new TextView(QString(), textFont(TextRole::titleSmall, 700), [] { return theme().onSurface; }, card);
  // A text set by key is left out of rereadTexts, which handles only texts composed in code.
  title->setTextKey("summary");
  head->addWidget(title, 1);
  auto* chip = new SurfaceBox(card);
  chip->setFill([] { return withOpacity(theme().primary, 0.1); });
  chip->setRadii(CornerRadii::all(12));
  auto* chipRow = new QHBoxLayout(chip);
  chipRow->setContentsMargins(8, 3, 10, 3);
  chipRow->setSpacing(4);
  chipRow->addWidget(new IconView(icons::sheetTitle(), 14, [] { return theme().primary; }, chip), 0, Qt::AlignVCenter);
  count_ = new TextView(QString(), textFont(TextRole::bodySmall, 600), [] { return theme().primary; }, chip);
  chipRow->addWidget(count_);
  head->addWidget(chip, 0, Qt::AlignVCenter);
  column->addLayout(head);

  // These views are filled once in this constructor, so locals are enough. The views that change
  // later are kept as members.
  TextView* tenantCaption = nullptr;
  TextView* tenantValue = nullptr;
  TextView* propertyValue = nullptr;
  TextView* collectedCaption = nullptr;
  TextView* durationCaption = nullptr;
  // Equal stretch keeps the two tiles of a row the same width whatever their texts.
  const auto pair = [&](QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    column->addLayout(row);
  };
  // The tiles must be created before the texts are set below, because statTile is what assigns the
  // pointers. Each call writes its own pair, so the order in which the arguments are evaluated
  // does not matter.
  pair(statTile(leaseIcons::person(), tenantCaption, tenantValue, card),
       statTile(levelIcon(o_.propertyType), propertyCaption_, propertyValue, card));
  pair(statTile(icons::payments(), collectedCaption, collected_, card),
       statTile(icons::timer(), durationCaption, duration_, card));
  tenantCaption->setTextKey("tenant");
  collectedCaption->setTextKey("collected");
  durationCaption->setTextKey("paidDuration");
  // Names come from users: shown as they are, never looked up.
  tenantValue->setPlainText(o_.tenantName);
  propertyValue->setPlainText(o_.propertyName);
  // Stands in until formatCollected delivers the amount.
  collected_->setPlainText(QStringLiteral("..."));

  QPointer<LedgerContractStats> self(this);
  // The subscription is kept in a member so that it lasts as long as the widget does.
  languageSubscription_ = onUiTextsChanged([self] {
    if (self) self->rereadTexts();
  });
  // The first fill takes the same path as a language change, so both give the same texts.
  rereadTexts();
  formatCollected();
}

void LedgerContractStats::rereadTexts() {
  count_->setPlainText(contractPaymentCountText(o_.paymentCount));
  // The caption joins two translated words, such as "Property: Room", so it cannot be set by a
  // single key.
  propertyCaption_->setPlainText(translate("property") + QStringLiteral(": ") + propertyLevelName(o_.propertyType));
  duration_->setPlainText(paidDurationText(o_.monthsPaid, o_.contractMonths));
}

void LedgerContractStats::formatCollected() {
  QPointer<LedgerContractStats> self(this);
  // The task has this widget as its context, and the pointer check guards the write to the label
  // as well.
  QCoro::connect(displayAmountText(o_.formatAmount, o_.collected, true), this, [self](const QString& text) {
    if (self) self->collected_->setPlainText(text);
  });
}

// These getters return what is on screen, so collectedText gives the placeholder until the
// formatted amount has arrived.
QString LedgerContractStats::countText() const { return count_->text(); }
QString LedgerContractStats::propertyCaption() const { return propertyCaption_->text(); }
QString LedgerContractStats::collectedText() const { return collected_->text(); }
QString LedgerContractStats::durationText() const { return duration_->text(); }

}  // namespace tenvora
