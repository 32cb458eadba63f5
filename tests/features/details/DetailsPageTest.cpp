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
  ASSERT_TRUE(test::waitUntil([] { return activeToast() != nullptr; }));
  EXPECT_FALSE(page.form().newImage);
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  chooser->next.reset();  // cancelled
  page.pickPicture();
  test::drainEvents();
  EXPECT_FALSE(page.form().newImage);
  chooser->next = png;
  page.pickPicture();
  ASSERT_TRUE(test::waitUntil([&] { return page.form().newImage.has_value(); }));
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

// What a user may pick that is no picture is refused with its message, before a byte is read where its kind or size
// tells; the window answers meanwhile, and nothing of the form changes.
TEST(DetailsPage, APickedFileThatIsNoPictureIsRefusedWithoutHoldingTheWindow) {
  QTemporaryDir dir;
  const auto files = test::badPickedFiles(dir);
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
    if (file.atOnce) {
      ASSERT_NE(activeToast(), nullptr) << "answered before any event is handled";
    }
    ASSERT_TRUE(test::waitUntil([] { return activeToast() != nullptr; }));
    EXPECT_EQ(activeToast()->title(), file.refusal == PickRefusal::tooLarge ? tooLarge : translate("notAnImageFile"));
    EXPECT_FALSE(page.form().newImage);
  }
  EXPECT_TRUE(tooLarge.contains("25.00 MB")) << tooLarge.toStdString();
}

namespace {

// Logs held in memory; writes fail while `failWrites` is set.
class MemoryLogs final : public PropertyLogRepository {
 public:
  std::vector<PropertyLogModel> logs;
  bool failWrites = false;
  QCoro::Task<Result<std::vector<PropertyLogModel>>> getLogs(std::optional<LogType>, std::optional<std::string>) override {
    co_return std::vector<PropertyLogModel>(logs);  // a copy: the promise would move from a named member
  }
  QCoro::Task<Result<PropertyLogEntity>> addLog(PropertyLogEntity log) override {
    if (failWrites) co_return Failure::server("PropertyLogRepo Error: disk full");
    logs.push_back(log);
    co_return log;
  }
  QCoro::Task<Result<PropertyLogModel>> updateLog(PropertyLogEntity log) override { co_return log; }
  QCoro::Task<VoidResult> deleteLog(std::string) override { co_return VoidResult{}; }
  QCoro::Task<Result<PropertyLogModel>> resolveLog(std::string id) override { co_return mark(id, true); }
  QCoro::Task<Result<PropertyLogModel>> reopenLog(std::string id) override { co_return mark(id, false); }

 private:
  Result<PropertyLogModel> mark(const std::string& id, bool resolved) {
    for (auto& l : logs)
      if (l.logId == id) {
        l = resolved ? l.copyWith({.resolvedAt = DateTime::local(2026, 2, 1)}) : l.copyWith({.clearResolvedAt = true});
        return l;
      }
    return Failure::server("no " + id);
  }
};

std::shared_ptr<PropertyLogBloc> logBlocOver(std::shared_ptr<MemoryLogs> repo) {
  return std::make_shared<PropertyLogBloc>(PropertyLogUseCases{
      std::make_shared<GetPropertyLogsUseCase>(repo), std::make_shared<AddPropertyLogUseCase>(repo),
      std::make_shared<UpdatePropertyLogUseCase>(repo), std::make_shared<DeletePropertyLogUseCase>(repo),
      std::make_shared<ResolvePropertyLogUseCase>(repo), std::make_shared<ReopenPropertyLogUseCase>(repo)});
}

}  // namespace

TEST(LogPanel, AFailedWriteRollsBackAndFlashesItsMessage) {
  auto repo = std::make_shared<MemoryLogs>();
  auto bloc = logBlocOver(repo);
  QWidget window;
  window.resize(600, 700);
  auto* panel = new PropertyLogSection(bloc, "R1", "U1", LogType::expense, {}, &window);
  panel->resize(600, 700);
  window.show();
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
  EXPECT_TRUE(bloc->isClosed());
  CraftedFlush::dismiss();
}

// Resolving and reopening a row: its background eases between the open and the fainter resolved look;
// rows that did not change, and the first showing, jump to nothing.
TEST(LogPanel, ARowsBackgroundEasesToItsNewLook) {
  auto repo = std::make_shared<MemoryLogs>();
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
  const auto row = [&](const char* id) { return panel->findChild<SurfaceBox*>(QString("logRow_") + id); };
  const auto ease = [&](const char* id) { return row(id) ? row(id)->findChild<QVariantAnimation*>("rowEase") : nullptr; };
  ASSERT_NE(row("L1"), nullptr);
  EXPECT_EQ(ease("L1"), nullptr) << "the first showing has nothing to ease from";
  const QColor open = row("L1")->fillColor();

  struct Step {
    const char* what;
    const char* menuValue;
    bool endsResolved;
  };
  for (const Step step : {Step{"resolve", "toggle", true}, Step{"reopen", "toggle", false}}) {
    // The reload that follows the last write has come, and whatever it eased has ended.
    test::drainEvents();
    if (QVariantAnimation* last = ease("L1")) last->setCurrentTime(last->duration());
    const QColor before = row("L1")->fillColor();
    const auto shownLog = [&]() -> std::optional<PropertyLogEntity> {
      if (const auto* loaded = std::get_if<PropertyLogLoaded>(&bloc->state()))
        for (const auto& l : loaded->logs)
          if (l.logId == "L1") return l;
      return std::nullopt;
    };
    ASSERT_TRUE(shownLog()) << step.what << " state " << bloc->state().index();
    panel->onMenu(*shownLog(), step.menuValue);
    ASSERT_TRUE(test::waitUntil([&] { return shownLog() && shownLog()->resolvedAt.has_value() == step.endsResolved; }))
        << step.what;
    // The panel hears of the state on its next delivery.
    ASSERT_TRUE(test::waitUntil([&] { return ease("L1") && ease("L1")->state() == QAbstractAnimation::Running; }))
        << step.what;
    QVariantAnimation* a = ease("L1");
    EXPECT_EQ(a->duration(), int(PropertyLogSection::kRowEase.count())) << step.what;
    EXPECT_EQ(ease("L2"), nullptr) << step.what << ": an unchanged row";
    a->setCurrentTime(0);
    EXPECT_EQ(row("L1")->fillColor().rgba(), before.rgba()) << step.what;
    a->setCurrentTime(int(PropertyLogSection::kRowEase.count()) / 2);
    const qreal mid = row("L1")->fillColor().alphaF();
    const qreal target = step.endsResolved ? open.alphaF() * 0.5 : qreal(open.alphaF());
    EXPECT_GT(mid, std::min<qreal>(before.alphaF(), target) + 0.05) << step.what;
    EXPECT_LT(mid, std::max<qreal>(before.alphaF(), target) - 0.05) << step.what;
    a->setCurrentTime(int(PropertyLogSection::kRowEase.count()));
    const QColor end = row("L1")->fillColor();
    EXPECT_NEAR(end.alphaF(), target, 0.01) << step.what;
    EXPECT_EQ(end.rgb(), open.rgb()) << step.what;
  }
}

TEST(SummaryCard, WithoutAPictureTheBoxShowsTheTypesDrawing) {
  for (const char* type : {"site", "building", "floor", "room", "warehouse"}) {
    PropertySummaryView::Inputs inputs;
    inputs.typeText = type;
    PropertySummaryView card(inputs);
    card.resize(420, PropertySummaryView::kPictureHeight + 16);
    ASSERT_NE(card.thumbnail(), nullptr);
    EXPECT_EQ(card.thumbnail()->shown(), CraftedThumbnail::Shown::picture) << type;
    if (QString(type) == "building") test::renderToPng(&card, "summary_card_unnamed_building", Qt::white, 1.0);
  }
}
