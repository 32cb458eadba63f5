#include "features/reminders/presentation/page/DueCards.h"
#include "tests/features/payments/WidgetFixture.h"

#include <QPainter>
#include <QVariantAnimation>

#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

class DueCards : public test::WidgetFixture {};

TEST_F(DueCards, StatusTextAndColourByCalendarDays) {
  struct Case {
    int days;
    const char* text;
    int alpha;
  };
  const Case cases[] = {{-2, "2 Days Overdue", 150}, {-1, "1 Day Overdue", 150}, {0, "Due Today", 150},
                        {1, "1 Day left", 150},      {3, "3 Days left", 150},    {4, "4 Days left", 120}};
  for (const Case& c : cases) {
    EXPECT_EQ(dueStatusText(c.days).toStdString(), c.text);
    EXPECT_EQ(dueStatusColor(c.days).alpha(), c.alpha) << c.days;
  }
  AgreementModel a;
  EXPECT_EQ(perCycleText(a), "1 Month");
  a.paymentCycle = 3;
  EXPECT_EQ(perCycleText(a), "3 Months");
  // The plural is a word of its own: Amharic gets no Latin "s".
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  EXPECT_EQ(perCycleText(a), QString::fromUtf8("3 ወራት"));
  a.paymentCycle = 1;
  EXPECT_EQ(perCycleText(a), QString::fromUtf8("1 ወር"));
}

TEST_F(DueCards, TrailChipsForEveryAncestorButTheUnitAndButtonsOnlyWithAPhone) {
  auto node = [](const char* id, const char* type) {
    PropertyModel p;
    p.propertyId = id;
    p.propertyName = id;
    p.propertyType = type;
    return p;
  };
  DueEntry withPhone;
  withPhone.tenant.tenantPhone = "0911";
  DueEntry noPhone;
  DueEntryModel model;
  model.setItems({{withPhone, {node("S", "site"), node("B", "building"), node("F", "floor"), node("R", "room")}},
                  {noPhone, {node("R", "room")}}});
  DueCardDelegate delegate(&model, clock, {});
  const QRect item(0, 0, 420, kDueItemExtent);
  int chips = 0;
  while (!delegate.actionRect(item, 0, DueCardAction::trail, chips).isEmpty()) ++chips;
  EXPECT_EQ(chips, 3);
  EXPECT_FALSE(delegate.actionRect(item, 0, DueCardAction::call).isEmpty());
  EXPECT_TRUE(delegate.actionRect(item, 1, DueCardAction::trail, 0).isEmpty());  // "Standalone"
  EXPECT_TRUE(delegate.actionRect(item, 1, DueCardAction::message).isEmpty());
}

}  // namespace

namespace {
TEST_F(DueCards, TheRecordButtonCrossFadesToProcessingIn300Ms) {
  DueEntry entry;
  entry.contract.contractId = "C1";
  DueEntryModel model;
  DueCardDelegate delegate(&model, clock, {});
  QImage canvas(420, kDueItemExtent, QImage::Format_ARGB32_Premultiplied);
  const auto paint = [&] {
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QStyleOptionViewItem option;
    option.rect = canvas.rect();
    delegate.paint(&p, option, model.index(0));
  };
  model.setItems({{entry, {}, false, std::nullopt}});
  paint();
  EXPECT_EQ(delegate.labelFade("C1"), nullptr) << "a first drawing does not fade";
  model.setItems({{entry, {}, true, std::nullopt}});
  paint();
  QVariantAnimation* fade = delegate.labelFade("C1");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration(), 300);
  fade->setCurrentTime(150);
  paint();
  canvas.save(test::renderFolder() + "/due_card_record_processing_midway.png");
  fade->setCurrentTime(300);
  EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
  paint();
  EXPECT_EQ(delegate.labelFade("C1"), fade);
}
}  // namespace
