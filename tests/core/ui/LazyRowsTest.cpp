#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
  EXPECT_EQ(page.built, LazyRows::kFirstRows) << "before it shows: the top screen only";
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

}  // namespace
