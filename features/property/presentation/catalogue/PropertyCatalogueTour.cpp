/*
 * Starts the guided tour of the catalogue once the list has properties, the page is visible and
 * the showcase flags say it is due. The page can be hidden or destroyed during the await or a
 * timer turn, so it is checked again after each.
 */
#include <QPointer>
#include <QTimer>

#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/property/presentation/catalogue/CatalogueTourKeys.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

namespace tenvora {

void PropertyCataloguePage::maybeStartCatalogueTour() {
  if (!d_.showcase || tourActive_ || !hasLoaded_ || properties_->empty()) return;
  QPointer<PropertyCataloguePage> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) (void)self->startCatalogueTour();
  });
}

QCoro::Task<> PropertyCataloguePage::startCatalogueTour() {
  // A list loaded behind another tab waits for the page to be shown.
  tourPending_ = !isVisible();
  if (tourPending_ || tourActive_ || tourAsking_) co_return;
  QPointer<PropertyCataloguePage> self(this);
  const auto flags = d_.showcase;
  // Set across the await so that a second call meanwhile returns early instead of asking the flags
  // twice.
  tourAsking_ = true;
  const bool due = co_await flags->shouldShowCatalogue();
  if (!self) co_return;
  tourAsking_ = false;
  tourPending_ = due && !isVisible();
  if (!due || !isVisible() || properties_->empty()) co_return;
  tourActive_ = true;
  rebuildLevels();
  QTimer::singleShot(0, this, [self, flags] {
    if (!self || !self->isVisible()) return;
    startTour(self, {kRefreshTourKey, kPropertyTourKey, kMenuTourKey});
    (void)flags->markCatalogueShown();
  });
}

}  // namespace tenvora
