/*
 * Sends the owner changes of the current unit to the bloc: adding and editing first await the
 * owner form in a coroutine, while removal is dispatched at once. Each event carries the property
 * id and ownersTag_, so the answer comes back through listen(), which then replaces the owners and
 * leaves the other fields alone.
 */
#include "features/details/presentation/details/PropertyDetailsPage.h"

#include "core/foundation/Uuid.h"
#include "features/details/presentation/details/OwnerForm.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {

void PropertyDetailsPage::addOwnerFlow() {
  if (!form_.currentProperty || !form_.currentProperty->propertyId) return;
  QPointer<PropertyDetailsPage> self(this);
  // The lambda captures nothing on purpose: parameters are copied into the coroutine frame, while
  // captures would die with the closure as soon as this method returns.
  auto flow = [](QPointer<PropertyDetailsPage> page) -> QCoro::Task<> {
    // Named locals: g++ 12 destroys temporaries inside a co_await expression twice.
    std::function<std::string()> makeId = [page] { return page ? page->deps_.env.makeId() : newUuid(); };
    std::optional<PropertyOwner> none;
    auto owner = co_await showOwnerForm(page, none, makeId);
    // The page may be gone or hold no property by the time the form closes, so both are checked
    // again after the await.
    if (!owner || !page || !page->form_.currentProperty) co_return;
    if (auto b = page->bloc())
      b->add(AddPropertyOwner{*page->form_.currentProperty->propertyId, *owner, page->ownersTag_});
  };
  (void)flow(self);
}

void PropertyDetailsPage::editOwner(const PropertyOwner& owner) {
  if (!form_.currentProperty || !form_.currentProperty->propertyId) return;
  QPointer<PropertyDetailsPage> self(this);
  auto flow = [](QPointer<PropertyDetailsPage> page, PropertyOwner edited) -> QCoro::Task<> {
    std::function<std::string()> makeId = [] { return newUuid(); };
    std::optional<PropertyOwner> current = edited;
    auto changed = co_await showOwnerForm(page, current, makeId);
    if (!changed || !page || !page->form_.currentProperty) co_return;
    if (auto b = page->bloc())
      b->add(UpdatePropertyOwner{*page->form_.currentProperty->propertyId, *changed, page->ownersTag_});
  };
  (void)flow(self, owner);
}

void PropertyDetailsPage::deleteOwner(const PropertyOwner& owner) {
  if (!form_.currentProperty || !form_.currentProperty->propertyId) return;
  if (auto b = bloc()) b->add(RemovePropertyOwner{*form_.currentProperty->propertyId, owner.id, ownersTag_});
}

}  // namespace tenvora
