#include "features/payments/presentation/ledger/ContractHistoryPage.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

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
  std::stable_sort(contracts.begin(), contracts.end(), [](const ContractModel& a, const ContractModel& b) {
    if (a.isOpen() != b.isOpen()) return a.isOpen();
    return micros(a.contractStartDate) > micros(b.contractStartDate);
  });
  return contracts;
}

const std::vector<ContractModel>& noContracts() {
  static const std::vector<ContractModel> none;
  return none;
}

}  // namespace

const std::vector<ContractModel>& ContractHistoryPage::contracts() const {
  return in_.data ? in_.data->contracts : noContracts();
}

int ContractHistoryPage::numberOf(const ContractModel& contract) const {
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

std::vector<ContractHistoryRow> ContractHistoryPage::visibleContractRows() const {
  if (!in_.data) return {};
  const QString query = search_.text().toLower();
  std::vector<ContractHistoryRow> rows;
  for (const ContractModel& c : historyOrder(in_.data->contracts)) {
    if (!showHistory_) {
      if (!c.isOpen()) continue;
    } else {
      if (c.isOpen()) continue;
      if (yearFilter_ && calendarYearOf(c.contractStartDate) != *yearFilter_) continue;
      if (!query.isEmpty() && !tenantNameOf(c, in_.data->tenants).toLower().contains(query)) continue;
    }
    rows.push_back(buildContractRow(c, in_.data->agreements, in_.data->payments));
  }
  return rows;
}

std::vector<int> ContractHistoryPage::yearChoices() const {
  std::set<int, std::greater<>> years;
  for (const ContractModel& c : contracts())
    if (!c.isOpen()) years.insert(calendarYearOf(c.contractStartDate));
  return {years.begin(), years.end()};
}

bool ContractHistoryPage::expanded(const std::string& contractId) const {
  const auto it = expanded_.find(contractId);
  return it != expanded_.end() && it->second;
}

void ContractHistoryPage::toggleView() {
  showHistory_ = !showHistory_;
  search_.clear();
  yearFilter_.reset();
  rebuildHeader();
  rebuildList();
}

void ContractHistoryPage::setYearFilter(std::optional<int> year) {
  yearFilter_ = year;
  rebuildList();
}

void ContractHistoryPage::rebuildHeader() {
  auto* row = static_cast<QHBoxLayout*>(header_->layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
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
             if (self) QMetaObject::invokeMethod(self, [self, year] { if (self) self->setYearFilter(year); },
                                                 Qt::QueuedConnection);
           },
           .itemBuilder = [self](const std::optional<int>& year, bool, std::function<void()>) -> QWidget* {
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

void ContractHistoryPage::rebuildList() {
  const int keep = scroll_->verticalScrollBar()->value();
  sectionViews_.clear();
  sectionById_.clear();
  panels_.clear();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 4, 12, 80);
  column->setSpacing(16);
  const auto rows = visibleContractRows();
  if (rows.empty()) {
    column->addStretch(1);
    column->addWidget(new IconView(leaseIcons::noEntries(), 56, [] { return material::grey(); }, body), 0,
                      Qt::AlignHCenter);
    auto* text = new TextView(QString(), textFont(TextRole::bodyLarge), [] { return material::grey(); }, body);
    text->setTextKey(showHistory_ ? "noCompletedContracts" : "noActiveContracts");
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(2);
  } else {
    for (const ContractHistoryRow& row : rows) {
      QWidget* section = buildSection(row);
      section->setParent(body);
      column->addWidget(section);
      sectionViews_.push_back(section);
      sectionById_[row.contract.contractId.value_or("")] = section;
    }
    column->addStretch(1);
  }
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(body);
  listBody_ = body;
  if (old) old->deleteLater();
  scroll_->verticalScrollBar()->setValue(keep);
  scrollTop_->raise();
}

QWidget* ContractHistoryPage::sectionOf(const std::string& contractId) const {
  const auto it = sectionById_.find(contractId);
  return it == sectionById_.end() ? nullptr : it->second;
}

}  // namespace tenvora
