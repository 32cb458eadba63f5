/*
 * Turns the ledger's contracts into the rows the page shows and the rows into section widgets.
 * Contracts pass through allRows, which caches one row per contract, then visibleRows, which
 * applies the view and filters, then currentRows, which remembers the last result, and end in
 * rebuildList. A change of view or filter sets its fields first and rebuilds afterwards, because
 * the rebuild reads them. Widgets are replaced with deleteLater, since a rebuild may start from a
 * signal of the widget being replaced.
 */
#include "features/payments/presentation/ledger/ContractHistoryPage.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <string>

#include "core/calendar/CalendarMode.h"
#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "features/lease/presentation/icons/LeaseIcons.h"

namespace tenvora {

namespace {

long long micros(const DateTime& d) { return d.microsecondsSinceEpoch(); }

// Open contracts first, then by start, latest first.
std::vector<ContractModel> historyOrder(std::vector<ContractModel> contracts) {
  // The sort is stable, so contracts with the same state and start keep the order the ledger gave
  // them.
  std::stable_sort(contracts.begin(), contracts.end(), [](const ContractModel& a, const ContractModel& b) {
    if (a.isOpen() != b.isOpen()) return a.isOpen();
    return micros(a.contractStartDate) > micros(b.contractStartDate);
  });
  return contracts;
}

const std::vector<ContractModel>& noContracts() {
  // Static, so the reference contracts() hands out before a ledger has arrived stays valid after
  // the call.
  static const std::vector<ContractModel> none;
  return none;
}

}  // namespace

const std::vector<ContractModel>& ContractHistoryPage::contracts() const {
  return in_.data ? in_.data->contracts : noContracts();
}

// Sorts all contracts by start, latest first, and counts back from the end. With starts in
// January, March and June, June sits at index 0 and gets 3 - 0 = 3, while January at index 2 gets
// 1. View and filters play no part, so a contract keeps its number when the list is narrowed. An
// id that is not found gets the total count.
int ContractHistoryPage::numberOf(const ContractModel& contract) const {
  // Pointers spare copying the models; they stay valid because in_.data is not replaced during the
  // call.
  std::vector<const ContractModel*> byStart;
  for (const ContractModel& c : contracts()) byStart.push_back(&c);
  std::stable_sort(byStart.begin(), byStart.end(), [](const ContractModel* a, const ContractModel* b) {
    return micros(a->contractStartDate) > micros(b->contractStartDate);
  });
  const int count = int(byStart.size());
  for (int i = 0; i < count; ++i)
    if (byStart[size_t(i)]->contractId == contract.contractId) return count - i;
  return count;
}

const std::vector<ContractHistoryPage::SharedRow>& ContractHistoryPage::allRows() const {
  const bool ethiopian = ethiopianCalendarEnabled();
  // The ledger is compared by pointer, not by contents: a new ledger object rebuilds the rows even
  // when it is equal. The calendar is part of the test because the rows depend on it.
  if (allRows_.data == in_.data && allRows_.ethiopian == ethiopian) return allRows_.rows;
  allRows_ = AllRows{in_.data, ethiopian, {}};
  if (!in_.data) return allRows_.rows;
  // Shared pointers let the filtered lists and the built sections refer to the same row without
  // copying it.
  for (const ContractModel& c : historyOrder(in_.data->contracts))
    allRows_.rows.push_back(std::make_shared<const ContractHistoryRow>(
        buildContractRow(c, in_.data->agreements, in_.data->payments)));
  return allRows_.rows;
}

std::vector<ContractHistoryPage::SharedRow> ContractHistoryPage::visibleRows() const {
  if (!in_.data) return {};
  const QString query = search_.text().toLower();
  std::vector<SharedRow> rows;
  for (const SharedRow& row : allRows()) {
    const ContractModel& c = row->contract;
    // The active view shows every open contract and ignores year and query; both filters apply to
    // ended contracts only, and a row must pass both.
    if (!showHistory_) {
      if (!c.isOpen()) continue;
    } else {
      if (c.isOpen()) continue;
      if (yearFilter_ && calendarYearOf(c.contractStartDate) != *yearFilter_) continue;
      // A case-insensitive substring match: the query "BE" is lowered to "be" and finds a tenant
      // named "Abebe".
      if (!query.isEmpty() && !tenantNameOf(c, in_.data->tenants).toLower().contains(query)) continue;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<ContractHistoryRow> ContractHistoryPage::visibleContractRows() const {
  std::vector<ContractHistoryRow> rows;
  for (const SharedRow& row : visibleRows()) rows.push_back(*row);
  return rows;
}

std::vector<int> ContractHistoryPage::yearChoices() const {
  // The set drops duplicates and its descending order puts the latest year first: ended contracts
  // from 2021, 2023 and 2021 give 2023, 2021. Years come from calendarYearOf, as in visibleRows,
  // so a choice and the filter count years alike.
  std::set<int, std::greater<>> years;
  for (const ContractModel& c : contracts())
    if (!c.isOpen()) years.insert(calendarYearOf(c.contractStartDate));
  return {years.begin(), years.end()};
}

bool ContractHistoryPage::expanded(const std::string& contractId) const {
  // Uses find rather than operator[], which would insert an entry; an unknown contract counts as
  // collapsed.
  const auto it = expanded_.find(contractId);
  return it != expanded_.end() && it->second;
}

void ContractHistoryPage::toggleView() {
  showHistory_ = !showHistory_;
  // Both filters are cleared before the rebuilds, so the new search field, year selector and rows
  // start without leftovers from the last visit to the history.
  search_.clear();
  yearFilter_.reset();
  rebuildHeader();
  rebuildList();
}

void ContractHistoryPage::setYearFilter(std::optional<int> year) {
  yearFilter_ = year;
  // Only the list is rebuilt; the header stays, and with it the selector the year was picked from.
  rebuildList();
}

void ContractHistoryPage::rebuildHeader() {
  auto* row = static_cast<QHBoxLayout*>(header_->layout());
  // takeAt gives up the layout item, and deleting the item does not delete its widget, so the
  // widget is released separately. It is hidden at once because deleteLater only acts once control
  // is back in the event loop; until then it would show beside the new header.
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // Cleared because the branches below may not create them again; their accessors then return null
  // instead of a widget that is about to go.
  toggle_ = nullptr;
  searchField_ = nullptr;
  yearSelector_ = nullptr;
  QPointer<ContractHistoryPage> self(this);
  const bool anyEnded = std::any_of(contracts().begin(), contracts().end(), [](const ContractModel& c) { return !c.isOpen(); });
  if (anyEnded) {
    toggle_ = new CraftedButton({.label = UiString(showHistory_ ? "back" : "history"),
                                 .onPressed = [self] { if (self) self->toggleView(); },
                                 .icon = showHistory_ ? UiIcon{"arrow_back"} : icons::timer(),
                                 .outlined = true,
                                 .tooltip = UiString(showHistory_ ? "showActive" : "history")},
                                header_);
    row->addWidget(toggle_);
    if (showHistory_) {
      searchField_ = new AppSearchField({.controller = &search_,
                                         .hint = UiString("searchByTenant"),
                                         .onChanged = [self](const QString&) { if (self) self->rebuildList(); }},
                                        header_);
      row->addWidget(searchField_, 1);
      yearSelector_ = new AppDropdown<int>(
          {.items = yearChoices(),
           .value = yearFilter_,
           .onChanged = [self](const std::optional<int>& year) {
             // Queued so that the filter changes after the selector has finished its own callback.
             // The page is tested again inside, as it may be gone by the time the queued call
             // runs.
             if (self) QMetaObject::invokeMethod(self, [self, year] { if (self) self->setYearFilter(year); },
                                                 Qt::QueuedConnection);
           },
           .itemBuilder = [self](const std::optional<int>& year, bool, std::function<void()>) -> QWidget* {
             // An empty year stands for all years and equals an empty filter, so that entry is the
             // bold one while no year is chosen.
             const bool chosen = self && year == self->yearFilter_;
             return new TextView(year ? QString::number(*year) : uiText("allYears"),
                                 textFont(TextRole::bodyMedium, chosen ? 700 : 500), [] { return theme().onSurface; });
           },
           .allowNone = true,
           .look = {.hint = UiString("allYears"), .minWidth = 120, .maxWidth = 180}},
          header_);
      row->addWidget(yearSelector_);
    } else {
      row->addStretch(1);
    }
  } else {
    row->addStretch(1);
  }
  refresh_ = new CraftedButton({.label = QString(),
                                .onPressed = [self] { if (self) self->pull_->refresh(); },
                                .icon = icons::progress(),
                                .iconColor = [] { return theme().primary; },
                                .transparent = true,
                                .tooltip = UiString("sync")},
                               header_);
  row->addWidget(refresh_);
  progress_->setVisible(in_.refreshing);
}

const std::vector<ContractHistoryPage::SharedRow>& ContractHistoryPage::currentRows() {
  // The key must hold everything visibleRows reads. A new filter that is missing from RowsKey
  // would leave the old rows on screen.
  RowsKey key{in_.data, showHistory_, yearFilter_, search_.text(), ethiopianCalendarEnabled()};
  if (!(key == rowsKey_)) {
    rows_ = visibleRows();
    rowsKey_ = std::move(key);
  }
  return rows_;
}

// Forces the next rebuildList to build each section anew. That call has to follow, because
// sectionViews_ and sectionById_ still point at the discarded widgets until it clears them. The
// expanded_ entries are left alone.
void ContractHistoryPage::dropBuiltSections() {
  for (auto& [key, built] : built_) {
    if (!built.view) continue;
    built.view->hide();
    built.view->deleteLater();
  }
  built_.clear();
  panels_.clear();
}

void ContractHistoryPage::rebuildList() {
  // The body stays: sections whose rows and look are unchanged stay with it, so a reload or a recorded payment
  // builds only the sections it changed.
  const int keep = scroll_->verticalScrollBar()->value();
  if (!listBody_) {
    listBody_ = new QWidget;
    auto* column = new QVBoxLayout(listBody_);
    column->setContentsMargins(12, 4, 12, 80);
    column->setSpacing(16);
    scroll_->setWidget(listBody_);
  }
  auto* column = static_cast<QVBoxLayout*>(listBody_->layout());
  while (QLayoutItem* item = column->takeAt(0)) delete item;
  for (QWidget* view : emptyViews_) {
    view->hide();
    view->deleteLater();
  }
  emptyViews_.clear();
  // These hold raw pointers in the order of the rows, so they are filled again from scratch on
  // each rebuild, for reused sections too.
  sectionViews_.clear();
  sectionById_.clear();
  const auto& rows = currentRows();
  std::map<std::string, BuiltSection> kept;
  if (rows.empty()) {
    column->addStretch(1);
    auto* icon = new IconView(leaseIcons::noEntries(), 56, [] { return material::grey(); }, listBody_);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new TextView(QString(), textFont(TextRole::bodyLarge), [] { return material::grey(); }, listBody_);
    text->setTextKey(showHistory_ ? "noCompletedContracts" : "noActiveContracts");
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(2);
    emptyViews_ = {icon, text};
  } else {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const SharedRow& row = rows[i];
      const std::string id = row->contract.contractId.value_or("");
      // A contract without an id is keyed by its position, so the third row becomes "#2" and such
      // rows do not share one entry.
      const std::string key = id.empty() ? "#" + std::to_string(i) : id;
      const SectionLook look = sectionLook(*row, sectionViews_.empty());
      QWidget* section = nullptr;
      // The cheap tests come first: the same ledger object, then the same row object, and only
      // then a comparison of the rows' contents, which lets a section survive a reload that did
      // not change its contract. The first test does not notice a calendar change under the same
      // ledger; dropBuiltSections covers that case.
      if (auto it = built_.find(key); it != built_.end() && it->second.view && it->second.look == look &&
                                       (it->second.source == in_.data || it->second.row == row ||
                                        *it->second.row == *row)) {
        // Moving the entry out of built_ marks it as taken, so the cleanup loop at the end does
        // not delete its view. Source and row are renewed so the next rebuild can stop at the
        // cheap test and the old ledger is not held on to.
        BuiltSection reused = std::move(it->second);
        built_.erase(it);
        reused.source = in_.data;
        reused.row = row;
        section = reused.view;
        kept[key] = std::move(reused);
      } else {
        section = buildSection(row, look);
        section->setParent(listBody_);
        kept[key] = BuiltSection{look, row, in_.data, section};
      }
      column->addWidget(section);
      // Qt does not show a child added to a parent that is already visible until it is told to.
      section->show();
      sectionViews_.push_back(section);
      sectionById_[id] = section;
    }
    column->addStretch(1);
  }
  // What remains in built_ was not reused: its contract left the list or its section was built
  // again. The view is a QPointer and may already be null.
  for (auto& [key, dropped] : built_) {
    panels_.erase(key);
    if (!dropped.view) continue;
    dropped.view->hide();
    dropped.view->deleteLater();
  }
  built_ = std::move(kept);
  // Restores the position read at the start; the scroll bar clamps it to its range if the list has
  // become shorter.
  scroll_->verticalScrollBar()->setValue(keep);
  scrollTop_->raise();
}

QWidget* ContractHistoryPage::sectionOf(const std::string& contractId) const {
  // Only visible rows are in the map, so a contract that the view or a filter hides gives null,
  // and callers must test for it.
  const auto it = sectionById_.find(contractId);
  return it == sectionById_.end() ? nullptr : it->second;
}

}  // namespace tenvora
