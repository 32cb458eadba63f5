/*
 * Couples a segmented control to a swipeable pager, with in_.selected as the one record of the
 * current tab. A tap goes through select(), which animates the pager; a swipe comes back through
 * the pager's position callback, which updates the control. Both paths call ensurePage(), so a
 * page is built only when it is first approached, and both report the new tab through onSelected.
 */
#include "features/details/presentation/details/DetailsLowerTabs.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/SlidingSegmentedControl.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SwipePageView.h"
#include "features/details/presentation/logs/PropertyLogSection.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

DetailsLowerTabs::DetailsLowerTabs(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
  // The remembered tab may not exist for this node: with two pages a saved 2 becomes 1.
  in_.selected = std::clamp(in_.selected, 0, pageCount() - 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  std::vector<SlidingSegmentedControl::Segment> segments;
  const char* keys[] = {"expenses", "issues", "owners"};
  const UiIcon looks[] = {icons::payments(), icons::warning(), icons::people()};
  for (int i = 0; i < pageCount(); ++i) {
    // The tint reads in_.selected each time it is called, so a button's colour follows the
    // selection without being set again.
    auto tint = [this, i] { return in_.selected == i ? QColor(Qt::white) : theme().primary; };
    buttons_[size_t(i)] = new CraftedButton({.label = UiString(keys[i]),
                                             .icon = looks[i],
                                             .iconColor = tint,
                                             .iconSize = 18,
                                             .labelColor = tint,
                                             .fontWeight = 700,
                                             .padding = {12, 6, 12, 6},
                                             .transparent = true,
                                             .passive = true});
    buttons_[size_t(i)]->setObjectName(QStringLiteral("sectionTab%1").arg(i));
    segments.push_back({i, buttons_[size_t(i)]});
  }
  segments_ = new SlidingSegmentedControl({.segments = std::move(segments),
                                           .selected = in_.selected,
                                           .onValueChanged = [this](int key) { select(key); }});
  column->addWidget(segments_, 0, Qt::AlignHCenter);
  pager_ = new SwipePageView(this);
  pager_->setFixedHeight(kPageHeight);
  pager_->setPageCount(pageCount());
  pager_->jumpTo(in_.selected);
  // At position 0.4 both page 0 and page 1 are built, so the page being dragged in is never blank.
  pager_->onPositionChanged = [this](double position) {
    ensurePage(int(std::floor(position)));
    ensurePage(int(std::ceil(position)));
    // During an animation select() has already stored the target; without this return, going from
    // 0 to 2 would briefly select tab 1.
    if (pager_->motion()->state() == QAbstractAnimation::Running) return;
    const int rounded = int(std::lround(position));
    if (rounded == in_.selected) return;
    in_.selected = rounded;
    segments_->setSelected(rounded);
    if (in_.onSelected) in_.onSelected(rounded);
  };
  column->addWidget(pager_);
  // The callback was set after jumpTo(), so the opening page is built explicitly.
  ensurePage(in_.selected);
}

void DetailsLowerTabs::retranslate() {
  const char* keys[] = {"expenses", "issues", "owners"};
  for (int i = 0; i < pageCount(); ++i) buttons_[size_t(i)]->setLabel(UiString(keys[i]));
  segments_->updateSegmentWidths();
  // logSection() gives null for a log page not built yet; such a page needs no update here.
  for (int i = 0; i < 2; ++i)
    if (auto* section = logSection(i)) section->retranslate();
  if (owners_) owners_->retranslate();
}

// An index out of range is ignored. The selection is stored before the animation starts, and
// onSelected is called even when the tab is already current.
void DetailsLowerTabs::select(int index) {
  if (index < 0 || index >= pageCount()) return;
  in_.selected = index;
  segments_->setSelected(index);
  ensurePage(index);
  pager_->animateTo(index, std::chrono::milliseconds(kAnimationMs), cubicCurve(0.25, 0.1, 0.25, 1.0));
  if (in_.onSelected) in_.onSelected(index);
}

// Does nothing for an index out of range or a page that exists, so it can be called on every
// position change.
void DetailsLowerTabs::ensurePage(int index) {
  if (index < 0 || index >= pageCount() || pager_->pageAt(index)) return;
  if (index < 2) {
    // Without a factory the section is given a null holder.
    auto bloc = in_.makeLogBloc ? in_.makeLogBloc() : nullptr;
    pager_->setPage(index, new PropertyLogSection(bloc, in_.propertyId, in_.userId,
                                                  index == 0 ? LogType::expense : LogType::issue, in_.env));
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Built from in_, which setOwners() keeps up to date, so a card created late still starts with
  // the latest owners.
  owners_ = new OwnersCard(in_.owners, in_.addOwnerEnabled, in_.ownerActions);
  auto* inner = new QWidget;
  auto* c = new QVBoxLayout(inner);
  c->setContentsMargins(0, 0, 0, 0);
  c->addWidget(owners_);
  c->addStretch(1);
  scroll->setWidget(inner);
  pager_->setPage(index, scroll);
}

// Stores the values even when the owners page has not been built, for ensurePage() to use later.
void DetailsLowerTabs::setOwners(std::vector<PropertyOwner> owners, bool addEnabled) {
  in_.owners = owners;
  in_.addOwnerEnabled = addEnabled;
  if (owners_) {
    owners_->setOwners(std::move(owners));
    owners_->setAddEnabled(addEnabled);
  }
}

// Null for the owners page and for a log page that has not been visited, so callers must check the
// result.
PropertyLogSection* DetailsLowerTabs::logSection(int index) const {
  return index < 2 ? qobject_cast<PropertyLogSection*>(pager_->pageAt(index)) : nullptr;
}

}  // namespace tenvora
