/*
 * Builds the visual pieces of the settings views: tinted icons, surfaces, dividers, and the frames
 * around a category's rows. The functions keep no state and return new widgets without a parent,
 * so the caller has to place them in a layout or give them one. The section card holds header and
 * rows in one surface for the single column, while the category tile and the section pane form the
 * two sides of the wide layout. Colours are passed as functions that read the theme when called,
 * not as fixed values.
 */
#include "features/settings/presentation/pages/SettingsSections.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/dialogs/DialogCard.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/auth/presentation/widgets/AuthAssets.h"

namespace tenvora {
namespace {

// A row has 8 of padding and an icon box 36 wide, so its icon ends at 44 and the divider starts 8
// beyond it.
constexpr int kRowDividerIndent = 52;

// A section's icon and its title, which takes the rest of the width.
QWidget* categoryHeader(QWidget* icon, QWidget* title, QMargins margins, int spacing) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(margins);
  row->setSpacing(spacing);
  row->addWidget(icon);
  row->addWidget(title, 1);
  return header;
}

}  // namespace

// The default covers support and also any value without a case. A category added to the enum would
// appear as support until it gets a case here and in settingsCategoryIcon.
QString settingsCategoryKey(SettingsCategory c) {
  switch (c) {
    case SettingsCategory::appPreferences: return "appPreferences";
    case SettingsCategory::localizations: return "localizations";
    case SettingsCategory::accountSettings: return "accountSettings";
    default: return "support";
  }
}

UiIcon settingsCategoryIcon(SettingsCategory c) {
  switch (c) {
    case SettingsCategory::appPreferences: return icons::tune();
    case SettingsCategory::localizations: return icons::calendar();
    case SettingsCategory::accountSettings: return icons::person();
    default: return icons::info();
  }
}

QWidget* settingsTintedIcon(const UiIcon& icon, int iconSize, int box, qreal radius) {
  auto* surface = new SurfaceBox;
  surface->setFill([] { return withOpacity(theme().primary, 0.12); });
  surface->setRadii(CornerRadii::all(radius));
  surface->setFixedSize(box, box);
  auto* layout = new QHBoxLayout(surface);
  // The style's default margins would take room from the small box. Without them a 20-wide icon in
  // a box of 36 has 8 free on each side.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new IconView(icon, iconSize, [] { return theme().primary; }), 0, Qt::AlignCenter);
  return surface;
}

SurfaceBox* settingsSurfaceCard(qreal radius) {
  auto* card = new SurfaceBox;
  card->setFill([] { return cardSurfaceColor(); });
  card->setRadii(CornerRadii::all(radius));
  return card;
}

// Constructing the layout with the widget installs it there, so the widget must not have a layout
// yet; it then owns the returned column.
QVBoxLayout* settingsColumnOn(QWidget* widget, QMargins margins, int spacing) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(margins);
  column->setSpacing(spacing);
  return column;
}

// The indent is a left margin of the surrounding box, which itself keeps the full width; 0 gives a
// line from edge to edge.
QWidget* settingsDivider(int indent) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(indent, 0, 0, 0);
  auto* line = new HairlineDivider;
  line->setFixedHeight(1);
  layout->addWidget(line);
  return box;
}

QWidget* settingsSectionCard(SettingsCategory category, const std::vector<QWidget*>& rows) {
  auto* card = settingsSurfaceCard(26);
  auto* inner = settingsColumnOn(card, {8, 12, 8, 8}, 0);
  auto* icon = new IconView(settingsCategoryIcon(category), 20, [] { return theme().primary; });
  // The capitals are made from the translated text, so the title is a function that translates and
  // converts whenever it is evaluated; a plain text key would show the translation as it is
  // written.
  auto* title = newTextView(UiString([category] { return translate(settingsCategoryKey(category)).toUpper(); }),
                            appFont(13, 700), [] { return theme().onSurface; });
  title->setLetterSpacing(0.8);
  inner->addWidget(categoryHeader(icon, title, {8, 0, 8, 8}, 8));
  inner->addWidget(settingsDivider(0));
  // Rows follow each other without dividers here, unlike in settingsSectionPane.
  for (QWidget* r : rows) inner->addWidget(r);
  return card;
}

// The selected flag is copied into the colour functions and also decides the font weight and the
// bar, so a finished tile cannot change its mark. Moving the selection takes new tiles, which is
// why the page rebuilds.
SurfaceBox* settingsCategoryTile(SettingsCategory category, bool selected, std::function<void()> onTap) {
  auto* tile = new SurfaceBox;
  tile->setFill([selected] { return selected ? withOpacity(theme().primary, 0.12) : QColor(Qt::transparent); });
  tile->setRadii(CornerRadii::all(14));
  tile->setOnTap(std::move(onTap));
  tile->setCursor(Qt::PointingHandCursor);
  auto* tileRow = new QHBoxLayout(tile);
  tileRow->setContentsMargins(12, 10, 8, 10);
  tileRow->setSpacing(12);
  tileRow->addWidget(new IconView(settingsCategoryIcon(category), 22,
                                  [selected] { return selected ? theme().primary : theme().onSurface; }));
  auto* title = new TextView({}, appFont(15, selected ? 600 : 500),
                             [selected] { return selected ? theme().primary : theme().onSurface; });
  title->setTextKey(settingsCategoryKey(category));
  tileRow->addWidget(title, 1);
  if (selected) {
    auto* bar = new SurfaceBox;
    bar->setFill([] { return theme().primary; });
    bar->setRadii(CornerRadii::all(2));
    bar->setFixedSize(4, 20);
    tileRow->addWidget(bar);
  }
  return tile;
}

QWidget* settingsSectionPane(SettingsCategory category, const std::vector<QWidget*>& rows) {
  auto* right = new QWidget;
  auto* rightColumn = settingsColumnOn(right, {0, 0, 0, 0}, 8);
  auto* icon = settingsTintedIcon(settingsCategoryIcon(category), 24, 44, 12);
  auto* title = new TextView({}, appFont(20, 700), [] { return theme().onSurface; });
  title->setTextKey(settingsCategoryKey(category));
  rightColumn->addWidget(categoryHeader(icon, title, {4, 4, 4, 0}, 12));
  auto* card = settingsSurfaceCard(24);
  auto* cardColumn = settingsColumnOn(card, {8, 8, 8, 8}, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Dividers go only between rows: the five account rows get four, a single row gets none, and
    // an empty list leaves an empty card.
    if (i > 0) cardColumn->addWidget(settingsDivider(kRowDividerIndent));
    cardColumn->addWidget(rows[i]);
  }
  rightColumn->addWidget(card);
  // Takes up the spare height, so the card stays at the top with its natural size when the pane is
  // taller than its rows.
  rightColumn->addStretch(1);
  return right;
}

}  // namespace tenvora
