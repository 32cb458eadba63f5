// A tenant's files in the running application against the stand-in: their bucket no longer answers the public
// route, and the tenant tab still shows the picture its row names, read with the session.
#include <gtest/gtest.h>

#include "core/backend/BackendClient.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "features/lease/presentation/tenant/TenantProfileCard.h"
#include "features/lease/presentation/tenant/TenantTab.h"
#include "tests/features/lease_tab/LeaseAppFixture.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

std::string jpeg() { return test::imageBytes(QSize(64, 64), Qt::darkGreen, "JPEG").toStdString(); }

class TenantDocumentsApp : public test::LeaseAppFixture {};

TEST_F(TenantDocumentsApp, TheTenantTabShowsAPictureOnlyTheSessionReads) {
  auto backend = app.registry().get<BackendClient>();
  const std::string path = "tenants/tenant-1/picture/face.jpg";
  ASSERT_TRUE(test::runTask(backend->storage().upload("tenant-files", path, jpeg())).ok());
  const std::string url = backend->storage().publicUrl("tenant-files", path);
  HttpRequest publicRead;
  publicRead.url = url;
  EXPECT_EQ(test::runTask(app.backend().http()->send(publicRead)).status, 400);  // "Object not found"

  Tenant t = test::sampleTenant(owner, "tenant-1");
  t.propertyId = test::kLeaseUnit;
  t.tenantPictureUrl = url;  // as a row names it before its copy is downloaded
  keep(t);
  app.push("/tabview", ExtraMap{{"propertyId", std::string(test::kLeaseUnit)},
                                {"propertyType", PropertyType::room},
                                {"initialTab", 1}});
  ASSERT_TRUE(app.settle());
  auto* view = app.find<PropertyTabView>();
  ASSERT_NE(view, nullptr);
  auto* tab = dynamic_cast<TenantTab*>(view->pageAt(1));
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(app.waitFor([tab] { return tab->profileCard() && tab->profileCard()->thumbnail(); }));
  EXPECT_TRUE(app.waitFor([tab] {
    return tab->profileCard()->thumbnail()->shown() == CraftedThumbnail::Shown::picture;
  }));
  EXPECT_FALSE(test::renderToPng(tab->profileCard(), "tenant_picture_read_with_the_session").isNull());
}

}  // namespace
