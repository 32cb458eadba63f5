#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

#include "core/ui/widgets/LazyRows.h"
#include "tests/core/ui/UiFixture.h"

using namespace tenvora;

namespace {

// A page that scrolls: a heading, then the rows, in a 300 x 200 view.
struct Page {
  QScrollArea area;
  QWidget* body = new QWidget;
  LazyRows* rows = nullptr;
  int built = 0;

  explicit Page(LazyRows* column) : rows(column) {
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel("heading", body);
    heading->setFixedHeight(100);
    layout->addWidget(heading);
    layout->addWidget(rows);
    area.setWidget(body);
    area.setWidgetResizable(true);
    area.resize(300, 200);
  }
  LazyRows::RowFactory factory() {
    return [this](int index) -> QWidget* {
      ++built;
      return new QLabel(QString::number(index));
    };
  }
  void scrollTo(int y) {
    area.verticalScrollBar()->setValue(y);
    test::drainEvents();
  }
  QString textAt(int y) const {
    auto* label = qobject_cast<QLabel*>(rows->childAt(10, y));
    return label ? label->text() : QString();
  }
};

class LazyRowsTest : public test::UiFixture {};

TEST_F(LazyRowsTest, BuildsTheRowsNearTheViewAndDropsThoseThatLeave) {
  Page page(new LazyRows(1));
  page.rows->setRows(10000, 20, page.factory());
  EXPECT_EQ(page.rows->height(), 10000 * 21 - 1) << "as high as every row";
  EXPECT_EQ(page.built, 200 / 21 + 1) << "before it shows: the rows of the window's height only";
  show(page.area);
  test::drainEvents();
  EXPECT_EQ(page.textAt(0), "0");
  EXPECT_LT(int(page.rows->builtRows().size()), 30);

  // A jump to the end, then back to the middle: what shows exists, what is far away does not.
  page.scrollTo(page.area.verticalScrollBar()->maximum());
  EXPECT_EQ(page.textAt(page.rows->rowTop(9999) + 5), "9999");
  EXPECT_EQ(page.rows->rowAt(0), nullptr);
  page.scrollTo(100 + page.rows->rowTop(5000));
  EXPECT_EQ(page.textAt(page.rows->rowTop(5000) + 5), "5000");
  EXPECT_EQ(page.rows->rowAt(9999), nullptr);
  EXPECT_LT(int(page.rows->builtRows().size()), 40);
  EXPECT_LT(page.built, 200) << "a row is built when it comes near, not every row";

  // A row keeps its width with the page's, and new rows replace every built one.
  page.area.resize(500, 200);
  test::drainEvents();
  EXPECT_EQ(page.rows->rowAt(5000)->width(), page.rows->width());
  QWidget* before = page.rows->rowAt(5000);
  page.rows->rebuildBuiltRows();
  EXPECT_NE(page.rows->rowAt(5000), before);
  page.rows->setRows(3, 20, page.factory());
  test::drainEvents();
  EXPECT_EQ(page.rows->builtRows().size(), 3u);
  EXPECT_EQ(page.rows->height(), 3 * 21 - 1);
}

TEST_F(LazyRowsTest, RowsOfTheirOwnHeightsStandOneAfterTheOther) {
  Page page(new LazyRows(6));
  std::vector<int> heights;
  for (int i = 0; i < 2000; ++i) heights.push_back(10 + (i % 7) * 10);
  page.rows->setRows(heights, page.factory());
  show(page.area);
  page.scrollTo(100 + page.rows->rowTop(1500));
  for (int i = 1498; i <= 1502; ++i) {
    QWidget* row = page.rows->rowAt(i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->height(), heights[std::size_t(i)]) << i;
    EXPECT_EQ(page.rows->rowTop(i + 1) - page.rows->rowTop(i), heights[std::size_t(i)] + 6) << i;
    EXPECT_EQ(row->y(), page.rows->rowTop(i)) << i;
  }
  EXPECT_EQ(page.rows->rowAt(0), nullptr);
}

// The three ways of knowing the rows' heights, over one list whose rows come and go while it is shown.
struct HeightCase {
  const char* name;
  // Sets `count` rows on the column; the row i shows items[i], whatever the list holds when it is built.
  std::function<void(LazyRows&, std::vector<QString>&, LazyRows::RowFactory)> set;
  std::function<int(const QString&, int width)> height;  // what a row of this text is, at this width
};

int ownHeight(const QString& text, int) { return 16 + int(text.size() % 4) * 8; }
// As a text that wraps: 12 pixels a character, an 18 pixel line for every width's worth.
int wrappedHeight(const QString& text, int width) { return 18 * std::max(1, (int(text.size()) * 12 + width - 1) / width); }

const HeightCase kHeightCases[] = {
    {"one height",
     [](LazyRows& rows, std::vector<QString>& items, LazyRows::RowFactory f) { rows.setRows(int(items.size()), 24, std::move(f)); },
     [](const QString&, int) { return 24; }},
    {"heights of their own",
     [](LazyRows& rows, std::vector<QString>& items, LazyRows::RowFactory f) {
       std::vector<int> heights;
       for (const QString& item : items) heights.push_back(ownHeight(item, 0));
       rows.setRows(heights, std::move(f));
     },
     ownHeight},
    {"heights for a width",
     [](LazyRows& rows, std::vector<QString>& items, LazyRows::RowFactory f) {
       rows.setRows(int(items.size()), [&items](int i, int width) { return wrappedHeight(items[std::size_t(i)], width); },
                    std::move(f));
     },
     wrappedHeight},
};

TEST_F(LazyRowsTest, EveryWayOfKnowingHeightsScrollsDropsAndFollowsChanges) {
  for (const HeightCase& c : kHeightCases) {
    SCOPED_TRACE(c.name);
    Page page(new LazyRows(2));
    std::vector<QString> items;
    for (int i = 0; i < 5000; ++i) items.push_back(QString("row %1%2").arg(i).arg(QString(i % 9, 'x')));
    int built = 0, generation = 0;
    auto factory = [&](int index) -> QWidget* {
      ++built;
      auto* label = new QLabel(items[std::size_t(index)]);
      label->setProperty("generation", generation);
      return label;
    };
    c.set(*page.rows, items, factory);
    show(page.area);
    test::drainEvents();
    const auto expectInPlace = [&] {
      const int width = page.rows->width();
      for (int index : page.rows->builtIndexes()) {
        QWidget* row = page.rows->rowAt(index);
        ASSERT_EQ(static_cast<QLabel*>(row)->text(), items[std::size_t(index)]) << index;
        EXPECT_EQ(row->geometry(), QRect(0, page.rows->rowTop(index), width, c.height(items[std::size_t(index)], width)))
            << index;
        if (index + 1 < page.rows->count()) {
          EXPECT_EQ(page.rows->rowTop(index + 1), row->geometry().bottom() + 1 + 2);
        }
      }
    };
    EXPECT_EQ(page.textAt(5), "row 0");
    expectInPlace();

    // To the end: the last row is there, the first ones are dropped, only a screenful is built.
    page.scrollTo(page.area.verticalScrollBar()->maximum());
    EXPECT_EQ(page.rows->height(), page.rows->rowTop(4999) + page.rows->rowHeightOf(4999));
    EXPECT_EQ(page.textAt(page.rows->rowTop(4999) + 2), items[4999]);
    EXPECT_EQ(page.rows->rowAt(0), nullptr);
    EXPECT_LT(int(page.rows->builtRows().size()), 30);
    EXPECT_LT(built, 80) << "rows are built as they come near, not on the way there";
    expectInPlace();

    // Back into the middle; then a row is removed and one added while shown: the other built rows stay the
    // same widgets in their new places, and the new row is built where it goes.
    page.scrollTo(100 + page.rows->rowTop(2500));
    const int before = built;
    QWidget* kept = page.rows->rowAt(2502);
    ASSERT_NE(kept, nullptr);
    items.erase(items.begin() + 2500);
    page.rows->removeRow(2500);
    test::drainEvents();
    EXPECT_EQ(page.rows->count(), 4999);
    EXPECT_EQ(page.rows->rowAt(2501), kept);
    items.insert(items.begin() + 2501, "an added row, long enough to wrap onto more lines");
    page.rows->insertRow(2501, ownHeight(items[2501], 0));
    test::drainEvents();
    EXPECT_EQ(page.rows->rowAt(2502), kept);
    ASSERT_NE(page.rows->rowAt(2501), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(page.rows->rowAt(2501))->text(), items[2501]);
    EXPECT_LE(built - before, 5) << "a change builds the row it brings and those it pulls into reach, not every row";
    expectInPlace();

    // A language switch: the built rows are made again where they stand, with the texts of now.
    ++generation;
    for (QString& item : items) item = item.toUpper();
    const std::vector<int> shown = page.rows->builtIndexes();
    page.rows->rebuildBuiltRows();
    EXPECT_EQ(page.rows->builtIndexes(), shown);
    for (QWidget* row : page.rows->builtRows()) EXPECT_EQ(row->property("generation").toInt(), 1);
    expectInPlace();
  }
}

// A column of heights for a width is as high as its rows at the width it is given, follows a new width,
// and builds nothing while it is hidden (a collapsed block of a long list costs nothing).
TEST_F(LazyRowsTest, HeightsForAWidthFollowTheWidthAndWaitWhileHidden) {
  Page page(new LazyRows(4));
  std::vector<QString> items;
  for (int i = 0; i < 300; ++i) items.push_back(QString(i % 3 ? 10 : 50, 'w'));
  int built = 0;
  page.rows->setRows(300, [&](int i, int width) { return wrappedHeight(items[std::size_t(i)], width); },
                     [&](int i) -> QWidget* {
                       ++built;
                       return new QLabel(QString::number(i));
                     });
  const auto allRows = [&](int width) {
    int sum = 299 * 4;
    for (const QString& item : items) sum += wrappedHeight(item, width);
    return sum;
  };
  page.rows->hide();
  show(page.area);
  test::drainEvents();
  EXPECT_EQ(built, 0) << "hidden: nothing built";
  page.rows->show();
  test::drainEvents();
  EXPECT_GT(built, 0);
  for (const int width : {300, 600, 150}) {
    page.area.resize(width, 200);
    test::drainEvents();
    EXPECT_EQ(page.rows->height(), allRows(page.rows->width())) << width;
    EXPECT_EQ(page.rows->heightForWidth(page.rows->width()), page.rows->height()) << width;
    QWidget* top = page.rows->rowAt(0);
    ASSERT_NE(top, nullptr) << width;
    EXPECT_EQ(top->height(), wrappedHeight(items[0], page.rows->width())) << width;
    EXPECT_EQ(page.rows->rowTop(1), top->height() + 4) << width;
  }
}

}  // namespace

