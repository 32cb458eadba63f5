/*
 * Builds the catalogue's search row from the filter holder's state and writes the user's choices
 * back to that holder. The bar keeps no copy of the filters: a holder change or a language change
 * leads to rebuild(), which discards the row's widgets except the search field and makes them
 * anew. Advanced filters and the unresolved-expenses mode exclude each other, so entering one from
 * the bar first leaves the other. Both also report to the modal stream while they are open.
 */
#include "features/property/presentation/catalogue/CatalogueSearchBar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>

#include "core/calendar/format/WidthClasses.h"
#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/presentation/catalogue/AdvancedFilterSheet.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"

namespace tenvora {
namespace {

// Marks the unresolved toggle while its mode is on; otherwise the toggle takes the theme's primary
// colour.
const QColor kDeepPurple(0x51, 0x2D, 0xA8);

// The order here is the order of the dropdown's entries.
const std::vector<PropertySearchType> kTypes{PropertySearchType::all,          PropertySearchType::propertyName,
                                             PropertySearchType::tenantName,   PropertySearchType::ownerName,
                                             PropertySearchType::propertyArea, PropertySearchType::bedroomCount,
                                             PropertySearchType::bathroomCount};

// The switch has no default case, so the return after it only serves a value outside the
// enumerators, which gets the icon of "all".
UiIcon typeIcon(PropertySearchType t) {
  switch (t) {
    case PropertySearchType::all: return icons::search();
    case PropertySearchType::propertyName: return icons::building();
    case PropertySearchType::tenantName: return icons::tenant();
    case PropertySearchType::ownerName: return icons::account();
    case PropertySearchType::propertyArea: return icons::area();
    case PropertySearchType::bedroomCount: return icons::bedroom();
    case PropertySearchType::bathroomCount: return icons::bathroom();
  }
  return icons::search();
}

// Used for the dropdown's entries, always with text, and for its closed face, where a narrow bar
// asks for the icon alone.
QWidget* typeRow(PropertySearchType t, bool withText) {
  auto* w = new QWidget;
  auto* r = new QHBoxLayout(w);
  r->setContentsMargins(8, 0, 8, 0);
  r->setSpacing(6);
  r->addWidget(new IconView(typeIcon(t), 18, [] { return theme().primaryColor; }));
  if (withText) {
    auto* text = newTextView(UiString(searchTypeKey(t)), appFont(13, 600), [] { return theme().onSurface; });
    // A long translation is shortened rather than widening the fixed-size selector.
    text->setElided(true);
    r->addWidget(text, 1);
  }
  return w;
}

}  // namespace

// Gives a translation key, not the shown text. The key is not always the enumerator's name:
// propertyArea gives "area".
QString searchTypeKey(PropertySearchType t) {
  switch (t) {
    case PropertySearchType::all: return "all";
    case PropertySearchType::propertyName: return "propertyName";
    case PropertySearchType::tenantName: return "tenantName";
    case PropertySearchType::ownerName: return "ownerName";
    case PropertySearchType::propertyArea: return "area";
    case PropertySearchType::bedroomCount: return "bedroomCount";
    case PropertySearchType::bathroomCount: return "bathroomCount";
  }
  return "all";
}

QString searchTypeHintKey(PropertySearchType t) {
  switch (t) {
    case PropertySearchType::all: return "searchAll";
    case PropertySearchType::propertyName: return "searchByPropertyName";
    case PropertySearchType::tenantName: return "searchByTenantName";
    case PropertySearchType::ownerName: return "searchByOwnerName";
    case PropertySearchType::propertyArea: return "searchByPropertyArea";
    case PropertySearchType::bedroomCount: return "searchByBedroomCount";
    case PropertySearchType::bathroomCount: return "searchByBathroomCount";
  }
  return "searchAll";
}

CatalogueSearchBar::CatalogueSearchBar(TextController* controller, std::shared_ptr<CatalogueFilterHolder> filters,
                                       std::function<void()> runSearch, QWidget* parent)
    : QWidget(parent), controller_(controller), filters_(std::move(filters)), runSearch_(std::move(runSearch)) {
  ensureCatalogueAssets();
  setObjectName("catalogueSearchBar");
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 4, 8, 4);
  row_->setSpacing(6);
  // The pointer turns null when the bar is destroyed, so a callback that comes later does nothing.
  QPointer<CatalogueSearchBar> self(this);
  subscription_ = filters_->listen([self](const CatalogueFilterState&) {
    if (self) self->rebuild();
  });
  languageSubscription_ = onUiTextsChanged([self] {
    if (self) self->rebuild();
  });
  // The first run also creates the search field, which later runs reuse.
  rebuild();
}

// For propertyName this is the translation of "searchByPropertyName" followed by three dots.
QString CatalogueSearchBar::hint() const { return translate(searchTypeHintKey(filters_->state().searchType)) + "..."; }
bool CatalogueSearchBar::showsClearFilters() const { return hasActiveAdvancedFilters(filters_->state().advancedFilters); }
QString CatalogueSearchBar::filterBadge() const {
  const auto& f = filters_->state().advancedFilters;
  // Follows the same rule as the filter button's label in rebuild(): two active filters give "2",
  // none gives an empty string.
  return hasActiveAdvancedFilters(f) ? QString::number(activeAdvancedFilterCount(f)) : QString();
}
QString CatalogueSearchBar::unresolvedLabel() const {
  return translate(filters_->state().unresolvedExpensesMode ? "close" : "unresolvedExpenses");
}

// The field's text does not change with the type, so no text change would trigger a search; it has
// to be run here.
void CatalogueSearchBar::chooseType(PropertySearchType type) {
  filters_->setSearchType(type);
  if (runSearch_) runSearch_();
}

void CatalogueSearchBar::clearFilters() { filters_->clearAdvancedFilters(); }

// Leaves the unresolved mode before the sheet opens, the mirror of toggleUnresolved(), which
// clears the advanced filters before it turns the mode on.
void CatalogueSearchBar::openAdvancedFilters() {
  if (filters_->state().unresolvedExpensesMode) (void)filters_->toggleUnresolvedExpenseFilter(false);
  modalOpenStream().publish(true);
  QPointer<CatalogueSearchBar> self(this);
  auto* sheet = new AdvancedFilterSheet(filters_);
  // The lambda captures nothing and takes its values as parameters. Parameters live in the
  // coroutine's frame across the co_await, while captures would die with the temporary lambda as
  // soon as it is suspended.
  [](QCoro::Task<std::optional<QVariant>> shown, QPointer<CatalogueSearchBar> self) -> QCoro::Task<> {
    co_await std::move(shown);
    // The bar may be destroyed while the sheet is open, so its members may be touched only after
    // this check.
    if (!self) co_return;
    // The sheet's result is not looked at: the search runs again however the sheet was closed.
    if (self->runSearch_) self->runSearch_();
    modalOpenStream().publish(false);
  }(showAppBottomSheet(sheet, this), self);
}

// The mode counts as a modal for its whole duration: true is published on entering and false on
// leaving.
void CatalogueSearchBar::toggleUnresolved() {
  if (filters_->state().unresolvedExpensesMode) {
    (void)filters_->toggleUnresolvedExpenseFilter(false);
    modalOpenStream().publish(false);
    return;
  }
  if (hasActiveAdvancedFilters(filters_->state().advancedFilters)) filters_->clearAdvancedFilters();
  (void)filters_->toggleUnresolvedExpenseFilter(true);
  modalOpenStream().publish(true);
}

// Empties the layout and fills it again from the current state, in display order. The search field
// is the one widget kept, so a rebuild in the middle of typing does not replace the line edit the
// user is in.
void CatalogueSearchBar::rebuild() {
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Only the layout's item is deleted. The field itself stays a child of the bar and is added
      // back below.
      if (w == field_) {
        delete item;
        continue;
      }
      // A rebuild can be caused by a click on one of these widgets, as with the clear button, so
      // deleting it at once could destroy it inside its own handler. Hiding keeps the old widget
      // from showing beside the new one until the deletion runs.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const auto& s = filters_->state();
  // Remembered so that resizeEvent() can tell when the width crosses the limit.
  typeTextShown_ = width() >= kMediumScreenMinWidth;
  const bool withText = typeTextShown_;
  auto* selector = new AppDropdown<PropertySearchType>(
      {.items = kTypes,
       .value = s.searchType,
       .onChanged = [this](const std::optional<PropertySearchType>& t) {
         // Queued, because choosing a type changes the holder's state and so replaces this very
         // dropdown; its handler must have returned by then. With the bar as context, the call is
         // dropped if the bar is gone.
         if (t) QMetaObject::invokeMethod(this, [this, type = *t] { chooseType(type); }, Qt::QueuedConnection);
       },
       .itemBuilder = [](const std::optional<PropertySearchType>& t, bool, std::function<void()>) -> QWidget* {
         return t ? typeRow(*t, true) : nullptr;
       },
       .selectedBuilder = [withText](const std::optional<PropertySearchType>& t) -> QWidget* {
         return t ? typeRow(*t, withText) : nullptr;
       },
       .useSelectedBuilder = true,
       .look = {.width = withText ? 150 : 56, .borderRadius = CornerRadii::all(16)}});
  selector->setObjectName("searchTypeSelector");
  // 150 wide with the type's text, 56 with the icon alone.
  selector->setFixedSize(withText ? 150 : 56, 40);
  row_->addWidget(selector);
  if (!field_) {
    // The page runs the search on every change of the controller's text: one run per change.
    field_ = new AppSearchField({.controller = controller_, .hint = [this] { return hint(); }});
    field_->setObjectName("catalogueSearchField");
  } else {
    // The type or the language may have changed since the field was made, so its hint is set
    // again.
    field_->lineEdit()->setPlaceholderText(hint());
  }
  row_->addWidget(field_, 1);
  // The colour callbacks below copy this value but read the theme when called. That is sound
  // because a change of the filters builds new buttons.
  const bool active = hasActiveAdvancedFilters(s.advancedFilters);
  if (active) {
    auto* clear = new CraftedButton({.onPressed = [this] { clearFilters(); }, .icon = icons::filterOff(),
                                     .iconColor = ColorRef([] { return theme().primaryColor; }),
                                     .backgroundColor = ColorRef([] { return QColor(Qt::transparent); }),
                                     .tooltip = UiString("clearFilters")});
    clear->setObjectName("clearFilters");
    row_->addWidget(clear);
  }
  auto* filter = new CraftedButton(
      {.label = active ? QString::number(activeAdvancedFilterCount(s.advancedFilters)) : QString(),
       .onPressed = [this] { openAdvancedFilters(); }, .icon = icons::tune(),
       .iconColor = ColorRef([active] { return withOpacity(theme().primaryColor, active ? 1.0 : 0.7); }),
       .backgroundColor = ColorRef([active] { return withOpacity(theme().primaryColor, active ? 0.2 : 0.1); }),
       .labelColor = ColorRef([] { return theme().primaryColor; }),
       .tooltip = UiString("advancedFilters")});
  filter->setObjectName("advancedFiltersButton");
  row_->addWidget(filter);
  // Copied into the callbacks like the filter flag above; switching the mode builds a new toggle.
  const bool on = s.unresolvedExpensesMode;
  // Below the medium width the toggle keeps its icon alone (its text as the tooltip), as the type
  // selector does, so the search field keeps room for its hint.
  auto* unresolved = new CraftedButton(
      {.label = withText ? unresolvedLabel() : QString(), .onPressed = [this] { toggleUnresolved(); },
       .icon = on ? icons::close() : icons::expense(),
       .iconColor = ColorRef([on] { return on ? kDeepPurple : theme().primaryColor; }),
       .backgroundColor = ColorRef([on] { return withOpacity(on ? kDeepPurple : theme().primaryColor, 0.1); }),
       .labelColor = ColorRef([on] { return on ? kDeepPurple : theme().primaryColor; }),
       .tooltip = withText ? UiString() : UiString::plain(unresolvedLabel())});
  unresolved->setObjectName("unresolvedToggle");
  row_->addWidget(unresolved);
}

void CatalogueSearchBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Only crossing the medium width rebuilds the row; resizing on one side of it leaves the widgets
  // alone. The rebuild is queued so that the layout is not emptied while the resize is still being
  // handled.
  if ((width() >= kMediumScreenMinWidth) != typeTextShown_) QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

}  // namespace tenvora
