/*
 * Checks the tenant profile card and the media editor as bare widgets, without the application.
 * Two of the tests run over tables that hold the inputs beside the expected mode or preview, and
 * build a new widget for each case. The card reports taps through a FlagNotifier that the test
 * owns, so the tests read the flag to see what a tap did.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/cards/InfoChip.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "features/lease/presentation/tenant/TenantProfileCard.h"
#include "features/lease/presentation/tenant/TenantMediaEditor.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ImageBytes.h"

using namespace tenvora;

namespace {

// A missing property wins over the tenant: with hasProperty false the mode is noProperty whether
// or not hasTenant is set.
TEST(TenantProfileCard, ModeFollowsPropertyThenTenantAndOnlyTheTenantModeTakesTaps) {
  using Mode = TenantProfileCard::Mode;
  struct Case {
    bool hasProperty, hasTenant;
    Mode mode;
    bool togglesOnTap;
  };
  for (const Case c : {Case{false, true, Mode::noProperty, false}, Case{false, false, Mode::noProperty, false},
                       Case{true, false, Mode::noTenant, false}, Case{true, true, Mode::tenant, true}}) {
    // Declared before the card, so it outlives the pointer the card is given.
    FlagNotifier flag;
    TenantProfileCard card({.displayName = "Sara", .hasTenant = c.hasTenant, .hasProperty = c.hasProperty,
                            .editSectionFlag = &flag});
    card.resize(400, TenantProfileCard::kPictureHeight + 8);
    EXPECT_EQ(card.mode(), c.mode);
    EXPECT_EQ(card.dimmed(), c.mode != Mode::tenant);
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
    EXPECT_EQ(flag.value(), c.togglesOnTap);
    // The second tap takes the flag back to false in tenant mode; in the other modes it never left
    // false.
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
    EXPECT_FALSE(flag.value());
  }
}

// The empty phone still gets its chip, reading Not Set, and a path that leads to no file must not
// end as a picture.
TEST(TenantProfileCard, TenantChipsShowNotSetForEmptyValuesAndAMissingPictureShowsThePlaceholder) {
  FlagNotifier flag;
  TenantProfileCard card({.picture = QStringLiteral("/nowhere/sara.png"),
                          .displayName = "Sara Bekele",
                          .businessName = "Sara Shop",
                          .phone = "",
                          .hasTenant = true,
                          .hasProperty = true,
                          .editSectionFlag = &flag});
  test::drainEvents();
  QStringList texts;
  for (InfoChip* chip : card.findChildren<InfoChip*>()) texts << chip->text();
  EXPECT_EQ(texts, QStringList({"Sara Bekele", "Sara Shop", "Not Set"}));
  EXPECT_NE(card.thumbnail()->shown(), CraftedThumbnail::Shown::picture);
}

// A picked file wins over a stored one, even one marked removed; a removed value without a pick
// reads Not Set.
TEST(TenantMediaEditor, PreviewAndValueFollowPickedStoredAndDeleted) {
  using Preview = TenantMediaEditor::Preview;
  using Kind = TenantMediaEditor::Kind;
  const QByteArray png = test::imageBytes(QSize(4, 4), Qt::red);
  struct Case {
    Kind kind;
    std::optional<std::string> picked, stored;
    bool removed;
    Preview preview;
    const char* value;
  };
  const std::string bytes = png.toStdString();
  const Case cases[] = {
      {Kind::picture, std::nullopt, std::nullopt, false, Preview::placeholder, "Not Set"},
      {Kind::picture, bytes, "/p/a.png", true, Preview::picked, "Selected"},
      {Kind::picture, std::nullopt, "/p/a.png", false, Preview::stored, "Uploaded"},
      {Kind::picture, std::nullopt, "/p/a.png", true, Preview::placeholder, "Not Set"},
      {Kind::idDocument, std::nullopt, "/p/ID.PDF", false, Preview::storedPdf, "Uploaded"},
      {Kind::idDocument, std::nullopt, "https://files.example/id.jpg", false, Preview::stored, "Uploaded"},
  };
  // The .PDF ending in capitals still gives the PDF preview, and a web address counts as stored
  // just like a path.
  for (const Case& c : cases) {
    TenantMediaEditor editor({.kind = c.kind, .pickedBytes = c.picked, .storedValue = c.stored, .storedRemoved = c.removed});
    EXPECT_EQ(editor.preview(), c.preview) << c.stored.value_or("-");
    EXPECT_EQ(mediaValueText(c.picked, c.stored, c.removed), c.value) << c.stored.value_or("-");
    // The second button exists only when there is something to cancel or delete.
    EXPECT_EQ(editor.secondButton() != nullptr, c.preview != Preview::placeholder);
  }
}

}  // namespace
