/*
 * Handles the page's filter controls: view type, search text, search visibility and stepping
 * through periods. The handlers bring the cached history rows, loading flags and expansion flags
 * in line with the new filter and end with rebuild(). Before a handler asks for history it clears
 * the rows and the loading flag, because loadHistory returns early while either is still set.
 */
#include "features/reminders/presentation/page/ReminderPage.h"

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"

namespace tenvora {

void ReminderPage::changeViewType(ReminderViewType type) {
  viewType_ = type;
  fadePending_ = true;
  searchFollowsView_ = true;
  // Without search text or a ledger the new view starts collapsed and empty. With both, the
  // sections open and the chosen period is fetched right away for that text.
  if (search_.text().isEmpty() || !loadedLedger_) {
    resetHistoryCache();
  } else {
    monthlyExpanded_.raise();
    yearlyExpanded_.raise();
    if (type == ReminderViewType::monthly) {
      monthlyRows_.reset();
      monthlyLoading_ = false;
      loadHistory(true, true);
    } else if (type == ReminderViewType::yearly) {
      yearlyRows_.reset();
      yearlyLoading_ = false;
      loadHistory(false, true);
    }
  }
  rebuild();
}

void ReminderPage::setSearchFollowsView(bool on) {
  resetHistoryCache();
  searchFollowsView_ = on;
  rebuild();
}

void ReminderPage::onSearchText(const QString& text) {
  if (!text.isEmpty()) {
    if (!monthlyExpanded_.value()) monthlyExpanded_.raise();
    if (!yearlyExpanded_.value()) yearlyExpanded_.raise();
    if (loadedLedger_ && viewType_ == ReminderViewType::monthly) {
      monthlyRows_.reset();
      monthlyLoading_ = false;
      loadHistory(true, true);
    } else if (loadedLedger_ && viewType_ == ReminderViewType::yearly) {
      yearlyRows_.reset();
      yearlyLoading_ = false;
      loadHistory(false, true);
    }
  } else {
    if (monthlyExpanded_.value()) monthlyExpanded_.lower();
    if (yearlyExpanded_.value()) yearlyExpanded_.lower();
    if (searchVisible_) resetHistoryCache();
  }
  rebuild();
}

void ReminderPage::toggleSearch() {
  searchVisible_ = !searchVisible_;
  if (!searchVisible_) {
    search_.clear();
    resetHistoryCache();
  }
  rebuild();
}

void ReminderPage::stepPeriod(int delta) {
  // Read before the rows are reset below: a period that had rows on show is loaded again for the
  // new date and stays expanded, while a section without them is closed.
  const bool monthShown = viewType_ == ReminderViewType::monthly && !noRows(monthlyRows_);
  const bool yearShown = viewType_ == ReminderViewType::yearly && !noRows(yearlyRows_);
  if (viewType_ == ReminderViewType::monthly) selectedMonth_ = changeMonth(selectedMonth_, delta);
  else selectedYear_ = changeYear(selectedYear_, delta);
  fadePending_ = true;
  shownEthiopian_ = ethiopianCalendarEnabled();
  // These loads were requested for the old month or year, so they are cancelled before rows and
  // flags are cleared for the new one.
  monthlyLoader_->cancel();
  yearlyLoader_->cancel();
  monthlyRows_.reset();
  yearlyRows_.reset();
  monthlyLoading_ = yearlyLoading_ = false;
  if (!monthShown && monthlyExpanded_.value()) monthlyExpanded_.lower();
  if (!yearShown && yearlyExpanded_.value()) yearlyExpanded_.lower();
  if (loadedLedger_) {
    if (monthShown) loadHistory(true, true);
    else if (yearShown) loadHistory(false, true);
  }
  rebuild();
}

}  // namespace tenvora
