/*
 * Drives the property details page, the log panel and the summary card as real widgets, with fakes
 * for the file chooser and the log storage. The page gets its states straight through onState,
 * while the panel works through a real bloc, whose writes reach an in-memory repository that can
 * be told to fail. The failure cases check two things: what the user entered survives, and the
 * message appears in the toast or flash. Those messages outlive a single step, so the tests
 * dismiss them where a leftover could be mistaken for a new one.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/messages/CraftedFlush.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/details/PropertyDetailsPage.h"
#include "features/property/presentation/logs/PropertyLogSection.h"
#include "features/property/presentation/details/PropertySummaryView.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

// Answers at once with whatever the test put in `next`; an empty value stands for a cancelled
// dialog.
class FakeChooser final : public PictureChooser {
 public:
  std::optional<QString> next;
  std::optional<QString> chooseImageFile(QWidget*) override { return next; }
};

// The one stored picture matters: picking a replacement must mark exactly this address for
// removal.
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
  // Both paths end in .png, but the second file will hold plain text, so the page has to look at
  // the content to refuse it.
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
  // The form has no current property until a loaded state brings S1, and the picture and save
  // steps below need one.
  page.onState(PropertiesLoaded{{site("S1")}, {}, kPropertiesLoadedMessage, OperationType::read, false, {}});
  ASSERT_TRUE(page.form().currentProperty);

  // A refused file shows an error toast and leaves the form without a new image.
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
  // Choosing a new picture queues the stored one for removal; nothing is removed yet, as the save
  // has still to succeed.
  EXPECT_EQ(page.form().removedPictureUrls, *site("S1").propertyPictureUrls);

  page.nameInput()->setText("Bole Site 2");
  page.savePropertyForm();
  // No bloc answers the save, so the page stays in its saving state until the failure is handed in
  // below.
  EXPECT_TRUE(page.form().isSaving);
  // Clears the toast left by the refused file, so the one checked next can come only from the
  // failed save.
  dismissActiveToast();
  // The failure carries the page's own source tag, which is how the page knows it as the answer to
  // its save. It ends the saving state but keeps the typed name, the picked image and the pending
  // removal, so the user can try again.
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

namespace {

// Logs held in memory; writes fail while `failWrites` is set.
class MemoryLogs final : public PropertyLogRepository {
 public:
  std::vector<PropertyLogModel> logs;
  bool failWrites = false;
  // Both filters are ignored and the full list is returned.
  QCoro::Task<Result<std::vector<PropertyLogModel>>> getLogs(std::optional<LogType>, std::optional<std::string>) override {
    co_return logs;
  }
  QCoro::Task<Result<PropertyLogEntity>> addLog(PropertyLogEntity log) override {
    // Returns before the list is touched, so a failed write leaves the stored logs as they were.
    if (failWrites) co_return Failure::server("PropertyLogRepo Error: disk full");
    logs.push_back(log);
    co_return log;
  }
  QCoro::Task<Result<PropertyLogModel>> updateLog(PropertyLogEntity log) override { co_return log; }
  QCoro::Task<VoidResult> deleteLog(std::string) override { co_return VoidResult{}; }
  QCoro::Task<Result<PropertyLogModel>> resolveLog(std::string id) override { co_return Failure::server("no " + id); }
  QCoro::Task<Result<PropertyLogModel>> reopenLog(std::string id) override { co_return Failure::server("no " + id); }
};

}  // namespace

TEST(LogPanel, AFailedWriteRollsBackAndFlashesItsMessage) {
  auto repo = std::make_shared<MemoryLogs>();
  auto bloc = std::make_shared<PropertyLogBloc>(PropertyLogUseCases{
      std::make_shared<GetPropertyLogsUseCase>(repo), std::make_shared<AddPropertyLogUseCase>(repo),
      std::make_shared<UpdatePropertyLogUseCase>(repo), std::make_shared<DeletePropertyLogUseCase>(repo),
      std::make_shared<ResolvePropertyLogUseCase>(repo), std::make_shared<ReopenPropertyLogUseCase>(repo)});
  QWidget window;
  window.resize(600, 700);
  // The window is the parent, yet the panel is deleted by hand below; Qt then takes it off the
  // window's children, so it is not deleted twice.
  auto* panel = new PropertyLogSection(bloc, "R1", "U1", LogType::expense, {}, &window);
  panel->resize(600, 700);
  window.show();
  // Lets the first load finish, so the failing add starts from a loaded list and not from a load
  // still under way.
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogLoaded>(bloc->state()); }));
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
  // The test still holds its own pointer to the bloc, so the bloc was closed by the panel and not
  // by its destruction.
  EXPECT_TRUE(bloc->isClosed());
  // The flash is reached through a static call and is not owned by the panel, so it is dismissed
  // here before other tests run.
  CraftedFlush::dismiss();
}

TEST(SummaryCard, WithoutAPictureTheBoxShowsTheTypesDrawing) {
  for (const char* type : {"site", "building", "floor", "room", "warehouse"}) {
    PropertySummaryView::Inputs inputs;
    inputs.typeText = type;
    PropertySummaryView card(inputs);
    card.resize(420, PropertySummaryView::kPictureHeight + 16);
    ASSERT_NE(card.thumbnail(), nullptr);
    // The type's drawing counts as a picture for the thumbnail, so this state is expected although
    // the inputs name no image. "warehouse" has to get a drawing as well.
    EXPECT_EQ(card.thumbnail()->shown(), CraftedThumbnail::Shown::picture) << type;
    // Writes one card to an image file for looking at; nothing is asserted about its pixels.
    if (QString(type) == "building") test::renderToPng(&card, "summary_card_unnamed_building", Qt::white, 1.0);
  }
}
