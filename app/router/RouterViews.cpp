/*
 * Builds the centred column of the router's message page and paints its background. The kind picks
 * the icon, its colour and the title; the path is shown as given, and the single button runs the
 * caller's onLeave. Stretches above and below keep the column in the middle at any height.
 */
#include "app/router/RouterViews.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

RouterMessageView::RouterMessageView(Kind kind, const std::string& path, std::function<void()> onLeave,
                                     QWidget* parent)
    : QWidget(parent), kind_(kind) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(12);
  column->addStretch(1);
  // Colours are passed as functions that read theme() when called, so no colour of the theme at
  // construction time is stored here.
  auto* icon = new IconView(kind == Kind::error ? icons::error() : icons::info(), 48,
                            [kind] { return kind == Kind::error ? theme().error : theme().primary; });
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new TextView(QString(), textFont(TextRole::titleMedium), [] { return theme().onSurface; });
  title->setTextKey(kind == Kind::error ? "routerPageNotFound" : "routerNotInBuild");
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  // The path only: a query or extra may carry private text.
  auto* where = new TextView(QString::fromStdString(path), textFont(TextRole::bodyMedium),
                             [] { return withOpacity(theme().onSurface, 0.7); });
  where->setAlignment(Qt::AlignCenter);
  column->addWidget(where);
  // onLeave is moved into the button, which is its only holder from here on; this view never calls
  // it itself.
  leave_ = new CraftedButton({.label = UiString("routerGoBack"), .onPressed = std::move(onLeave),
                              .backgroundColor = [] { return theme().primary; },
                              .labelColor = [] { return theme().onPrimary; }});
  column->addWidget(leave_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // The background comes from the theme at paint time, so a theme change needs a repaint of this
  // widget.
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void RouterMessageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme().surface);
}

}  // namespace tenvora
