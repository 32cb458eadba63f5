/*
 * Checks the layout, texts and choices of card widgets: section cards, list tiles, chips,
 * width-limited boxes, a tile grid, a popup menu and a Markdown view. Most widgets take their
 * settings as one struct, and the tests read the outcome from accessors, geometry or drawn pixels.
 * Where layout decides the outcome, the widget is shown and pending events are processed before it
 * is measured. Menu tests open the menu, act on the widget inside an entry's action and look at
 * the value that reaches the callback.
 */
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include "core/ui/cards/AppListTile.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/layout/ResponsiveWidthBox.h"
#include "core/ui/text/TextView.h"
#include "core/ui/widgets/LazyGrid.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class CardsTest : public test::UiFixture {};

TEST_F(CardsTest, SectionCardDividerNeedsATitle) {
  SectionCard titled({.title = "Team", .showDivider = true});
  EXPECT_TRUE(titled.hasHeader());
  EXPECT_TRUE(titled.hasDivider());
  // An icon alone is enough for a header, but not for the divider.
  SectionCard untitled({.icon = icons::people(), .showDivider = true});
  EXPECT_TRUE(untitled.hasHeader());
  EXPECT_FALSE(untitled.hasDivider());
}

TEST_F(CardsTest, SectionCardSectionsReplaceHeaderAndBody) {
  auto* ignoredBody = new QLabel("body");
  auto* child = new QLabel("child");
  SectionCard card({.title = "Ignored",
                    .icon = icons::home(),
                    .headerTrailing = {new QLabel("trailing")},
                    .body = {ignoredBody},
                    .sections = {{.title = "Income", .icon = icons::payments(), .children = {child}}}});
  EXPECT_FALSE(card.hasHeader());
  // A section's children become direct children of the card's surface, with no widget in between.
  EXPECT_EQ(child->parentWidget(), static_cast<QWidget*>(card.surface()));
  QStringList titles;
  for (auto* t : card.findChildren<TextView*>()) titles << t->text();
  // Only the section's title is found, so the card's own title was not built as a text view.
  EXPECT_EQ(titles, QStringList{"Income"});
  // The sections replaced this body, and the test deletes it itself.
  delete ignoredBody;
}

TEST_F(CardsTest, SectionCardWidthLimitFollowsTheWindowClass) {
  // The limit changes at a window width of 600: 599 still gives 600, while 600 and everything
  // tested above it give 1200.
  EXPECT_EQ(SectionCard::widthLimit(599), 600);
  EXPECT_EQ(SectionCard::widthLimit(600), 1200);
  EXPECT_EQ(SectionCard::widthLimit(1600), 1200);
}

TEST_F(CardsTest, ResponsiveWidthBoxLimitsItsChildByTheWindowClassOrItsMaximum) {
  const struct {
    int windowWidth;
    std::optional<int> maxWidth;
    int limit;
  } cases[] = {{599, {}, 600}, {600, {}, 1200}, {1280, {}, 1200}, {1280, 480, 480}, {400, 480, 480}};
  for (const auto& c : cases) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    auto* box = new ResponsiveWidthBox(child, c.maxWidth, {}, &window);
    layout->addWidget(box);
    window.resize(c.windowWidth, 300);
    window.show();
    // The limit depends on the window's width, so the resize and layout events have to run before
    // it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(child->maximumWidth(), c.limit) << c.windowWidth;
    // Centred: equal room on both sides when the window is wider than the limit.
    const int room = window.width() - child->width();
    if (room > 1) {
      EXPECT_NEAR(child->x(), room / 2.0, 1.0) << c.windowWidth;
    }
  }
}

TEST_F(CardsTest, LazyGridOuterMarginKeepsTheTileGapAtTheEdgesInBothDirections) {
  // Both directions are tried because mirroring moves the first column to the other edge, where a
  // margin kept on one side only would show.
  for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    LazyGrid grid;
    grid.setLayoutDirection(direction);
    grid.resize(416, 400);
    grid.setTileSize(200, 100);
    grid.setOuterMargin(LazyGrid::kSpacing);
    grid.setItems(4, [](int, int) { return new QWidget; });
    grid.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.columns(), 2);
    // The minima start far beyond any tile and the maximum at 0, so the first tile replaces them.
    int left = 1 << 20, right = 0, top = 1 << 20;
    for (QWidget* tile : grid.builtTiles()) {
      left = std::min(left, tile->geometry().left());
      // QRect::right() is the last pixel inside, so one is added to get the edge itself.
      right = std::max(right, tile->geometry().right() + 1);
      top = std::min(top, tile->geometry().top());
    }
    EXPECT_EQ(left, LazyGrid::kSpacing);
    // Measured against the viewport, since that is the area in which the tiles are placed.
    EXPECT_EQ(grid.viewport()->width() - right, LazyGrid::kSpacing);
    EXPECT_EQ(top, LazyGrid::kSpacing);
  }
}

TEST_F(CardsTest, InfoChipLabelGetsAColonAndNoTextStaysEmpty) {
  InfoChip labelled({.icon = icons::payments(), .text = "1,200 Br", .label = "Rent"});
  EXPECT_EQ(labelled.shownLabel(), "Rent:");
  InfoChip bare({.icon = icons::payments()});
  EXPECT_TRUE(bare.text().isEmpty());
  // The colon belongs to a label that has text; a missing label must not show up as a lone colon.
  EXPECT_TRUE(bare.shownLabel().isEmpty());
}

// At its size hint a chip draws its label and text whole: what it draws there is what it draws with
// room to spare (square corners, so only the text could differ).
TEST_F(CardsTest, InfoChipAtItsSizeHintDrawsItsTextsWhole) {
  const struct {
    const char* label;
    const char* text;
  } cases[] = {{"Task", "Room 102"}, {"", "Sunrise Suite 12"}, {"ተግባር", "Sunrise Suite 12"}, {"Rent", "1,200 Br"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    InfoChip chip({.icon = icons::payments(), .text = UiString::plain(QString::fromUtf8(c.text)),
                   .label = UiString::plain(QString::fromUtf8(c.label)), .emphasised = true, .leftRadius = 0,
                   .rightRadius = 0});
    const QSize hint = chip.sizeHint();
    // The chip is drawn once at exactly its hint and once 60 pixels wider.
    chip.resize(hint);
    const QImage fitted = chip.grab().toImage();
    chip.resize(hint.width() + 60, hint.height());
    // The wide image is cut to the size of the fitted one, so the two can be compared pixel by
    // pixel. A text shortened or clipped at the hint would make them differ.
    const QImage roomy = chip.grab().toImage().copy(QRect(QPoint(0, 0), fitted.size()));
    EXPECT_EQ(fitted, roomy);
  }
}

TEST_F(CardsTest, PopupMenuOpensAboveTheButtonClampedToTheWindow) {
  // The menu goes 56 above the button's y for three entries: 300 gives 244, while 40 would give
  // -16 and is clamped to 0. In the last case 900 lies below a window 600 high and is clamped to
  // 599.
  EXPECT_EQ(PopupActionMenu::menuPosition(QPoint(30, 40), 600, 3), QPoint(30, 0));
  EXPECT_EQ(PopupActionMenu::menuPosition(QPoint(30, 300), 600, 3), QPoint(30, 244));
  EXPECT_EQ(PopupActionMenu::menuPosition(QPoint(0, 900), 600, 1), QPoint(0, 599));
}

TEST_F(CardsTest, PopupMenuHandsTheChosenValueOver) {
  QString chosen;
  QWidget window;
  window.resize(400, 400);
  auto* menu = new PopupActionMenu({.entries = {{.value = "edit", .label = "Edit"}, {.value = "delete", .label = "Delete"}},
                                    .onSelected = [&](const QString& v) { chosen = v; }},
                                   &window);
  menu->move(200, 200);
  show(window);
  // The click returns with the menu still open, so the test can go on to look at its entries.
  QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_NE(menu->lastMenu(), nullptr);
  auto actions = menu->lastMenu()->actions();
  ASSERT_EQ(actions.size(), 2);
  // Each entry is a widget inside a QWidgetAction, so the click is sent to that widget and not to
  // the menu.
  QWidget* entry = static_cast<QWidgetAction*>(actions[1])->defaultWidget();
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(chosen, "delete");
}

TEST_F(CardsTest, PopupMenuSurvivesAChoiceThatRemovesItsOwner) {
  QString chosen;
  QWidget window;
  window.resize(400, 400);
  // A QPointer turns null when its widget is deleted, which is what the last check relies on.
  QPointer<PopupActionMenu> menu;
  // A "delete" that takes the card, and with it this menu, away at once.
  menu = new PopupActionMenu({.entries = {{.value = "delete", .label = "Delete"}},
                              .onSelected =
                                  [&](const QString& v) {
                                    chosen = v;
                                    // This runs in the middle of the menu's own handling of the
                                    // choice, so the menu must not use its members after the
                                    // callback returns.
                                    delete menu.data();
                                  }},
                             &window);
  show(window);
  QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_NE(menu->lastMenu(), nullptr);
  QWidget* entry = static_cast<QWidgetAction*>(menu->lastMenu()->actions()[0])->defaultWidget();
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 5));
  // Objects marked with deleteLater would otherwise wait for an event loop; this deletes them now,
  // so that a late use of the removed menu would show here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(chosen, "delete");
  EXPECT_TRUE(menu.isNull());
}

// A disabled entry (the lease entry while leases load) is muted and takes neither a click nor a key.
TEST_F(CardsTest, ADisabledMenuEntryIsMutedAndRefusesClickAndKey) {
  QStringList chosen;
  QWidget window;
  window.resize(400, 400);
  auto* menu = new PopupActionMenu({.entries = {{.value = "lease", .label = UiString::plain("Loading..."), .enabled = false},
                                                {.value = "ledger", .label = UiString::plain("Ledger")}},
                                    .onSelected = [&](const QString& v) { chosen << v; }},
                                   &window);
  menu->move(200, 200);
  show(window);
  menu->openMenu();
  ASSERT_NE(menu->lastMenu(), nullptr);
  auto actions = menu->lastMenu()->actions();
  ASSERT_EQ(actions.size(), 2);
  auto* lease = static_cast<QWidgetAction*>(actions[0]);
  // The action and its widget are both disabled: the choice can arrive by key through the menu or
  // by click on the widget.
  EXPECT_FALSE(lease->isEnabled());
  QWidget* entry = lease->defaultWidget();
  EXPECT_FALSE(entry->isEnabled());
  auto* label = entry->findChild<TextView*>();
  ASSERT_NE(label, nullptr);
  EXPECT_LT(label->currentColor().alphaF(), 0.5);
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 5));
  // Makes the disabled entry the active one, so that Return is aimed at it and not at its
  // neighbour.
  menu->lastMenu()->setActiveAction(lease);
  QTest::keyClick(menu->lastMenu(), Qt::Key_Return);
  EXPECT_TRUE(chosen.isEmpty());
  // The enabled entry still works afterwards, which shows that the menu was open and that the
  // refusals came from the entry.
  QTest::mouseClick(static_cast<QWidgetAction*>(actions[1])->defaultWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(chosen, QStringList{"ledger"});
}

TEST_F(CardsTest, ListTileTakesTheGivenHeightUnlessIntrinsic) {
  AppListTile fixed({.height = 80, .title = new QLabel("Member")});
  // The height applies from construction, before the tile is shown or laid out.
  EXPECT_EQ(fixed.height(), 80);
  AppListTile intrinsic({.height = 80, .title = new QLabel("Member"), .intrinsicHeight = true});
  // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the given 80 doesn't cap an intrinsic
  // tile.
  EXPECT_EQ(intrinsic.maximumHeight(), QWIDGETSIZE_MAX);
}

}  // namespace
}  // namespace tenvora

#include <QTemporaryDir>

#include "core/ui/cards/MarkdownAssetView.h"

namespace tenvora {
namespace {

TEST_F(CardsTest, MarkdownAssetIsReadOncePerProcessAndLinksGoToTheHandler) {
  QTemporaryDir dir;
  const QString path = dir.filePath("terms.md");
  // WriteOnly replaces earlier content, and the file is closed when the lambda returns, so the
  // text is on disk before a view reads it.
  auto write = [&](const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write("# Terms\n\nSee [help](https://example.org/help).\n<b>raw</b>");
  QUrl opened;
  MarkdownAssetView view(path, [&](const QUrl& url) { opened = url; });
  EXPECT_TRUE(view.toPlainText().contains("Terms"));
  // The file now holds other text, but the path has been read once, so assetText must still return
  // the first version.
  write("changed");
  EXPECT_TRUE(MarkdownAssetView::assetText(path).contains("Terms"));
  // Emits the signal directly instead of looking for the link's position, which is enough to test
  // the way to the handler.
  Q_EMIT view.anchorClicked(QUrl("https://example.org/help"));
  EXPECT_EQ(opened, QUrl("https://example.org/help"));
}

}  // namespace
}  // namespace tenvora
