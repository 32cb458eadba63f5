/*
 * Edits a working copy of the catalogue's advanced filters and hands it to the shared holder only
 * in apply(), so leaving the sheet another way changes nothing there. Chip taps alter a copy of
 * working_ and pass it to change(), which redraws the whole body. Sliders write straight into
 * working_ and refresh only their own text during a drag, because a rebuild replaces every slider
 * widget. Each rebuild refills sliders_ and uses it to carry keyboard focus from the old slider to
 * its successor.
 */
#include "features/property/presentation/catalogue/AdvancedFilterSheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/OptionChip.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/RangeSlider.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"

namespace tenvora {
namespace {

// One slider's key, upper end and number of steps; the lower end is 0 for all of them. The key
// also serves as the section's title key and in the widgets' object names.
struct RangeSpec {
  std::string key;
  double max;
  int divisions;
};
// Area runs to 10000 in 100 divisions, so a step is 100; the two counts run to 10 in steps of 1.
const std::vector<RangeSpec> kRanges{{"propertyArea", 10000, 100}, {"bedroomCount", 10, 10}, {"bathroomCount", 10, 10}};

// Area drops its fraction while counts are rounded: 149.9 shows as 149 with the unit, a count of
// 2.6 as 3.
QString rangeText(const std::string& key, double v) {
  if (key == "propertyArea") return QString::number(qint64(v)) + " " + translate("sqm");
  return QString::number(qRound64(v));
}

// Returns a reference into f, so callers can write through it. A key that is neither area nor
// bedrooms lands on the bathroom range.
FilterRange& rangeOf(AdvancedPropertyFilters& f, const std::string& key) {
  return key == "propertyArea" ? f.areaRange : key == "bedroomCount" ? f.bedroomRange : f.bathroomRange;
}

void toggle(std::set<std::string>& set, const std::string& v) {
  // erase returns how many entries it removed; 0 means the value was absent, so it is added.
  if (!set.erase(v)) set.insert(v);
}

}  // namespace

AdvancedFilterSheet::AdvancedFilterSheet(std::shared_ptr<CatalogueFilterHolder> holder, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)) {
  ensureCatalogueAssets();
  setObjectName("advancedFilterSheet");
  // A copy, so edits stay in the sheet. Without a holder, working_ keeps its initial value.
  if (holder_) working_ = holder_->state().advancedFilters;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 8);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 8, 16, 0);
  header->addWidget(new IconView(icons::tune(), 22, [] { return theme().primaryColor; }));
  header->addWidget(newTextView(UiString("advancedFilters"), appFont(18, 700), [] { return theme().onSurface; }), 1);
  outer->addLayout(header);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  body_ = new QVBoxLayout(content);
  body_->setContentsMargins(8, 8, 8, 8);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  rebuild();
}

void AdvancedFilterSheet::change(AdvancedPropertyFilters next) {
  working_ = std::move(next);
  rebuild();
}

void AdvancedFilterSheet::tapType(const std::string& type) {
  auto next = working_;
  toggle(next.propertyTypes, type);
  change(std::move(next));
}
void AdvancedFilterSheet::tapStatus(const std::string& status) {
  auto next = working_;
  toggle(next.occupancyStatuses, status);
  change(std::move(next));
}
void AdvancedFilterSheet::tapDataConflict(const std::string& which) {
  auto next = working_;
  // The flag refers into next, so working_ stays untouched until change(). Any name other than
  // "doubleOccupied" selects orphanLease.
  auto& flag = which == "doubleOccupied" ? next.doubleOccupied : next.orphanLease;
  // On, or back to unset: never false from here.
  flag = flag == true ? std::nullopt : std::optional<bool>(true);
  change(std::move(next));
}
void AdvancedFilterSheet::tapTasks(bool value) {
  auto next = working_;
  // Tapping the chosen value unsets it and tapping the other one switches: from unset,
  // tapTasks(true) gives true, tapTasks(false) then gives false, and a second tapTasks(false)
  // gives unset. The two chips are therefore never both selected.
  next.unresolvedTasks = next.unresolvedTasks == value ? std::nullopt : std::optional<bool>(value);
  change(std::move(next));
}
// This setter and the two below replace both ends at once and redraw, so the slider, its text and
// its "clear" button agree with the new range.
void AdvancedFilterSheet::setArea(double s, double e) {
  working_.areaRange = {s, e};
  rebuild();
}
void AdvancedFilterSheet::setBedrooms(double s, double e) {
  working_.bedroomRange = {s, e};
  rebuild();
}
void AdvancedFilterSheet::setBathrooms(double s, double e) {
  working_.bathroomRange = {s, e};
  rebuild();
}
void AdvancedFilterSheet::clearRange(const std::string& which) {
  auto next = working_;
  // The cast only satisfies rangeOf's non-const parameter; the shared defaults are read and next
  // alone is written.
  rangeOf(next, which) = rangeOf(const_cast<AdvancedPropertyFilters&>(defaultAdvancedFilters()), which);
  change(std::move(next));
}
void AdvancedFilterSheet::clearAll() { change(defaultAdvancedFilters()); }
bool AdvancedFilterSheet::showsClearAll() const { return hasActiveAdvancedFilters(working_); }

void AdvancedFilterSheet::apply() {
  // The filters are handed over before the route closes; without a holder the sheet just closes.
  if (holder_) (void)holder_->applyAdvancedFilters(working_);
  closeTopRoute(this);
}

QString AdvancedFilterSheet::rangeLine(const std::string& which) const {
  const FilterRange& r = rangeOf(const_cast<AdvancedPropertyFilters&>(working_), which);
  return rangeText(which, r.start) + " - " + rangeText(which, r.end);
}

// Null for an unknown key. The pointer is good only until the next rebuild, which replaces the
// sliders.
RangeSlider* AdvancedFilterSheet::slider(const std::string& which) const {
  auto it = sliders_.find(which);
  return it == sliders_.end() ? nullptr : it->second;
}

void AdvancedFilterSheet::rebuild() {
  // A slider being dragged keeps its widget; only the texts around it change.
  QWidget* focus = focusWidget();
  int focusedThumb = -1;
  std::string focusedKey;
  for (const auto& [k, s] : sliders_)
    if (s == focus) {
      // Kept as key and thumb rather than as a pointer, since the widget itself is about to be
      // replaced.
      focusedKey = k;
      focusedThumb = s->focusedThumb();
    }
  // takeAt passes ownership of the layout item to the caller, so it is deleted here. The widget is
  // only scheduled for deletion, because a rebuild can start inside the callback of a chip or
  // button it contains; hiding it takes it off the screen at once.
  while (QLayoutItem* item = body_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The old pointers name widgets awaiting deletion, so they are dropped before new sliders are
  // registered.
  sliders_.clear();
  // Appends a section to the body right away, so the order of the calls below is the order on
  // screen.
  const auto chipSection = [this](const QString& titleKey, std::vector<QWidget*> chips) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 12, 10);
    row->setSpacing(6);
    for (QWidget* c : chips) row->addWidget(c);
    row->addStretch(1);
    body_->addWidget(new SectionCard({.title = UiString(titleKey), .body = {box}}));
  };
  std::vector<QWidget*> types;
  // The callbacks can hold the bare pointer because string literals live as long as the program.
  for (const char* t : {"site", "building", "floor", "room"})
    types.push_back(new OptionChip(UiString(t), propertyTypeIcon(std::optional<std::string>(t)), working_.propertyTypes.count(t) > 0,
                                   [this, t] { tapType(t); }));
  chipSection("propertyType", types);
  std::vector<QWidget*> statuses;
  for (const char* s : {kVacant, kPartiallyOccupied, kRentedSp, kPending})
    statuses.push_back(new OptionChip(UiString(s), icons::tenant(), working_.occupancyStatuses.count(s) > 0,
                                      [this, s] { tapStatus(s); }));
  chipSection("occupancyStatus", statuses);
  chipSection("dataIntegrity",
              {new OptionChip(UiString("doubleOccupied"), icons::people(), working_.doubleOccupied == true,
                              [this] { tapDataConflict("doubleOccupied"); }),
               new OptionChip(UiString("orphanLease"), icons::warning(), working_.orphanLease == true,
                              [this] { tapDataConflict("orphanLease"); })});
  chipSection("expenseStatus",
              {new OptionChip(UiString("unresolvedTasks"), icons::task(), working_.unresolvedTasks == true, [this] { tapTasks(true); }),
               new OptionChip(UiString("noUnresolvedTasks"), icons::check(), working_.unresolvedTasks == false,
                              [this] { tapTasks(false); })});
  for (const auto& range : kRanges) {
    const FilterRange r = rangeOf(working_, range.key);
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 0, 12, 10);
    auto* line = new QHBoxLayout;
    auto* text = newTextView([this, k = range.key] { return rangeLine(k); }, appFont(13, 600), [] { return theme().onSurface; });
    text->setObjectName(QString::fromStdString("rangeLine_" + range.key));
    line->addWidget(text, 1);
    // The button shows only when the range is narrower than the full scale: bedrooms 2 to 10 get
    // one, 0 to 10 do not.
    if (r.start != 0 || r.end != range.max) {
      auto* clear = new CraftedButton({.label = UiString("clear"), .onPressed = [this, k = range.key] { clearRange(k); },
                                       .icon = icons::close()});
      clear->setObjectName(QString::fromStdString("clearRange_" + range.key));
      line->addWidget(clear);
    }
    col->addLayout(line);
    const std::string key = range.key;
    // Both rebuilds wait on a zero-delay timer, so the slider's own callback has returned before
    // the slider is hidden and replaced. Passing this as the context cancels the call if the sheet
    // is destroyed first.
    auto* slider = new RangeSlider({.minimum = 0, .maximum = range.max, .divisions = range.divisions, .start = r.start,
                                    .end = r.end, .label = [key](double v) { return rangeText(key, v); },
                                    .onChanged = [this, key, text](double s, double e) {
                                      // Written directly rather than through change(), which would
                                      // replace the slider in the middle of a drag.
                                      rangeOf(working_, key) = {s, e};
                                      text->setUiText([this, key] { return rangeLine(key); });
                                      // Keys redraw the section (its "clear" button); a drag waits for its end.
                                      if (QGuiApplication::mouseButtons() == Qt::NoButton)
                                        QTimer::singleShot(0, this, [this] { rebuild(); });
                                    },
                                    .onDragEnded = [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); }});
    slider->setObjectName(QString::fromStdString("range_" + range.key));
    sliders_[range.key] = slider;
    col->addWidget(slider);
    body_->addWidget(new SectionCard({.title = UiString(QString::fromStdString(range.key)), .body = {box}}));
  }
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(8, 4, 8, 0);
  if (showsClearAll()) {
    auto* clearAllButton = new CraftedButton({.label = UiString("clearAll"), .onPressed = [this] { clearAll(); }});
    clearAllButton->setObjectName("clearAll");
    row->addWidget(clearAllButton);
  }
  auto* applyButton = new CraftedButton({.label = UiString("applyFilters"), .onPressed = [this] { apply(); },
                                         .backgroundColor = ColorRef([] { return theme().primaryColor; }),
                                         .labelColor = ColorRef([] { return QColor(Qt::white); }),
                                         .fullWidth = true});
  applyButton->setObjectName("applyFilters");
  row->addWidget(applyButton, 1);
  body_->addWidget(actions);
  // Runs last because the lookup must find the new slider; without it, each key press that redraws
  // the body would cost the slider its focus.
  if (!focusedKey.empty())
    if (auto* s = slider(focusedKey)) {
      s->setFocus();
      s->setFocusedThumb(focusedThumb);
    }
}

}  // namespace tenvora
