/*
 * Builds the cards, rows, text views and buttons that the tax views are put together from. The
 * functions keep no state and return new widgets without a parent, so the caller must place each
 * one in a layout or parent that will own it. The row builders reparent the widgets passed to
 * them, and labeledRow and withLeadingText get their text from bodyText and valueText.
 */
#include "features/finance/presentation/tax/TaxViewParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora::taxview {

QWidget* taxCard(const QString& title, const QList<QWidget*>& body, const QList<QWidget*>& headerTrailing) {
  return new SectionCard({.title = title,
                          .showDivider = true,
                          .headerTrailing = headerTrailing,
                          .body = body,
                          .bodyPadding = {16, 12, 16, 16}});
}

// Equal stretch factors split the width evenly where the size hints allow: a row 212 wide leaves
// 200 after the spacing, 100 for each side.
QWidget* pairRow(QWidget* left, QWidget* right) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(left, 1);
  line->addWidget(right, 1);
  return row;
}

QWidget* labeledRow(const QString& label, QWidget* value) {
  auto* text = bodyText(label);
  // bodyText does not wrap by itself, so a long label would otherwise widen the row.
  text->setWordWrap(true);
  return pairRow(text, value);
}

QWidget* withLeadingText(const QString& text, QWidget* widget) {
  auto* box = new QWidget;
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  // valueText starts out empty, so the text is set afterwards through layout item 0. That works
  // only while this view is the first one added, and the cast holds because valueText returns a
  // TextView.
  line->addWidget(valueText(700));
  static_cast<TextView*>(line->itemAt(0)->widget())->setPlainText(text);
  line->addWidget(widget, 1);
  return box;
}

// Six pixels of margin above and below the one-pixel line make the divider 13 high.
QWidget* divider() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 6, 0, 6);
  auto* line = new SurfaceBox;
  line->setFixedHeight(1);
  line->setFill([] { return theme().divider; });
  column->addWidget(line);
  return box;
}

TextView* titleText(const QString& text) {
  auto* view = new TextView(text, textFont(TextRole::titleSmall, 700), [] { return theme().onSurface; });
  view->setWordWrap(true);
  return view;
}

TextView* captionText(const QString& text) {
  auto* view = new TextView(text, appFont(13), [] { return withOpacity(theme().onSurface, 0.6); });
  view->setWordWrap(true);
  return view;
}

TextView* bodyText(const QString& text) {
  return new TextView(text, appFont(14, 500), [] { return withOpacity(theme().onSurface, 0.85); });
}

TextView* valueText(int weight, std::function<QColor()> color) {
  // An empty std::function throws when called, so a missing colour is replaced by the theme's text
  // colour before it is handed on.
  if (!color) color = [] { return theme().onSurface; };
  auto* view = new TextView(QString(), appFont(15, weight), std::move(color));
  view->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return view;
}

// Both callbacks are moved into the button, so whatever they capture must stay valid for as long
// as the button can call them.
CraftedButton* iconButton(const UiIcon& icon, std::function<QColor()> color, std::function<void()> onPressed) {
  return new CraftedButton({.onPressed = std::move(onPressed),
                            .icon = icon,
                            .iconColor = std::move(color),
                            .iconSize = 20,
                            .padding = {6, 6, 6, 6},
                            .radius = 10,
                            .transparent = true});
}

}  // namespace tenvora::taxview
