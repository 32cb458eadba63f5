/*
 * Checks the due cards from their wording to their list updates. The delegate draws a card and
 * tells where its chips and buttons lie, working from the model's items; the model turns a new
 * list into the fewest row changes and keeps amount texts that still apply. Fades are followed by
 * contract and start during painting, so a test must paint after each change of the items.
 */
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
  // The colour changes between three and four days left, from alpha 150 to 120, and the text uses
  // the singular for one day on either side of today.
  const Case cases[] = {{-2, "2 Days Overdue", 150}, {-1, "1 Day Overdue", 150}, {0, "Due Today", 150},
                        {1, "1 Day left", 150},      {3, "3 Days left", 150},    {4, "4 Days left", 120}};
  for (const Case& c : cases) {
    EXPECT_EQ(dueStatusText(c.days).toStdString(), c.text);
    EXPECT_EQ(dueStatusColor(c.days).alpha(), c.alpha) << c.days;
  }
  AgreementModel a;
  // An agreement without a cycle reads as one month.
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
  // The first card's trail ends in the unit itself, so its four nodes give three chips; the second
  // has only its unit and no phone number.
  model.setItems({{withPhone, {node("S", "site"), node("B", "building"), node("F", "floor"), node("R", "room")}},
                  {noPhone, {node("R", "room")}}});
  DueCardDelegate delegate(&model, clock, {});
  const QRect item(0, 0, 420, kDueItemExtent);
  int chips = 0;
  while (!delegate.actionRect(item, 0, DueCardAction::trail, chips).isEmpty()) ++chips;
  // Chips are probed by index until the rectangle is empty, so this is also the first index
  // without one.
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
  // The painter lives inside the lambda and has finished before the canvas is saved. The white
  // fill keeps one frame from showing through the next.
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
  // The whole list is replaced, but the fade belongs to contract C1 and not to a row, so the
  // change of the button's state is still noticed.
  model.setItems({{entry, {}, true, std::nullopt}});
  paint();
  QVariantAnimation* fade = delegate.labelFade("C1");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration(), 300);
  // Time is set by hand instead of waited for: halfway at 150 ms for the saved picture, then to
  // the end at 300.
  fade->setCurrentTime(150);
  paint();
  canvas.save(test::renderFolder() + "/due_card_record_processing_midway.png");
  fade->setCurrentTime(300);
  EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
  paint();
  // Painting again in the same state keeps the finished animation and starts no new one.
  EXPECT_EQ(delegate.labelFade("C1"), fade);
}
}  // namespace

namespace {

// A card per contract named by one letter; its amount is the letter's rank unless given.
std::vector<DueCardItem> cardsOf(const std::string& keys, std::optional<char> repriced = std::nullopt) {
  std::vector<DueCardItem> items;
  for (char k : keys) {
    DueCardItem item;
    item.entry.contract.contractId = std::string(1, k);
    item.entry.amount = (k == repriced ? 1000.0 : 0.0) + double(k);
    items.push_back(item);
  }
  return items;
}

TEST(DueList, AChangedListMovesOnlyTheCardsThatChangedAndKeepsTheOthersAmounts) {
  struct Case {
    const char* name;
    std::string from, to;
    std::optional<char> repriced;  // its amount changes: its text is formatted again
    int removed, inserted;        // rows
    bool reset;
  };
  // From "ABCDEF" to "BEFG", A goes as one run and C with D as another, three rows in all, and G
  // comes. In "AAB" a contract appears twice, so cards cannot be matched by contract and the model
  // resets.
  const Case cases[] = {
      {"the same list", "ABCD", "ABCD", std::nullopt, 0, 0, false},
      {"a paid card moves back", "ABCD", "BCAD", std::nullopt, 1, 1, false},
      {"a card goes", "ABCD", "ABD", std::nullopt, 1, 0, false},
      {"a card comes", "ABC", "ABXC", std::nullopt, 0, 1, false},
      {"a card's amount changes in place", "ABC", "ABC", 'B', 0, 0, false},
      {"two runs go and one comes", "ABCDEF", "BEFG", std::nullopt, 3, 1, false},
      {"two cards of one contract", "AB", "AAB", std::nullopt, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DueEntryModel model;
    model.setItems(cardsOf(c.from));
    for (int row = 0; row < model.rowCount(); ++row) {
      const DueCardItem& item = model.items()[std::size_t(row)];
      // Every card starts with a text, so a missing one afterwards means that the update dropped
      // it.
      model.setAmountText(row, *item.entry.contract.contractId, item.entry.amount, "shown");
    }
    int resets = 0, removed = 0, inserted = 0, changed = 0;
    // Connected after the first list and its texts are set, so only the signals of the update are
    // counted.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
      // One signal can cover a run of rows, so rows are counted and not signals.
      removed += last - first + 1;
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
      inserted += last - first + 1;
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    model.updateItems(cardsOf(c.to, c.repriced));
    EXPECT_EQ(resets, c.reset ? 1 : 0);
    if (c.reset) continue;
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(inserted, c.inserted);
    EXPECT_EQ(changed, c.repriced ? 1 : 0);
    ASSERT_EQ(model.rowCount(), int(c.to.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      const DueCardItem& item = model.items()[std::size_t(row)];
      const char key = c.to[std::size_t(row)];
      EXPECT_EQ(*item.entry.contract.contractId, std::string(1, key));
      // A card that moved is removed and inserted again, yet keeps its text: in "BCAD", A still
      // has one. Only a new card or a changed amount has to be formatted again.
      const bool keeps = c.from.find(key) != std::string::npos && key != c.repriced;
      EXPECT_EQ(item.amountText.has_value(), keeps) << key;
    }
  }
}

TEST(DueList, AnAmountFormattedForAnOlderListOrAmountIsDropped) {
  DueEntryModel model;
  model.setItems(cardsOf("AB"));
  model.updateItems(cardsOf("BA"));
  // The text finds its card by contract, so the old row number does no harm and it lands on row 1.
  model.setAmountText(0, "A", double('A'), "A's");  // asked for at row 0, answered after A moved to row 1
  // The right contract with an old amount, 65 where B now has 66: the text would show a wrong sum,
  // so row 0 stays without one.
  model.setAmountText(0, "B", double('A'), "wrong amount");
  EXPECT_EQ(model.items()[1].amountText, QString("A's"));
  EXPECT_FALSE(model.items()[0].amountText.has_value());
}

}  // namespace
