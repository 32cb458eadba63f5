/*
 * Builds the collection summary card and the tenant tiles that list a contract's payments. The
 * card groups its rows by contract and hands the groups to ContractHistoryGroup together with a
 * height function, so space can be worked out from row counts alone. That function and the tile's
 * own layout both draw on TenantTileMetrics and the spacing constants, which have to change
 * together. Amounts appear as placeholders and are filled in when the asynchronous formatter
 * answers.
 */
#include "features/reminders/presentation/page/HistoryViews.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/reminders/presentation/page/ContractHistoryGroup.h"

namespace tenvora {

namespace {

// Shows "..." until the formatter answers.
TextView* amountLabel(double amount, const AmountFormatter& format, QFont font, std::function<QColor()> color,
                      QWidget* parent) {
  // The view is returned at once and its text is replaced later. The guard turns null if the view
  // is deleted before the formatter answers, so a late answer is dropped.
  auto* view = new TextView(QStringLiteral("..."), font, std::move(color), parent);
  QPointer<TextView> guard(view);
  // The lambda captures nothing and takes its values as parameters, which are copied into the
  // coroutine frame. Captures would live in the lambda object, which is gone when this function
  // returns while the coroutine may still be waiting.
  auto run = [](QPointer<TextView> guard, AmountFormatter format, double amount) -> QCoro::Task<> {
    const QString text = co_await displayAmountText(format, amount, true);
    if (guard) guard->setPlainText(text);
  };
  run(guard, format, amount);
  return view;
}

// Calls its handler on release, and only when the pointer is still inside, so dragging off before
// letting go cancels the click. An empty handler is allowed.
class ClickArea : public QWidget {
 public:
  ClickArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

// Returns row indices, not rows, one list per contract. Groups stand in the order their contract
// first appears and keep the row order inside: contracts A, B, A give {0, 2} and {1}. Rows without
// a contract id share a single group.
std::vector<std::vector<std::size_t>> groupHistoryRows(const std::vector<HistoryRow>& rows) {
  std::vector<std::vector<std::size_t>> groups;
  std::unordered_map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The size of groups is the index a new group would get. For a known contract emplace changes
    // nothing and returns the index stored earlier.
    auto [it, added] = at.emplace(rows[i].contract().contractId.value_or(""), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

QString paymentCountText(int count) {
  // The plural suffix is left out for exactly 1, so 0 takes it as well.
  return QStringLiteral("%1 %2%3").arg(count).arg(translate("paymentCount"), count == 1 ? QString() : translate("s"));
}

CollectionSummaryCard::CollectionSummaryCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setObjectName("collectionSummary_" + o_.titleKey);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);

  auto* title = new TextView(this);
  title->setFont(appFont(15, 700));
  title->setTextKey(o_.titleKey);

  auto* summary = new QWidget(this);
  auto* summaryRow = new QHBoxLayout(summary);
  summaryRow->setContentsMargins(0, 4, 0, 0);
  auto* count = newTextView([n = o_.count] { return paymentCountText(n); }, appFont(12, 600),
                            [] { return theme().primary; }, summary);
  count->setObjectName("paymentCountChip");
  summaryRow->addWidget(count);
  summaryRow->addStretch(1);
  auto* totals = new QVBoxLayout;
  auto* totalCaption = new TextView(summary);
  totalCaption->setFont(appFont(11, 500));
  totalCaption->setTextKey("totalCollected");
  totals->addWidget(totalCaption, 0, Qt::AlignRight);
  total_ = amountLabel(o_.total, o_.formatAmount, appFont(20, 800), [] { return theme().onSurface; }, summary);
  total_->setObjectName("totalCollectedText");
  totals->addWidget(total_, 0, Qt::AlignRight);
  summaryRow->addLayout(totals);

  auto* actions = new QWidget(this);
  auto* actionColumn = new QVBoxLayout(actions);
  actionColumn->setContentsMargins(0, 0, 0, 0);
  actionColumn->setSpacing(4);
  // Without a tax handler there is no button at all and tax_ is not assigned here, whereas the
  // export button below is always built and merely disabled when it has no handler.
  if (o_.onTax) {
    tax_ = new CraftedButton({.label = UiString("tax"), .onPressed = o_.onTax, .fontSize = 12, .padding = {8, 2, 8, 2},
                              .outlined = true},
                             actions);
    tax_->setObjectName("taxButton");
    // Aligned, so the column is as wide as its widest button: unaligned, it takes the narrowest one's
    // maximum and cuts the label.
    actionColumn->addWidget(tax_, 0, Qt::AlignRight);
  }
  export_ = new CraftedButton({.onPressed = o_.onExport,
                               .icon = icons::send(),
                               .iconColor = [] { return theme().primary; },
                               .padding = {6, 6, 6, 6},
                               .transparent = true,
                               .disabled = !o_.onExport,
                               .tooltip = UiString("export")},
                              actions);
  export_->setObjectName("exportButton");
  actionColumn->addWidget(export_, 0, Qt::AlignRight);

  auto* body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 8, 0, 4);
  bodyColumn->setSpacing(6);
  // While loading, the animation takes the place of the groups and groups_ is not updated. Absent
  // rows count as an empty list, which leaves the body blank.
  if (o_.loading) {
    bodyColumn->addWidget(new LoadingAnimation(56, body), 0, Qt::AlignHCenter);
  } else {
    auto rows = o_.rows ? o_.rows : std::make_shared<const std::vector<HistoryRow>>();
    auto groups = groupHistoryRows(*rows);
    // Counted before the groups are moved into the widget below. The metrics there are read once
    // and captured, so measuring many groups does not query the fonts each time.
    groups_ = int(groups.size());
    if (!groups.empty())
      bodyColumn->addWidget(new ContractHistoryGroup(
          std::move(rows), std::move(groups), o_.groupBuilder,
          [m = TenantTileMetrics::current()](int count) { return m.heightFor(count); }, body));
  }

  auto* head = new QWidget(this);
  auto* headColumn = new QVBoxLayout(head);
  headColumn->setContentsMargins(0, 0, 0, 0);
  headColumn->addWidget(title);
  headColumn->addWidget(summary);
  // The notifier gives the starting state and is also passed on as the controller; without one the
  // tile starts collapsed.
  tile_ = new AppExpansionTile({.title = head,
                                .trailing = actions,
                                .children = {body},
                                .initiallyExpanded = o_.expansion && o_.expansion->value(),
                                .controller = o_.expansion,
                                .onExpansionChanged = o_.onExpansion},
                               this);
  outer->addWidget(tile_);
}

void CollectionSummaryCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The one pixel pen is centred on its path, so the rectangle is drawn half a pixel inside the
  // widget; otherwise the outer half of the border would be clipped.
  p.setPen(QPen(theme().outlineVariant, 1));
  p.setBrush(cardSurfaceColor());
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

namespace {

// A tile's parts have heights of their own, so a long history is laid out before its tiles are built.
constexpr int kTileMarginV = 8;
// Between the header and the block of payment lines.
constexpr int kTileSpacing = 6;
// Between two payment lines.
constexpr int kLineSpacing = 4;
// Between the tenant's name and the path chips.
constexpr int kNamesSpacing = 2;

}  // namespace

// Heights follow the current fonts plus a little padding. The 6 added to the path covers the
// chips' 2 pixel margins above and below, and the header is never lower than its 22 pixel icon.
TenantTileMetrics TenantTileMetrics::current() {
  TenantTileMetrics m;
  m.name = QFontMetrics(appFont(13, 700)).height() + 2;
  m.path = QFontMetrics(appFont(11, 500)).height() + 6;
  m.line = QFontMetrics(appFont(12, 600)).height() + 2;
  m.header = std::max(22, m.name + kNamesSpacing + m.path);
  return m;
}

// Must add up to what the TenantContractTile constructor lays out. With a header of 40 and lines
// of 17, three rows need 3 * 17 + 2 * 4 = 59, so the tile is 16 + 40 + 6 + 59 = 121 high. With no
// rows the lines count as 0, which avoids a negative gap.
int TenantTileMetrics::heightFor(int rows) const {
  const int lines = rows > 0 ? rows * line + (rows - 1) * kLineSpacing : 0;
  return 2 * kTileMarginV + header + kTileSpacing + lines;
}

// Reads the font metrics on every call; to measure many tiles, keep one TenantTileMetrics and ask
// that.
int TenantContractTile::heightFor(int rows) { return TenantTileMetrics::current().heightFor(rows); }

TenantContractTile::TenantContractTile(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setObjectName("tenantContractTile");
  const TenantTileMetrics m = TenantTileMetrics::current();
  // The height is fixed from the row count before any child exists. Header, name, path and lines
  // below get fixed heights from the same metrics, so their contents cannot push the tile past it.
  setFixedHeight(m.heightFor(int(o_.rows.size())));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, kTileMarginV, 10, kTileMarginV);
  column->setSpacing(kTileSpacing);
  auto* headerBox = new QWidget(this);
  headerBox->setFixedHeight(m.header);
  auto* header = new QHBoxLayout(headerBox);
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(new IconView(icons::account(), 22, [c = o_.accent] { return c; }, headerBox));
  auto* names = new QVBoxLayout;
  names->setSpacing(kNamesSpacing);
  // Trimming removes the space left over when there is no last name.
  const QString name = QString::fromStdString(o_.tenant.tenantFirstName + " " + o_.tenant.tenantLastName.value_or("")).trimmed();
  auto* nameView = new TextView(name, appFont(13, 700), [] { return theme().onSurface; }, headerBox);
  nameView->setElided(true);
  nameView->setFixedHeight(m.name);
  names->addWidget(nameView);
  auto* pathBox = new QWidget(headerBox);
  pathBox->setFixedHeight(m.path);
  auto* path = new QHBoxLayout(pathBox);
  path->setContentsMargins(0, 0, 0, 0);
  path->setSpacing(4);
  for (std::size_t i = 0; i < o_.path.size(); ++i) {
    const PropertyModel node = o_.path[i];
    // The node is captured by value because the loop variable ends with each pass. The handler
    // gets the clicked node along with the tile's whole chain.
    auto* chip = new ClickArea([this, node] { if (o_.onPath) o_.onPath(node, o_.chain); }, pathBox);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(6, 2, 6, 2);
    chipRow->addWidget(new TextView(QString::fromStdString(node.propertyName), appFont(11, 500),
                                    [] { return theme().onSurfaceVariant; }, chip));
    path->addWidget(chip);
  }
  path->addStretch(1);
  names->addWidget(pathBox);
  header->addLayout(names, 1);
  header->addWidget(amountLabel(o_.total, o_.formatAmount, appFont(14, 700), [] { return theme().primary; }, headerBox));
  column->addWidget(headerBox);
  // All payment lines form one click area that opens the contract. The path chips sit in the
  // header outside it, so a click on a chip does not open the contract too.
  auto* list = new ClickArea(o_.onOpen, this);
  auto* rowsColumn = new QVBoxLayout(list);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(kLineSpacing);
  for (std::size_t i = 0; i < o_.rows.size(); ++i) {
    auto* line = new QWidget(list);
    line->setFixedHeight(m.line);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    // Lines are numbered from 1 in the order the rows were given; nothing is sorted here.
    lineRow->addWidget(new TextView(QString::number(i + 1), appFont(11, 700), [] { return theme().primary; }, line));
    lineRow->addWidget(new TextView(formatAppDate(o_.rows[i].paymentDate), appFont(12), [] { return theme().onSurface; }, line), 1);
    lineRow->addWidget(amountLabel(o_.rows[i].amount, o_.formatAmount, appFont(12, 600), [] { return theme().onSurface; }, line));
    rowsColumn->addWidget(line);
  }
  column->addWidget(list);
  column->addStretch(1);
}

void TenantContractTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = o_.accent;
  // Only the copy used as fill is made translucent; the border keeps the accent as given.
  fill.setAlphaF(0.08);
  p.setPen(QPen(o_.accent, 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

}  // namespace tenvora
