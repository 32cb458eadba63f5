/*
 * Drives the details page, the log panel and the summary card as widgets and checks what the user
 * would see: toasts, flashes, row colours and thumbnails. A fake chooser supplies the picked path
 * and an in-memory store stands behind the log bloc, so neither a dialog nor a server is needed.
 * Results that arrive later are awaited with waitUntil before they are checked. The current toast
 * and flash are reached through global calls, so an old one has to be dismissed before a new one
 * is expected, or it would satisfy the check in its place.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include "core/calendar/format/FileSize.h"
#include "core/l10n/Translate.h"
#include "core/platform/PickedFile.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/messages/CraftedFlush.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "features/details/presentation/logs/PropertyLogSection.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "tests/support/BadPickedFiles.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/EventLoop.h"
#include "tests/features/details/MemoryLogs.h"

using namespace tenvora;

namespace {

// Answers with whatever next holds at the moment of the call, and an empty value acts as a
// cancelled dialog. The tests keep a shared pointer to it and change next between picks.
class FakeChooser final : public PictureChooser {
 public:
  std::optional<QString> next;
  std::optional<QString> chooseImageFile(QWidget*) override { return next; }
};

// Carries one stored picture, so that a pick has something to mark for removal.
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
  // The second file has a picture's extension but holds plain text, so its name cannot give it
  // away; only reading the content can.
  const QString png = dir.filePath("p.png"), text = dir.filePath("notes.png");
  QImage(8, 8, QImage::Format_RGB32).save(png);
  {
    // Closed at the end of this block, which writes the text out before the page opens the file.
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
  // Gives the form its stored property. Without it there would be no stored picture for the later
  // pick to replace.
  page.onState(PropertiesLoaded{{site("S1")}, {}, kPropertiesLoadedMessage, OperationType::read, false, {}});
  ASSERT_TRUE(page.form().currentProperty);

  chooser->next = text;
  page.pickPicture();
  ASSERT_TRUE(test::waitUntil([] { return activeToast() != nullptr; }));
  EXPECT_FALSE(page.form().newImage);
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  chooser->next.reset();  // cancelled
  page.pickPicture();
  test::drainEvents();
  EXPECT_FALSE(page.form().newImage);
  chooser->next = png;
  page.pickPicture();
  // Waits on the form and not on a toast, since the error from the first pick may still be
  // showing.
  ASSERT_TRUE(test::waitUntil([&] { return page.form().newImage.has_value(); }));
  EXPECT_EQ(page.form().removedPictureUrls, *site("S1").propertyPictureUrls);

  page.nameInput()->setText("Bole Site 2");
  // Nothing answers the request, so the form stays in its saving state until the failure is handed
  // in below.
  page.savePropertyForm();
  EXPECT_TRUE(page.form().isSaving);
  dismissActiveToast();
  // Carries the page's own source tag, which is what makes the page end its saving state and show
  // the message.
  page.onState(PropertyFailure{"Failed to update property", page.sourceTag()});
  EXPECT_FALSE(page.form().isSaving);
  EXPECT_EQ(page.nameInput()->text(), "Bole Site 2");
  EXPECT_TRUE(page.form().newImage);
  EXPECT_EQ(page.form().removedPictureUrls.size(), 1u);
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), "Failed to update property");

  // Another page's failure is not this page's.
  dismissActiveToast();
  // This tag begins like the page's own but ends differently, so sharing the beginning is not
  // enough. The earlier failure showed its toast without any wait, so checking for none right away
  // is meaningful here.
  page.onState(PropertyFailure{"someone else's", std::string("property_details_other")});
  EXPECT_EQ(activeToast(), nullptr);
}

// What a user may pick that is no picture is refused with its message, before a byte is read where its kind or size
// tells; the window answers meanwhile, and nothing of the form changes.
TEST(DetailsPage, APickedFileThatIsNoPictureIsRefusedWithoutHoldingTheWindow) {
  QTemporaryDir dir;
  const auto files = test::badPickedFiles(dir);
  // With an empty list the loop below would pass without having checked anything.
  ASSERT_FALSE(files.empty());
  auto chooser = std::make_shared<FakeChooser>();
  DetailsDeps deps;
  deps.chooser = chooser;
  PropertyDetailsPage page({.propertyId = "S1", .propertyType = PropertyType::site}, deps);
  page.show();
  page.onState(PropertiesLoaded{{site("S1")}, {}, kPropertiesLoadedMessage, OperationType::read, false, {}});
  const QString tooLarge = translate("pickedFileTooLarge", {}, {{"size", formatFileSize(kMaxPickedImageBytes)}});
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    dismissActiveToast();
    chooser->next = file.path;
    page.pickPicture();
    // Checked before waitUntil handles any event, so such a file has to be refused inside
    // pickPicture() itself. The others may answer later.
    if (file.atOnce) {
      ASSERT_NE(activeToast(), nullptr) << "answered before any event is handled";
    }
    ASSERT_TRUE(test::waitUntil([] { return activeToast() != nullptr; }));
    EXPECT_EQ(activeToast()->title(), file.refusal == PickRefusal::tooLarge ? tooLarge : translate("notAnImageFile"));
    EXPECT_FALSE(page.form().newImage);
  }
  // The expected text is built from the limit constant, so the loop would still pass if the limit
  // changed; this pins the size the user reads.
  EXPECT_TRUE(tooLarge.contains("25.00 MB")) << tooLarge.toStdString();
}

using test::logBlocOver;
using test::MemoryLogs;

TEST(LogPanel, AFailedWriteRollsBackAndFlashesItsMessage) {
  auto repo = std::make_shared<MemoryLogs>();
  auto bloc = logBlocOver(repo);
  QWidget window;
  window.resize(600, 700);
  auto* panel = new PropertyLogSection(bloc, "R1", "U1", LogType::expense, {}, &window);
  panel->resize(600, 700);
  window.show();
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogLoaded>(bloc->state()); }));
  // Switched on after the first load, so the add below is the write that fails.
  repo->failWrites = true;
  PropertyLogModel log;
  log.logId = "L1";
  log.propertyId = "R1";
  log.logType = LogType::expense;
  log.title = "Gate repair";
  bloc->add(AddPropertyLog{log});
  ASSERT_TRUE(test::waitUntil([&] { return CraftedFlush::current() != nullptr; }));
  EXPECT_EQ(CraftedFlush::current()->title(), "PropertyLogRepo Error: disk full");
  EXPECT_EQ(CraftedFlush::current()->type(), SnackBarType::failure);
  // The panel closes its own holder when it goes.
  delete panel;
  // The test still holds the bloc here, so it is closed by the panel's destruction and not by the
  // last reference going away.
  EXPECT_TRUE(bloc->isClosed());
  // The flash is reached globally and could otherwise still be showing in a later test.
  CraftedFlush::dismiss();
}

// Reopening a row: its background eases from the fainter resolved look back to the open one; rows that did not
// change, and the first showing, ease from nothing. A row resolved from the open list goes into the resolved
// list, collapsed at first, where it is not made until the list is opened; it then shows its new look at once.
TEST(LogPanel, ARowsBackgroundEasesToItsNewLook) {
  auto repo = std::make_shared<MemoryLogs>();
  // Only L1 is toggled below; L2 stays as it is, to show that unchanged rows do not ease.
  for (const char* id : {"L1", "L2"}) {
    PropertyLogModel log;
    log.logId = id;
    log.propertyId = "R1";
    log.logType = LogType::issue;
    log.title = std::string("Leak ") + id;
    log.createdAt = DateTime::local(2026, 1, 10);
    repo->logs.push_back(log);
  }
  auto bloc = logBlocOver(repo);
  QWidget window;
  window.resize(600, 700);
  auto* panel = new PropertyLogSection(bloc, "R1", "U1", LogType::issue, {}, &window);
  panel->resize(600, 700);
  window.show();
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogLoaded>(bloc->state()); }));
  test::drainEvents();
  // Looked up by name on each use instead of kept, because a row can go away and be made again; a
  // stored pointer could dangle.
  const auto row = [&](const char* id) { return panel->findChild<SurfaceBox*>(QString("logRow_") + id); };
  // Null means either no row or no animation, so the checks that L1 does not ease first assert
  // that its row exists.
  const auto ease = [&](const char* id) { return row(id) ? row(id)->findChild<QVariantAnimation*>("rowEase") : nullptr; };
  ASSERT_NE(row("L1"), nullptr);
  EXPECT_EQ(ease("L1"), nullptr) << "the first showing has nothing to ease from";
  const QColor open = row("L1")->fillColor();
  // Returns a copy, because the next state replaces the list this entry is found in.
  const auto shownLog = [&]() -> std::optional<PropertyLogEntity> {
    if (const auto* loaded = std::get_if<PropertyLogLoaded>(&bloc->state()))
      for (const auto& l : loaded->logs)
        if (l.logId == "L1") return l;
    return std::nullopt;
  };
  // Toggles only a closed block, so calling it on an open one does not close it.
  const auto openResolvedList = [&] {
    auto* block = panel->findChild<AppExpansionTile*>("resolvedBlock");
    if (block && !block->expanded()) block->toggle();
    test::drainEvents();
  };

  panel->onMenu(*shownLog(), "toggle");
  ASSERT_TRUE(test::waitUntil([&] { return shownLog() && shownLog()->resolvedAt.has_value(); }));
  // The bloc's state changes before the panel has rebuilt, so the panel is awaited separately.
  ASSERT_TRUE(test::waitUntil([&] { return panel->rows(true) != nullptr; }));
  test::drainEvents();
  EXPECT_EQ(row("L1"), nullptr) << "made inside the collapsed resolved list";
  openResolvedList();
  ASSERT_NE(row("L1"), nullptr);
  EXPECT_EQ(ease("L1"), nullptr) << "opened later, the row has nothing to ease from";
  const QColor before = row("L1")->fillColor();
  // A resolved row is drawn at half the opacity of an open one.
  EXPECT_NEAR(before.alphaF(), open.alphaF() * 0.5, 0.01);

  panel->onMenu(*shownLog(), "toggle");
  ASSERT_TRUE(test::waitUntil([&] { return shownLog() && !shownLog()->resolvedAt.has_value(); }));
  // The panel hears of the state on its next delivery.
  ASSERT_TRUE(test::waitUntil([&] { return ease("L1") && ease("L1")->state() == QAbstractAnimation::Running; }));
  QVariantAnimation* a = ease("L1");
  EXPECT_EQ(a->duration(), int(PropertyLogSection::kRowEase.count()));
  EXPECT_EQ(ease("L2"), nullptr) << "an unchanged row";
  // The animation is set to its start, middle and end by hand, with no events handled in between,
  // so the colours do not depend on how fast the test runs.
  a->setCurrentTime(0);
  EXPECT_EQ(row("L1")->fillColor().rgba(), before.rgba());
  a->setCurrentTime(int(PropertyLogSection::kRowEase.count()) / 2);
  const qreal mid = row("L1")->fillColor().alphaF();
  // The margin on both sides shows a value truly between the two looks, not one that has jumped to
  // either end.
  EXPECT_GT(mid, before.alphaF() + 0.05);
  EXPECT_LT(mid, open.alphaF() - 0.05);
  a->setCurrentTime(int(PropertyLogSection::kRowEase.count()));
  const QColor end = row("L1")->fillColor();
  EXPECT_NEAR(end.alphaF(), open.alphaF(), 0.01);
  // rgb() leaves opacity out, which the line above compares with a tolerance.
  EXPECT_EQ(end.rgb(), open.rgb());
}

TEST(SummaryCard, WithoutAPictureTheBoxShowsTheTypesDrawing) {
  // The last type is not one of the four used by the other tests, and it must get a drawing too.
  for (const char* type : {"site", "building", "floor", "room", "warehouse"}) {
    PropertySummaryView::Inputs inputs;
    inputs.typeText = type;
    PropertySummaryView card(inputs);
    card.resize(420, PropertySummaryView::kPictureHeight + 16);
    ASSERT_NE(card.thumbnail(), nullptr);
    // The inputs name no picture, yet the thumbnail has to report one as shown: the type's drawing
    // counts as a picture, not as an empty or failed box.
    EXPECT_EQ(card.thumbnail()->shown(), CraftedThumbnail::Shown::picture) << type;
    // Only one type is rendered to an image, and the result is not checked here.
    if (QString(type) == "building") test::renderToPng(&card, "summary_card_unnamed_building", Qt::white, 1.0);
  }
}
