#pragma once
#include <QMargins>
#include <QString>

#include <functional>
#include <vector>

#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"

class QVBoxLayout;
class QWidget;

namespace tenvora {

class SurfaceBox;

// The page's sections, in the order shown.
inline constexpr SettingsCategory kSettingsCategories[] = {SettingsCategory::appPreferences,
                                                           SettingsCategory::localizations,
                                                           SettingsCategory::accountSettings, SettingsCategory::support};

QString settingsCategoryKey(SettingsCategory category);
UiIcon settingsCategoryIcon(SettingsCategory category);

// An icon in a box tinted with the primary colour.
QWidget* settingsTintedIcon(const UiIcon& icon, int iconSize, int box, qreal radius);
SurfaceBox* settingsSurfaceCard(qreal radius);
QVBoxLayout* settingsColumnOn(QWidget* widget, QMargins margins, int spacing);
QWidget* settingsDivider(int indent);

// One column: a section's card, its upper-case title over its rows.
QWidget* settingsSectionCard(SettingsCategory category, const std::vector<QWidget*>& rows);
// Two panes: a section's entry in the left pane, tinted and marked when selected.
SurfaceBox* settingsCategoryTile(SettingsCategory category, bool selected, std::function<void()> onTap);
// Two panes: the selected section's title and its rows in one card, divided.
QWidget* settingsSectionPane(SettingsCategory category, const std::vector<QWidget*>& rows);

}  // namespace tenvora
