/*
 * Offers the catalogue's actions as one popup menu or as a row of buttons, depending on the narrow
 * option. Both layouts are built from rowsFor and both end in trigger, which checks the action
 * again before it runs the matching callback.
 */
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"

#include <QHBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/tour/TourTarget.h"
#include "features/property/presentation/catalogue/CatalogueTourKeys.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

// The value is the fixed, untranslated identifier that trigger compares; the key is looked up for
// the text the user sees.
struct ActionRow {
  QString value, key;
  UiIcon icon;
  QColor color;
};

std::vector<ActionRow> rowsFor(const std::optional<UserRole>& role) {
  std::vector<ActionRow> rows{{"Backup", "push", icons::send(), QColor(0x2E, 0x7D, 0x32)},
                              {"Fetch", "fetch", icons::progress(), QColor(0x15, 0x65, 0xC0)}};
  // An unset role compares unequal to landlord, so it gets just the first two rows.
  if (role == UserRole::landlord)
    rows.push_back({"Team Management", "teamManagement", icons::people(), QColor(0x51, 0x2D, 0xA8)});
  return rows;
}

}  // namespace

CatalogueAppBarActions::CatalogueAppBarActions(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setObjectName("catalogueAppBarActions");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, o_.narrow ? 4 : 8, 0);
  row->setSpacing(8);
  const auto rows = rowsFor(o_.role);
  if (o_.narrow) {
    QList<PopupMenuEntry> entries;
    for (std::size_t i = 0; i < rows.size(); ++i)
      entries.push_back({rows[i].value, translate(rows[i].key), rows[i].icon, rows[i].color, i > 0});
    menu_ = new PopupActionMenu({.size = 28, .entries = entries,
                                 .onSelected = [this](const QString& v) { trigger(v); },
                                 .backgroundColor = ColorRef([] { return theme().canvas; })});
    menu_->setEnabled(!o_.isBusy);
    TourTarget::mark(menu_, kRefreshTourKey, UiString("refreshTourDescription"), 8);
    row->addWidget(menu_);
    // The wide layout never gets past this point in reverse: menu_ is set only above and stays
    // null when buttons are built.
    return;
  }
  for (const auto& r : rows) {
    // Copied for the click handler, because r refers to a local list that is gone once the
    // constructor returns.
    const QString value = r.value;
    auto* button = new RoundIconButton(r.icon, 22, [this, value] { trigger(value); });
    // Spaces are dropped, so "Team Management" becomes "action_TeamManagement".
    button->setObjectName("action_" + QString(value).remove(' '));
    button->setToolTip(translate(r.key));
    button->setDisabledLook(o_.isBusy);
    row->addWidget(button);
  }
}

QStringList CatalogueAppBarActions::values() const {
  QStringList out;
  for (const auto& r : rowsFor(o_.role)) out << r.value;
  return out;
}

bool CatalogueAppBarActions::trigger(const QString& value) {
  // Busy state and role are enforced here as well, whatever the widgets show. Past this check the
  // result is true even if no callback was given.
  if (o_.isBusy || !values().contains(value)) return false;
  if (value == "Backup" && o_.onBackup) o_.onBackup();
  if (value == "Fetch" && o_.onFetch) o_.onFetch();
  if (value == "Team Management" && o_.onTeamManagement) o_.onTeamManagement();
  return true;
}

}  // namespace tenvora
