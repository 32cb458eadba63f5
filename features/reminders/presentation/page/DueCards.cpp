/*
 * Holds the due-payment cards and draws them. DueEntryModel keeps the items and turns a fresh list
 * into small row changes, so cards that stay keep their place and their formatted amount.
 * DueCardDelegate paints a card, which makes the model ask for a missing amount; the answer
 * returns through setAmountText and repaints the row. Clicks are resolved with the rectangles used
 * for painting, so the two must go on sharing them. In the model, requested_ runs parallel to
 * items_, and rowOf_ finds a row by contract id.
 */
#include "features/reminders/presentation/page/DueCards.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/DueDay.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/ColorMix.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/ReminderViews.h"

namespace tenvora {

namespace {

constexpr int kPad = 12;
constexpr int kRecordButtonFadeMs = 300;
constexpr int kRound = 32;     // message and call buttons
constexpr int kAvatar = 92;
constexpr int kButtonHeight = 36;

QString tenantName(const TenantModel& t) {
  // A missing last name leaves a space at the end, which trimmed() takes off.
  return QString::fromStdString(t.tenantFirstName + " " + t.tenantLastName.value_or("")).trimmed();
}

bool hasPhone(const DueEntry& e) { return e.tenant.tenantPhone && !e.tenant.tenantPhone->empty(); }

QString typeKey(const std::optional<PropertyType>& type) {
  if (!type) return QStringLiteral("property");
  return QString::fromUtf8(enumName(*type).data(), int(enumName(*type).size()));
}

// A person, drawn: a filled placeholder the outlined icon set has no match for.
void paintPerson(QPainter& p, const QRectF& r, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // Every measure is a share of the rectangle, so the figure scales with it: in one 48 wide the
  // head is about 17 across.
  const qreal head = r.width() * 0.36;
  p.drawEllipse(QRectF(r.center().x() - head / 2, r.top() + r.height() * 0.12, head, head));
  QPainterPath body;
  body.addRoundedRect(QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.55, r.width() * 0.64,
                             r.height() * 0.38),
                      r.width() * 0.25, r.width() * 0.25);
  p.drawPath(body);
  p.restore();
}

}  // namespace

// The colours come back translucent; paint() raises the alpha to 255 for the status icon and text.
QColor dueStatusColor(int days) {
  switch (dueStandingOfDays(days)) {
    case DueStanding::overdue: return withAlpha(QColor(0xFF9800), 150);
    case DueStanding::dueToday: return withAlpha(QColor(0x009688), 150);
    case DueStanding::dueSoon: return withAlpha(QColor(0x8BC34A), 150);
    case DueStanding::later: break;
  }
  return withAlpha(QColor(0x4CAF50), 120);
}

QString dueStatusText(int days) {
  const DueStanding standing = dueStandingOfDays(days);
  if (standing == DueStanding::dueToday) return translate("dueToday");
  // The sign only chooses the word: -3 and 3 both show 3, the first with the overdue word, the
  // second with the remaining one. The unit is singular for 1 alone.
  const int n = std::abs(days);
  const QString unit = translate(n == 1 ? "day" : "days");
  const char* word = standing == DueStanding::overdue ? "overdueSingular" : "remains";
  // Unit and word go in with one arg() call, so a percent sign in a translation is not taken for a
  // place marker.
  return QStringLiteral("%1 %2 %3").arg(n).arg(unit, translate(word));
}

QString perCycleText(const AgreementModel& agreement) {
  // An agreement without a cycle counts as paid monthly.
  const std::int64_t cycle = agreement.paymentCycle.value_or(1);
  return QStringLiteral("%1 %2").arg(cycle).arg(translate(cycle >= 2 ? "months" : "month"));
}

bool showsActionRequired(const DueEntry& e) {
  // True once the whole contract is paid for: 12 of 12 months, but not 11 of 12. The first test
  // keeps out a contract of 0 months, where 0 >= 0 would hold.
  return e.contractDuration >= 1 && e.totalDurationPaidFor >= e.contractDuration;
}

namespace {

// Empty for a contract without an id, which the callers treat as a card that cannot be tracked.
std::string keyOf(const DueCardItem& item) { return item.entry.contract.contractId.value_or(""); }

// The positions of the longest run of `at` that rises (values < 0 skipped): the cards that keep their order.
std::vector<bool> risingKept(const std::vector<int>& at) {
  // For at = {2, 0, 1} the 2 opens a run, the 0 replaces it as the smaller tail, and the 1 extends
  // the 0. Positions 1 and 2 are kept, and the card at position 0 has to move.
  std::vector<int> tails;  // index into `at` of the smallest tail of a rising run of each length
  // Links each position to the one before it in its run, -1 at the run's start.
  std::vector<int> before(at.size(), -1);
  for (int i = 0; i < int(at.size()); ++i) {
    if (at[std::size_t(i)] < 0) continue;
    // The values behind `tails` rise with the length of the run, which is what allows the binary
    // search.
    const auto pos = std::lower_bound(tails.begin(), tails.end(), at[std::size_t(i)],
                                      [&](int t, int v) { return at[std::size_t(t)] < v; });
    // Read before push_back, which may reallocate `tails` and invalidate `pos`.
    if (pos != tails.begin()) before[std::size_t(i)] = *(pos - 1);
    if (pos == tails.end()) tails.push_back(i);
    else *pos = i;
  }
  std::vector<bool> kept(at.size(), false);
  // Walks the links back from the end of the longest run; with no usable value it starts at -1 and
  // keeps nothing.
  for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[std::size_t(i)]) kept[std::size_t(i)] = true;
  return kept;
}

}  // namespace

// The index is all or nothing: one missing or repeated id empties it. updateItems sees this from
// the differing sizes and resets the model, while setAmountText falls back to the row it was
// given.
void DueEntryModel::indexRows() {
  rowOf_.clear();
  for (int row = 0; row < int(items_.size()); ++row) {
    const std::string key = keyOf(items_[std::size_t(row)]);
    if (key.empty() || !rowOf_.emplace(key, row).second) {
      rowOf_.clear();
      return;
    }
  }
}

// Replaces everything with a model reset, and clears the request flags so that cards without an
// amount text ask again when painted.
void DueEntryModel::setItems(std::vector<DueCardItem> items) {
  beginResetModel();
  items_ = std::move(items);
  requested_.assign(items_.size(), false);
  indexRows();
  endResetModel();
}

// Keeps the longest run of cards whose order is unchanged, removes the others and inserts what is
// missing. From A B C to C A D, the rows of A and B are removed, C stays, and A and D are inserted
// after it, with A's amount text carried over if its amount is the same. Both lists need unique,
// non-empty contract ids; otherwise the whole model is reset.
void DueEntryModel::updateItems(std::vector<DueCardItem> items) {
  std::unordered_map<std::string, int> newRow;
  for (int row = 0; row < int(items.size()); ++row) {
    const std::string key = keyOf(items[std::size_t(row)]);
    if (key.empty() || !newRow.emplace(key, row).second) return setItems(std::move(items));
  }
  // The held list has no complete index, so its cards cannot be matched by id.
  if (rowOf_.size() != items_.size()) return setItems(std::move(items));
  std::vector<int> at(items_.size(), -1);
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (const auto it = newRow.find(keyOf(items_[i])); it != newRow.end()) at[i] = it->second;
  const std::vector<bool> kept = risingKept(at);
  // A card that moves keeps its formatted amount as well.
  std::unordered_map<std::string, std::pair<double, QString>> movedTexts;
  // The amount is stored beside the text, so that the text is reused only if the card returns with
  // the same amount.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!kept[i] && at[i] >= 0 && items_[i].amountText)
      movedTexts.emplace(keyOf(items_[i]), std::pair{shownAmount(items_[i].entry), *items_[i].amountText});
  // Removed from the end, a run at a time, so the rows before a run keep their places.
  for (int end = int(items_.size()); end > 0;) {
    if (kept[std::size_t(end - 1)]) {
      --end;
      continue;
    }
    int first = end - 1;
    while (first > 0 && !kept[std::size_t(first - 1)]) --first;
    beginRemoveRows({}, first, end - 1);
    // Both vectors are cut between the begin and end calls, so views see the rows change when they
    // are told, and requested_ stays in step with items_.
    items_.erase(items_.begin() + first, items_.begin() + end);
    requested_.erase(requested_.begin() + first, requested_.begin() + end);
    endRemoveRows();
    end = first;
  }
  // What stays is in the new order; the new cards go in at their places, a run at a time.
  std::vector<bool> present(items.size(), false);
  for (std::size_t i = 0; i < at.size(); ++i)
    if (kept[i]) present[std::size_t(at[i])] = true;
  // Everything above `row` is already final, so a kept card meant for this position also stands at
  // `row` in items_.
  for (int row = 0; row < int(items.size());) {
    if (present[std::size_t(row)]) {
      const std::size_t r = std::size_t(row);
      DueCardItem& held = items_[r];
      DueCardItem& next = items[r];
      // The held text goes into the new item before the comparison below, so an unchanged card is
      // not repainted for lacking it. A changed amount clears the flag instead, and the next
      // painting asks again.
      if (shownAmount(held.entry) == shownAmount(next.entry)) next.amountText = held.amountText;
      else requested_[r] = false;
      if (!(held.entry == next.entry) || held.trail != next.trail || held.processing != next.processing ||
          held.amountText != next.amountText) {
        held = std::move(next);
        Q_EMIT dataChanged(index(row), index(row));
      }
      ++row;
      continue;
    }
    int last = row;
    while (last + 1 < int(items.size()) && !present[std::size_t(last + 1)]) ++last;
    for (int r = row; r <= last; ++r) {
      DueCardItem& next = items[std::size_t(r)];
      if (const auto moved = movedTexts.find(keyOf(next));
          moved != movedTexts.end() && moved->second.first == shownAmount(next.entry))
        next.amountText = moved->second.second;
    }
    beginInsertRows({}, row, last);
    items_.insert(items_.begin() + row, std::make_move_iterator(items.begin() + row),
                  std::make_move_iterator(items.begin() + last + 1));
    // False also for a moved card that brought its text along, since requestAmount returns early
    // when a text is there.
    requested_.insert(requested_.begin() + row, std::size_t(last - row + 1), false);
    endInsertRows();
    row = last + 1;
  }
  indexRows();
}

// Called on each painting, so the flag lets one request through until the amount changes or the
// card is inserted anew. It is set before request_ runs, so a repaint caused by the request does
// not ask again.
void DueEntryModel::requestAmount(int row) const {
  if (row < 0 || row >= int(items_.size()) || items_[std::size_t(row)].amountText || requested_[std::size_t(row)]) return;
  requested_[std::size_t(row)] = true;
  if (request_) request_(row);
}

void DueEntryModel::setAmountText(int row, const std::string& contractId, double amount, const QString& text) {
  // The card may have moved since it asked: a request made from row 4 is stored in row 2 if the
  // contract stands there now. Without an index entry the given row is used, and the id check
  // below still guards it.
  if (const auto it = rowOf_.find(contractId); it != rowOf_.end()) row = it->second;
  if (row < 0 || row >= int(items_.size())) return;
  DueCardItem& item = items_[std::size_t(row)];
  // An answer for a card that moved on is dropped; the card asked again when its amount changed.
  if (keyOf(item) != contractId || shownAmount(item.entry) != amount) return;
  item.amountText = text;
  Q_EMIT dataChanged(index(row), index(row));
}

int DueEntryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

// Gives out only the tenant's name, as text and for accessibility; the delegate reads the rest of
// a card straight from items().
QVariant DueEntryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(items_.size())) return {};
  const DueCardItem& item = items_[index.row()];
  if (role == Qt::DisplayRole) return tenantName(item.entry.tenant);
  if (role == Qt::AccessibleTextRole) return tenantName(item.entry.tenant);
  return {};
}

DueCardDelegate::DueCardDelegate(const DueEntryModel* model, std::shared_ptr<Clock> clock, ActionHandler onAction,
                                 QObject* parent)
    : QStyledItemDelegate(parent), model_(model), clock_(std::move(clock)), onAction_(std::move(onAction)) {}

QSize DueCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // A valid tile size means the grid, where all cards are equal. In the list a card takes the
  // view's width, or 360 while there is none.
  if (tile_.isValid()) return tile_;
  return {option.rect.width() > 0 ? option.rect.width() : 360, kDueItemExtent};
}

QRect DueCardDelegate::cardRect(const QRect& itemRect) const {
  // The list keeps an 8-pixel gap below each card; the grid one around each tile.
  return tile_.isValid() ? itemRect.adjusted(kDueTileInset, kDueTileInset, -kDueTileInset, -kDueTileInset) : itemRect.adjusted(0, 0, 0, -(kDueItemExtent - kDueTileHeight));
}

// Chips for the trail's entries except the last, laid from the left until one no longer fits.
// Since it stops there and skips none, chip i is trail entry i, which editorEvent relies on when
// it reports a click.
std::vector<QRect> DueCardDelegate::trailRects(const QRect& card, const DueCardItem& item) const {
  std::vector<QRect> rects;
  if (item.trail.size() < 2) return rects;
  // Has to be the font paint() sets for the chips, or their texts would not fit the measured
  // widths.
  const QFontMetrics fm(appFont(11, 600));
  int x = card.left() + kPad;
  // With a phone number, 2 * 32 + 8 = 72 pixels on the right stay free for the message and call
  // buttons.
  const int right = card.right() - kPad - (hasPhone(item.entry) ? 2 * kRound + 8 : 0);
  for (std::size_t i = 0; i + 1 < item.trail.size(); ++i) {
    const int w = fm.horizontalAdvance(QString::fromStdString(item.trail[i].propertyName)) + 16;
    if (x + w > right) break;
    rects.emplace_back(x, card.top() + kPad, w, 24);
    x += w + 16;  // room for the chevron
  }
  return rects;
}

// The one place that says where a card's clickable parts are. A part the card does not have, or a
// row outside the model, gives a null rectangle, which contains no point and so is never hit.
QRect DueCardDelegate::actionRect(const QRect& itemRect, int row, DueCardAction action, int trailIndex) const {
  if (row < 0 || row >= int(model_->items().size())) return {};
  const DueCardItem& item = model_->items()[row];
  const QRect card = cardRect(itemRect);
  switch (action) {
    case DueCardAction::open:
      return card;
    case DueCardAction::message:
      if (!hasPhone(item.entry)) return {};
      // Starts 84 pixels left of the card's right edge and the call button 44, which leaves 8
      // between the two circles. The 4 pixels upward centre a 32-pixel button on the 24-pixel chip
      // row.
      return {card.right() - kPad - 2 * kRound - 8, card.top() + kPad - 4, kRound, kRound};
    case DueCardAction::call:
      if (!hasPhone(item.entry)) return {};
      return {card.right() - kPad - kRound, card.top() + kPad - 4, kRound, kRound};
    case DueCardAction::avatar:
      return {card.left() + kPad, card.top() + 84, kAvatar, kAvatar};
    case DueCardAction::record:
      // Measured from the card's bottom, unlike the other parts, which hang from its top.
      return {card.left() + kPad, card.bottom() - kPad - kButtonHeight, card.width() - 2 * kPad, kButtonHeight};
    case DueCardAction::trail: {
      const auto rects = trailRects(card, item);
      return trailIndex >= 0 && trailIndex < int(rects.size()) ? rects[trailIndex] : QRect();
    }
  }
  return {};
}

void DueCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.row() >= int(model_->items().size())) return;
  // Amounts are asked for here, so cards that have not yet been scrolled into view cause no
  // requests.
  model_->requestAmount(index.row());
  const DueCardItem& item = model_->items()[index.row()];
  const DueEntry& e = item.entry;
  const QRect card = cardRect(option.rect);
  p->save();
  p->setOpacity(opacity_);
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(QPen(theme().outlineVariant, 1));
  p->setBrush(cardSurfaceColor());
  // The half pixel puts the 1-pixel outline on whole pixels, which antialiasing would otherwise
  // blur over two.
  p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

  // Ancestor trail, or "Standalone".
  const QColor muted = theme().onSurfaceVariant;
  // The same limit as in trailRects, which gives no chips below two entries.
  if (item.trail.size() < 2) {
    paintIcon(*p, QRectF(card.left() + kPad, card.top() + kPad + 4, 16, 16), icons::home(), muted);
    QFont italic = appFont(12, 500);
    italic.setItalic(true);
    p->setFont(italic);
    p->setPen(muted);
    p->drawText(QRect(card.left() + kPad + 22, card.top() + kPad, 200, 24), Qt::AlignVCenter, translate("standalone"));
  } else {
    const auto rects = trailRects(card, item);
    p->setFont(appFont(11, 600));
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const PropertyModel& node = item.trail[i];
      const QColor tint = propertyTypeColor(QString::fromStdString(node.propertyType.value_or("")));
      p->setPen(Qt::NoPen);
      p->setBrush(withAlpha(tint, 36));
      p->drawRoundedRect(rects[i], 12, 12);
      p->setPen(theme().onSurface);
      p->drawText(rects[i], Qt::AlignCenter, QString::fromStdString(node.propertyName));
      // Only between two chips that are drawn; the 14-pixel icon fits the 16-pixel gap that
      // trailRects leaves.
      if (i + 1 < rects.size())
        paintIcon(*p, QRectF(rects[i].right() + 2, rects[i].top() + 5, 14, 14), icons::chevronRight(), muted,
                  option.direction);
    }
  }
  if (hasPhone(e)) {
    const QRect msg = actionRect(option.rect, index.row(), DueCardAction::message);
    const QRect call = actionRect(option.rect, index.row(), DueCardAction::call);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(QColor(0x1E88E5), 40));
    p->drawEllipse(msg);
    paintIcon(*p, QRectF(msg).adjusted(7, 7, -7, -7), icons::message(), QColor(0x1E88E5));
    p->setBrush(withAlpha(QColor(0x43A047), 40));
    p->drawEllipse(call);
    ensureAuthAssets();
    paintIcon(*p, QRectF(call).adjusted(8, 8, -8, -8), icons::phone(), QColor(0x43A047));
  }

  // Status line and the due date.
  const int days = static_cast<int>(daysUntilDue(e.dueDate, clock_->now()));
  const QColor status = dueStatusColor(days);
  QColor strong = status;
  strong.setAlpha(255);
  const DueStanding standing = dueStandingOfDays(days);
  paintIcon(*p, QRectF(card.left() + kPad, card.top() + 44, 18, 18),
            standing == DueStanding::overdue    ? icons::warning()
            : standing == DueStanding::dueToday ? icons::notifications()
                                                : icons::timer(),
            strong);
  p->setFont(appFont(14, 700));
  p->setPen(strong);
  p->drawText(QRect(card.left() + kPad + 24, card.top() + 40, card.width() - 2 * kPad - 24, 24), Qt::AlignVCenter,
              dueStatusText(days));
  p->setFont(appFont(12, 500));
  p->setPen(material::grey());
  p->drawText(QRect(card.left() + kPad + 24, card.top() + 62, card.width() - 2 * kPad, 18), Qt::AlignVCenter,
              formatAppDate(e.dueDate));

  // Picture and three lines.
  const QRect avatar = actionRect(option.rect, index.row(), DueCardAction::avatar);
  p->setPen(Qt::NoPen);
  p->setBrush(mutedFillColor());
  p->drawRoundedRect(avatar, 12, 12);
  paintPerson(*p, QRectF(avatar).adjusted(22, 20, -22, -20), placeholderIconColor());
  const int textX = avatar.right() + 12;
  const int textW = card.right() - kPad - textX;
  p->setFont(appFont(14, 700));
  p->setPen(theme().onSurface);
  // Made after setFont, because the metrics have to be those of the font the name is drawn in.
  const QFontMetrics nameMetrics(p->font());
  p->drawText(QRect(textX, avatar.top() + 2, textW, 24), Qt::AlignVCenter,
              nameMetrics.elidedText(tenantName(e.tenant), Qt::ElideRight, textW));
  p->setFont(appFont(12, 500));
  p->setPen(muted);
  const QFontMetrics small(p->font());
  const QString place = translate(typeKey(e.propertyType)) + ": " +
                        (e.propertyName ? QString::fromStdString(*e.propertyName) : translate("unknown"));
  p->drawText(QRect(textX, avatar.top() + 32, textW, 22), Qt::AlignVCenter,
              small.elidedText(place, Qt::ElideRight, textW));
  const QString paid = translate("paid") + ": " +
                       QStringLiteral("%1/%2 %3").arg(e.totalDurationPaidFor).arg(e.contractDuration)
                           .arg(translate(e.contractDuration == 1 ? "month" : "months"));
  p->drawText(QRect(textX, avatar.top() + 60, textW, 22), Qt::AlignVCenter, small.elidedText(paid, Qt::ElideRight, textW));

  // Amount and cycle.
  const int amountY = avatar.bottom() + 8;
  p->setFont(appFont(15, 700));
  p->setPen(theme().onSurface);
  // The dots stand until setAmountText stores the text, whose dataChanged brings the card here
  // again.
  p->drawText(QRect(card.left() + kPad, amountY, card.width() / 2, 24), Qt::AlignVCenter,
              item.amountText.value_or(QStringLiteral("...")));
  p->setFont(appFont(12, 500));
  p->setPen(muted);
  p->drawText(QRect(card.left() + card.width() / 2, amountY, card.width() / 2 - kPad, 24), Qt::AlignVCenter | Qt::AlignRight,
              translate("per") + " " + perCycleText(e.agreement));

  // The action button.
  const QRect button = actionRect(option.rect, index.row(), DueCardAction::record);
  // Processing comes first: a card being processed shows neither the orange fill nor the call for
  // action.
  const bool required = !item.processing && showsActionRequired(e);
  QColor fill = required ? QColor(0xFB8C00) : theme().primary;
  if (item.processing) fill = theme().disabled;
  // The number marks the button's state: 2 processing, 1 action required, 0 plain. Only a change
  // of this number starts a fade.
  paintRecordButton(p, button, e.contract.contractId.value_or(""),
                    {item.processing ? 2 : required ? 1 : 0,
                     translate(item.processing ? "processing" : required ? "actionRequired" : "recordPayment"), fill,
                     required ? QColor(Qt::white) : theme().onPrimary});
  p->restore();
}

// Compares the wanted look with the one last painted for the contract and fades between them when
// the state differs. The first painting has nothing to compare with and shows the look at once.
// The state is kept per contract id, not per row, so a fade follows its card when rows move.
void DueCardDelegate::paintRecordButton(QPainter* p, const QRect& button, const std::string& contractId,
                                        const ButtonLook& now) const {
  const auto shown = shownButtons_.find(contractId);
  if (shown != shownButtons_.end() && shown->second.kind != now.kind) {
    ButtonFade& fade = buttonFades_[contractId];
    if (!fade.animation) {
      // Made at the contract's first change and reused afterwards. The delegate is its parent and
      // deletes it, and a parent cannot be const, hence the cast.
      fade.animation = new QVariantAnimation(const_cast<DueCardDelegate*>(this));
      fade.animation->setDuration(kRecordButtonFadeMs);
      fade.animation->setStartValue(0.0);
      fade.animation->setEndValue(1.0);
      // Each step only asks for a repaint; the painting then reads the animation's current value
      // below.
      connect(fade.animation, &QVariantAnimation::valueChanged, this, [this] {
        if (repaint_) repaint_();
      });
    }
    // Taken before shownButtons_ is overwritten below, as the old look is lost after that.
    fade.from = shown->second;
    // start() does nothing on a running animation, so a second change during a fade needs the stop
    // to begin again from 0.
    fade.animation->stop();
    fade.animation->start();
  }
  shownButtons_[contractId] = now;
  const auto fading = buttonFades_.find(contractId);
  // Halfway through the 300 ms t is 0.5: the fill is an even mix and both labels are drawn at half
  // strength. Without a running fade t is 1 and only the new look shows.
  const qreal t = fading != buttonFades_.end() && fading->second.animation->state() == QAbstractAnimation::Running
                      ? fading->second.animation->currentValue().toReal()
                      : 1.0;
  const ButtonLook& from = t < 1.0 ? fading->second.from : now;
  p->setPen(Qt::NoPen);
  p->setBrush(mixedColor(from.fill, now.fill, t));
  p->drawRoundedRect(button, 12, 12);
  p->setFont(appFont(13, 600));
  if (t < 1.0) {
    // setOpacity replaces the painter's value instead of multiplying it, so the card's own opacity
    // has to be worked in each time.
    p->setOpacity(opacity_ * (1.0 - t));
    p->setPen(from.text);
    p->drawText(button, Qt::AlignCenter, from.label);
  }
  p->setOpacity(opacity_ * t);
  p->setPen(now.text);
  p->drawText(button, Qt::AlignCenter, now.label);
  p->setOpacity(opacity_);
}

// Null while the contract's button has not changed state yet. The delegate keeps ownership of the
// animation.
QVariantAnimation* DueCardDelegate::labelFade(const std::string& contractId) const {
  const auto it = buttonFades_.find(contractId);
  return it == buttonFades_.end() ? nullptr : it->second.animation;
}

bool DueCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease || !onAction_) return false;
  const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
  const int row = index.row();
  if (row >= int(model_->items().size())) return false;
  const DueCardItem& item = model_->items()[row];
  // The small targets are tried before the card, which contains them all; tested first, `open`
  // would take every click.
  for (DueCardAction a : {DueCardAction::message, DueCardAction::call, DueCardAction::avatar, DueCardAction::record}) {
    if (!actionRect(option.rect, row, a).contains(pos)) continue;
    // Reported as handled without an action, so that a click on the busy button does not fall
    // through and open the card.
    if (a == DueCardAction::record && item.processing) return true;
    // The handler may change the model's items, so `item` is not used after this call.
    onAction_(row, a, 0);
    return true;
  }
  const auto rects = trailRects(cardRect(option.rect), item);
  for (int i = 0; i < int(rects.size()); ++i) {
    if (rects[i].contains(pos)) {
      onAction_(row, DueCardAction::trail, i);
      return true;
    }
  }
  // Reached when no smaller target was hit, including the place of the phone buttons on a card
  // without a number.
  if (cardRect(option.rect).contains(pos)) {
    onAction_(row, DueCardAction::open, 0);
    return true;
  }
  return false;
}

}  // namespace tenvora
