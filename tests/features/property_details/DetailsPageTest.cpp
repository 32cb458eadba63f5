#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "features/property/presentation/details/PropertyDetailsPage.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

class FakeChooser final : public PictureChooser {
 public:
  std::optional<QString> next;
  std::optional<QString> chooseImageFile(QWidget*) override { return next; }
};

PropertyModel site(const std::string& id) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyName = "Bole Site";
  p.propertyType = "site";
  p.propertyPictureUrls = std::vector<std::string>{"https://example.et/a.jpg"};
  return p;
}

}  // namespace

// Without a PropertyBloc the page's requests go nowhere; the states it would answer are handed in directly.
TEST(DetailsPage, AFailedSaveKeepsTheInputAndThePictureAndAPickedNonImageChangesNothing) {
  QTemporaryDir dir;
  const QString png = dir.filePath("p.png"), text = dir.filePath("notes.png");
  QImage(8, 8, QImage::Format_RGB32).save(png);
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  auto chooser = std::make_shared<FakeChooser>();
  DetailsDeps deps;
  deps.chooser = chooser;
  PropertyDetailsPage page({.propertyId = "S1", .propertyType = PropertyType::site}, deps);
  page.resize(700, 900);
  page.show();
  test::drainEvents();
  page.onState(PropertiesLoaded{{site("S1")}, {}, kPropertiesLoadedMessage, OperationType::read, false, {}});
  ASSERT_TRUE(page.form().currentProperty);

  chooser->next = text;
  page.pickPicture();
  EXPECT_FALSE(page.form().newImage);
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  chooser->next.reset();  // cancelled
  page.pickPicture();
  EXPECT_FALSE(page.form().newImage);
  chooser->next = png;
  page.pickPicture();
  ASSERT_TRUE(page.form().newImage);
  EXPECT_EQ(page.form().removedPictureUrls, *site("S1").propertyPictureUrls);

  page.nameInput()->setText("Bole Site 2");
  page.savePropertyForm();
  EXPECT_TRUE(page.form().isSaving);
  dismissActiveToast();
  page.onState(PropertyFailure{"Failed to update property", page.sourceTag()});
  EXPECT_FALSE(page.form().isSaving);
  EXPECT_EQ(page.nameInput()->text(), "Bole Site 2");
  EXPECT_TRUE(page.form().newImage);
  EXPECT_EQ(page.form().removedPictureUrls.size(), 1u);
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), "Failed to update property");

  // Another page's failure is not this page's.
  dismissActiveToast();
  page.onState(PropertyFailure{"someone else's", std::string("property_details_other")});
  EXPECT_EQ(activeToast(), nullptr);
}
