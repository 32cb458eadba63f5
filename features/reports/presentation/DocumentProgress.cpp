/*
 * Shows page progress for a document build that runs on the UI thread, and lets the user cancel
 * it. The build calls the hook after pages; the first suitable call opens the dialog, and later
 * ones update it and pump events. Cancelling only sets a flag, which the hook passes on as false.
 * close() then takes the dialog down and waits for its task.
 */
#include "features/reports/presentation/DocumentProgress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SmallSpinner.h"

namespace tenvora {
namespace {

QString pagesText(int written, int pageCount) {
  return translate("page") + ' ' + QString::number(written) + " / " + QString::number(pageCount);
}

}  // namespace

DocumentProgress::DocumentProgress(QWidget* screen) : screen_(screen) {}

// The route is closed only if it is the topmost and shows this view, so another dialog on top is
// left alone.
DocumentProgress::~DocumentProgress() {
  // An undismissable dialog never outlives its build.
  if (view_)
    if (auto* route = ModalRoute::topmost(); route && route->content() == view_) route->closeWith({});
}

// The hook captures this object, which must therefore outlive the build.
PdfPageProgress DocumentProgress::hook() {
  return [this](int written, int pageCount) { return onPage(written, pageCount); };
}

bool DocumentProgress::onPage(int written, int pageCount) {
  if (cancelled_) return false;
  // With the screen gone there is nowhere to show progress, but the build goes on.
  if (!screen_) return true;
  // Opens at most once, only for long documents, and not when the last page is already written.
  if (!view_ && !shown_ && pageCount > kShownAbovePages && written < pageCount) show(pageCount);
  if (!view_) return true;
  bar_->setValue(written);
  pages_->setPlainText(pagesText(written, pageCount));
  // The build holds the UI thread: let the window paint and the cancel press arrive.
  QCoreApplication::processEvents();
  // Read again because the cancel press may have arrived during processEvents.
  return !cancelled_;
}

void DocumentProgress::show(int pageCount) {
  auto* view = new QWidget();
  view->setObjectName("documentProgress");
  view->setAttribute(Qt::WA_StyledBackground);
  view->setStyleSheet(QStringLiteral("#documentProgress { background: %1; border-radius: 16px; }").arg(cardSurfaceColor().name()));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(new SmallSpinner({}, view, 32), 0, Qt::AlignCenter);
  column->addWidget(new TextView(translate("loading"), textFont(TextRole::bodyMedium), [] { return theme().onSurface; }, view),
                    0, Qt::AlignCenter);
  auto* bar = new QProgressBar(view);
  bar->setObjectName("documentProgressBar");
  bar->setRange(0, pageCount);
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  column->addWidget(bar);
  auto* pages = new TextView(pagesText(0, pageCount), textFont(TextRole::bodySmall), [] { return theme().onSurface; }, view);
  pages->setObjectName("documentProgressPages");
  column->addWidget(pages, 0, Qt::AlignCenter);
  // The press leaves the dialog open; it goes away with close() or the destructor.
  auto* cancel = new CraftedButton({.label = translate("cancel"), .onPressed = [this] { cancelled_ = true; }}, view);
  cancel->setObjectName("documentProgressCancel");
  column->addWidget(cancel, 0, Qt::AlignCenter);
  view_ = view;
  bar_ = bar;
  pages_ = pages;
  DialogRouteOptions undismissable;
  undismissable.dismissible = false;
  // The dialog's task is kept so that close() can await its end.
  shown_.emplace(showAppDialog(screen_, view, undismissable));
}

QCoro::Task<> DocumentProgress::close() {
  // The route is closed before the await below, which would otherwise wait on a dialog that is
  // still open.
  if (view_)
    if (auto* route = ModalRoute::topmost(); route && route->content() == view_) route->closeWith({});
  if (shown_) {
    // Moved out and reset first, so shown_ no longer holds a task while this coroutine is
    // suspended.
    auto shown = std::move(*shown_);
    shown_.reset();
    co_await std::move(shown);
  }
}

}  // namespace tenvora
