/*
 * Runs the tax calculation in two steps, an input view and a summary, over one worksheet that
 * outlives both views. showView() swaps the view according to showSummary_ and rebuilds the action
 * bar to match. Generating a report takes a snapshot, waits for a short timer, closes the
 * surrounding sheet and only then calls the callback. Expenses are edited in a second sheet whose
 * result is written to the worksheet after an await. Closing can delete the screen, so the code
 * that follows a close or an await checks a guarded pointer first.
 */
#include "features/finance/presentation/tax/TaxCalculationScreen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/calendar/format/BottomPadding.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/IconHeaderPanel.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/tax/AdditionalExpenseDialog.h"
#include "features/finance/presentation/tax/TaxIcons.h"
#include "features/finance/presentation/tax/TaxInputView.h"
#include "features/finance/presentation/tax/TaxSummaryView.h"
#include "core/ui/text/UiString.h"

namespace tenvora {
namespace {
constexpr int kActionBarGap = 70;
constexpr int kButtonHeight = 48;
}  // namespace

// The payments and logs are moved into the worksheet, so o_ no longer holds them; read them from
// worksheet_.
TaxCalculationScreen::TaxCalculationScreen(Options options, QWidget* parent)
    : QWidget(parent),
      o_(std::move(options)),
      worksheet_({.yearDate = o_.yearDate,
                  .payments = std::move(o_.payments),
                  .logs = std::move(o_.propertyLogs),
                  .settings = o_.settings}) {
  ensureTaxIcons();
  // Has to run before showView() builds the first view from the worksheet.
  worksheet_.recalculate();
  // Starts only in generatePdf(). A clock from the options replaces the message clock.
  handover_ = new PausableTimer(o_.clock ? o_.clock : messageClock(), kHandoverDelay, [this] { finishHandover(); }, this);

  // The two slot layouts last as long as the screen; showView() and rebuildActionBar() swap only
  // what is in them.
  auto* body = new QWidget;
  viewSlot_ = new QVBoxLayout(body);
  viewSlot_->setContentsMargins(0, 0, 0, 0);
  auto* gap = new QWidget;
  gap->setFixedHeight(kActionBarGap);
  auto* actions = new QWidget;
  actionSlot_ = new QVBoxLayout(actions);
  actionSlot_->setContentsMargins(8, 0, 8, 0);
  bottomSpace_ = new QWidget;
  auto* panel = new IconHeaderPanel({.icon = icons::calculate(),
                                     .title = UiString(QStringLiteral("taxCalculation")),
                                     .subtitle = UiString(QStringLiteral("taxCalculationWithExpenses")),
                                     .children = {body, gap, actions, bottomSpace_},
                                     .bottomPadding = 0});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 0, 8, 0);
  column->addWidget(panel);
  showView();
}

TaxCalculationScreen::~TaxCalculationScreen() = default;

void TaxCalculationScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Room below the action bar for the home shell's bar on narrow windows and the system's navigation.
  const int room = int(bottomBarPadding(window()->width(), 0));
  // A new height lays the panel out again and may resize this widget once more. The value depends
  // on the window's width only, so the second pass finds it unchanged and stops.
  if (bottomSpace_->height() != room) bottomSpace_->setFixedHeight(room);
}

void TaxCalculationScreen::showView() {
  for (QWidget* old : {static_cast<QWidget*>(input_.data()), summary_.data()}) {
    if (!old) continue;
    // Hidden at once because deleteLater() waits for the event loop; until then the old and new
    // view would show together.
    old->hide();
    viewSlot_->removeWidget(old);
    old->deleteLater();
  }
  if (showSummary_) {
    summary_ = new TaxSummaryView(worksheet_);
    viewSlot_->addWidget(summary_);
  } else {
    input_ = new TaxInputView({.worksheet = &worksheet_, .onEditExpense = [this](std::optional<AdditionalExpense> entry) {
                                 openExpenseDialog(std::move(entry));
                               }});
    viewSlot_->addWidget(input_);
  }
  rebuildActionBar();
}

void TaxCalculationScreen::rebuildActionBar() {
  if (actionBar_) {
    actionBar_->hide();
    actionSlot_->removeWidget(actionBar_);
    // Deletion must wait: calculateAndPreview() and edit() get here from the press handler of a
    // button inside this very bar.
    actionBar_->deleteLater();
  }
  // Cleared so that none points into the bar being deleted. Only the buttons of the current step
  // are set again, which is why generateButton_ is tested before use.
  previewButton_ = editButton_ = generateButton_ = nullptr;
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  const auto filled = [](QString label, UiIcon icon, std::function<void()> onPressed) {
    return new CraftedButton({.label = std::move(label),
                              .onPressed = std::move(onPressed),
                              .icon = std::move(icon),
                              .iconColor = [] { return theme().onPrimary; },
                              .backgroundColor = [] { return theme().primary; },
                              .labelColor = [] { return theme().onPrimary; },
                              .spinnerColor = [] { return theme().onPrimary; },
                              .fontSize = 15,
                              .height = kButtonHeight,
                              .fullWidth = true});
  };
  if (!showSummary_) {
    previewButton_ = filled(translate(QStringLiteral("calculateAndPreview")), icons::calculate(),
                            [this] { calculateAndPreview(); });
    row->addWidget(previewButton_);
  } else {
    editButton_ = new CraftedButton({.label = UiString(QStringLiteral("edit")),
                                     .onPressed = [this] { edit(); },
                                     .icon = icons::edit(),
                                     .iconColor = [] { return theme().primary; },
                                     .fontSize = 15,
                                     .height = kButtonHeight,
                                     .fullWidth = true,
                                     .outlined = true});
    row->addWidget(editButton_, 1);
    if (o_.onGenerateReport) {
      generateButton_ = filled(translate(QStringLiteral("generatePDF")), icons::payments(), [this] { generatePdf(); });
      // Carries the busy state into a rebuilt bar, for a user who goes to edit and back while the
      // timer runs.
      generateButton_->setLoading(isGenerating_);
      row->addWidget(generateButton_, 1);
    }
  }
  actionBar_ = bar;
  actionSlot_->addWidget(bar);
}

void TaxCalculationScreen::calculateAndPreview() {
  // Taking the focus away lets a field that commits its text on focus-out do so before the tax is
  // computed. Focus outside this screen is left alone.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
  worksheet_.computeTax();
  // On a problem the input view stays, so the user can correct the figures in place.
  if (const auto problem = worksheet_.inputProblem()) {
    showToast(this, *problem, {.isError = true});
    return;
  }
  showSummary_ = true;
  showView();
}

void TaxCalculationScreen::edit() {
  showSummary_ = false;
  showView();
}

void TaxCalculationScreen::generatePdf() {
  // A second press during the delay must not replace the snapshot or restart the timer.
  if (isGenerating_) return;
  if (const auto problem = worksheet_.inputProblem()) {
    showToast(this, *problem, {.isError = true});
    return;
  }
  isGenerating_ = true;
  // The figures are fixed at the press; edits made during the delay do not reach this report.
  pending_ = worksheet_.buildTaxReportData();
  if (generateButton_) generateButton_->setLoading(true);
  handover_->start();
}

// Looks for the nearest modal route above the screen. Without one the screen is not in a sheet and
// counts as open.
bool TaxCalculationScreen::sheetClosed() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* route = qobject_cast<ModalRoute*>(w)) return route->isClosed();
  return false;
}

void TaxCalculationScreen::finishHandover() {
  // If the user closed the sheet during the delay, the report is dropped and the callback never
  // runs.
  if (!pending_ || sheetClosed()) {
    pending_.reset();
    isGenerating_ = false;
    return;
  }
  // Data and callback move to locals, since closing the route may delete this screen and its
  // members.
  const TaxReportData data = std::move(*pending_);
  pending_.reset();
  const auto callback = o_.onGenerateReport;
  QPointer<TaxCalculationScreen> alive(this);
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* route = qobject_cast<ModalRoute*>(w)) {
      // The loop must end right here: after the close, the parent chain may no longer be valid to
      // walk.
      route->closeWith({});
      break;
    }
  }
  if (callback) callback(data);
  // From here on members may be touched only if the screen has survived both the close and the
  // callback.
  if (!alive) return;
  isGenerating_ = false;
  if (generateButton_) generateButton_->setLoading(false);
}

// The caller drops the returned task; a QCoro coroutine runs on without it. The entry is taken by
// value so that it lives through the suspension.
QCoro::Task<> TaxCalculationScreen::openExpenseDialog(std::optional<AdditionalExpense> entry) {
  QPointer<TaxCalculationScreen> self(this);
  // The entry is copied and not moved, because its id is needed below. An unset currency function
  // gives an empty code.
  auto* dialog = new AdditionalExpenseDialog({.entry = entry, .currencyCode = o_.settings.baseCurrencyCode
                                                                                  ? o_.settings.baseCurrencyCode()
                                                                                  : std::string()});
  const auto result = co_await showAppBottomSheet(dialog, this);
  // A cancelled dialog brings no expense, and the screen may be gone by now; the worksheet is left
  // alone in both cases.
  if (!self || !result || !result->canConvert<AdditionalExpense>()) co_return;
  auto saved = result->value<AdditionalExpense>();
  // The saved expense carries a new id, so the old one has to be found by the id of the entry that
  // was opened.
  if (entry) self->worksheet_.replaceAdditionalExpense(entry->id, std::move(saved));
  else self->worksheet_.addAdditionalExpense(std::move(saved));
  // The summary may have replaced the input view meanwhile, so the view is tested before it is
  // refreshed.
  if (self->input_) self->input_->rebuild();
}

}  // namespace tenvora
