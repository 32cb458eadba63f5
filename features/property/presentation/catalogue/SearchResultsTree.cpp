/*
 * Shows search results as a lazily built grid, one section per result group, or a message with a
 * clear button when no group holds a result. The constructor decides between the two once and
 * fills the layout; the grid later calls back for headers and cards as they are needed. Those
 * callbacks find their data by index in groups_, so the groups must keep their order and number
 * while the grid lives.
 */
#include "features/property/presentation/catalogue/SearchResultsTree.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LazyGrid.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"
#include "features/property/domain/UnitOrdering.h"

namespace tenvora {
namespace {

// A header chip: the node's type icon and its name, elided; a tap opens the node.
class ChainChip : public QWidget {
 public:
  ChainChip(const PropertyModel& node, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto* r = new QHBoxLayout(this);
    r->setContentsMargins(8, 4, 8, 4);
    r->setSpacing(4);
    const QColor tint = propertyTypeColor(QString::fromStdString(node.propertyType.value_or("")));
    r->addWidget(new IconView(propertyTypeIcon(node.propertyType), 16, [tint] { return tint; }));
    // The label's lambda keeps copies of type and name, because node is only a reference and the
    // lambda is kept beyond this constructor.
    auto* name = newTextView([type = node.propertyType, stored = node.propertyName] { return shownNodeName(type, stored); },
                             appFont(13, 600), [] { return theme().onSurface; });
    name->setTextFormat(Qt::PlainText);
    name->setElided(true);
    name->setMaximumWidth(180);
    r->addWidget(name);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    if (onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

SearchResultsTree::SearchResultsTree(std::vector<ResultGroup> groups, QString text, PropertyListInputs inputs,
                                     std::function<void()> onClearFilters, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), in_(std::move(inputs)) {
  ensureCatalogueAssets();
  setObjectName("SearchResultsList");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  std::size_t count = 0;
  for (const auto& g : groups_) count += g.results.size();
  // What counts is the sum of results, not the number of groups: three groups without results also
  // lead to the empty view.
  if (count == 0) {
    auto* box = new QWidget;
    box->setObjectName("noSearchResults");
    auto* col = new QVBoxLayout(box);
    col->addStretch(1);
    col->addWidget(new IconView(icons::search(), 64, [] { return theme().hint; }), 0, Qt::AlignHCenter);
    // With no search text only the filters can have emptied the list, so the message names them
    // instead of the search.
    auto* message = newTextView(UiString(text.isEmpty() ? "noPropertiesMatchFilters" : "noSearchResults"),
                                 appFont(15, 600), [] { return theme().onSurfaceVariant; });
    message->setObjectName("noResultsText");
    message->setAlignment(Qt::AlignCenter);
    col->addWidget(message);
    auto* clear = new CraftedButton({.label = UiString("clearFilters"), .onPressed = onClearFilters});
    clear->setObjectName("clearFiltersFromEmpty");
    col->addWidget(clear, 0, Qt::AlignHCenter);
    col->addStretch(2);
    outer->addWidget(box);
    // grid_ stays null on this path, so callers of grid() must expect null.
    return;
  }
  grid_ = new LazyGrid;
  grid_->setObjectName(QString("search-results-%1-%2").arg(text).arg(count));
  grid_->setTileSize(300, 182);
  grid_->setBottomSpace(120);
  grid_->setOuterMargin(LazyGrid::kSpacing);
  // Headers are made as they scroll near, like the cards: a short search can give thousands of groups. They
  // all have the height of one line of chips.
  int headerHeight = 0;
  // makeHeader gives null for a group that has a parent but no chain, so the loop goes on to the
  // first group that has a header. The sample has no parent widget and is deleted here. If no
  // group has a header, the height stays 0.
  for (int g = 0; g < int(groups_.size()) && headerHeight == 0; ++g)
    if (QWidget* sample = makeHeader(g)) {
      headerHeight = sample->sizeHint().height();
      delete sample;
    }
  std::vector<LazyGrid::Section> sections;
  for (int g = 0; g < int(groups_.size()); ++g) {
    const auto& group = groups_[std::size_t(g)];
    LazyGrid::Section section;
    section.count = int(group.results.size());
    // This is the same condition under which makeHeader returns a widget; the two must change
    // together, or a section would reserve height for a header that is null.
    if (!group.parentId || !group.chain.empty()) {
      section.makeHeader = [this, g] { return makeHeader(g); };
      section.headerHeight = headerHeight;
    }
    // Each group adds a section, even one without results, so a section's number is also its index
    // in groups_. The card builder below relies on that.
    sections.push_back(std::move(section));
  }
  grid_->setSections(std::move(sections), [this](int section, int index) -> QWidget* {
    const auto& node = groups_[std::size_t(section)].results[std::size_t(index)];
    auto* card = makePropertyCardHost(node, in_, false);
    if (card) card->setObjectName(QString::fromStdString("search-" + node.propertyId.value_or("")));
    return card;
  });
  outer->addWidget(grid_);
}

// Builds the header for one group: a home icon with a general label when it has no parent id, a
// row of chips when it has a chain, otherwise null. The widget comes back without a parent, so
// whoever asked for it must take it over or delete it.
QWidget* SearchResultsTree::makeHeader(int g) {
  const auto& group = groups_[std::size_t(g)];
  QWidget* header = nullptr;
  if (!group.parentId) {
    header = new QWidget;
    auto* r = new QHBoxLayout(header);
    r->setContentsMargins(8, 6, 8, 2);
    r->addWidget(new IconView(icons::levelHome(), 18, [] { return theme().primaryColor; }));
    r->addWidget(newTextView(UiString("general"), appFont(14, 700), [] { return theme().onSurface; }), 1);
  } else if (!group.chain.empty()) {
    header = new QWidget;
    auto* r = new QHBoxLayout(header);
    r->setContentsMargins(8, 6, 8, 2);
    r->setSpacing(2);
    for (int i = 0; i < int(group.chain.size()); ++i) {
      if (i) r->addWidget(new IconView(icons::chevronRight(), 14, [] { return theme().hint; }));
      // The tap keeps two indices instead of a copy of the node; openChainNode looks the node up
      // when the tap comes.
      r->addWidget(new ChainChip(group.chain[std::size_t(i)], [this, g, i] { openChainNode(g, i); }));
    }
    r->addStretch(1);
  }
  if (header) header->setObjectName(QString::fromStdString("group_" + group.key));
  return header;
}

// Indices outside the groups or the chain are ignored, as is a missing onOpenNode callback.
void SearchResultsTree::openChainNode(int group, int index) {
  if (group < 0 || group >= int(groups_.size())) return;
  const auto& chain = groups_[std::size_t(group)].chain;
  if (index < 0 || index >= int(chain.size())) return;
  if (in_.onOpenNode) in_.onOpenNode(chain[std::size_t(index)]);
}

}  // namespace tenvora
