#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/navigation/PageRegistry.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "core/ui/pickers/PickerRequest.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

// A window with a page of its own: a field holding the focus and a button counting its clicks.
class RoutesInWindowTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    window.resize(800, 600);
    field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    // At the top right: clear of a sheet, a dialog, a drawer and a picker alike.
    button = new QPushButton("page", &window);
    button->setGeometry(680, 10, 100, 40);
    QObject::connect(button, &QPushButton::clicked, [this] { ++pageClicks; });
    show(window);
    QApplication::setActiveWindow(&window);
    field->setFocus();
    test::drainEvents();
  }
  void TearDown() override {
    while (ModalRoute* route = ModalRoute::topmost()) route->closeWith({});
    UiFixture::TearDown();
  }
  static QWidget* form() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    for (int i = 0; i < 3; ++i) column->addWidget(new QLineEdit(body));
    column->addWidget(new QPushButton("ok", body));
    return body;
  }
  // Every shown window of the application.
  static QList<QWidget*> shownWindows() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.append(w);
    return shown;
  }
  // Clicks where the page's button lies, on whatever the window shows there.
  void clickOnThePageButton() {
    const QPoint at = button->mapTo(&window, button->rect().center());
    QWidget* target = window.childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, at));
  }

  QWidget window;
  QLineEdit* field = nullptr;
  QPushButton* button = nullptr;
  int pageClicks = 0;
  PageRegistry pages;
};

TEST_F(RoutesInWindowTest, EveryKindOfRouteOpensInsideTheWindowAndHoldsTheInput) {
  DialogDatePickerLauncher picker;
  pages.registerDrawer([] { return form(); });
  const struct {
    const char* kind;
    std::function<void(QWidget*)> open;
    bool closesOnOutsideClick;
  } cases[] = {
      {"sheet", [](QWidget* page) { (void)showAppBottomSheet(form(), page, {.isDismissible = false}); }, false},
      {"dialog", [](QWidget* page) { (void)showAppDialog(page, form(), {.dismissible = false}); }, false},
      {"drawer", [this](QWidget* page) { pages.openDrawer(page); }, true},
      {"date picker",
       [&picker](QWidget* page) {
         (void)picker.pickDate(page, plainDatePickerRequest(false, DateTime::local(2025, 3, 5)));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    c.open(field);
    test::drainEvents();
    ModalRoute* route = ModalRoute::topmost();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(shownWindows(), QList<QWidget*>{&window});
    EXPECT_EQ(route->geometry(), window.rect());

    // The focus went inside and Tab keeps it there, wrapping.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(route->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == route);
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_TRUE(route->isAncestorOf(QApplication::focusWidget())) << "after " << i + 1 << " tabs";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(route->isAncestorOf(QApplication::focusWidget()));
    // A stray attempt to focus the page puts the focus back.
    field->setFocus();
    EXPECT_TRUE(route->isAncestorOf(QApplication::focusWidget()));

    clickOnThePageButton();
    EXPECT_EQ(pageClicks, 0);
    EXPECT_EQ(route->isClosed(), c.closesOnOutsideClick);
    if (!route->isClosed()) route->closeWith({});
    test::drainEvents();
    EXPECT_EQ(QApplication::focusWidget(), field);  // back where it was
  }
}

TEST_F(RoutesInWindowTest, ASheetFollowsTheWindowAndStaysAtTheBottom) {
  (void)showAppBottomSheet(form(), &window);
  ModalRoute* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  for (const QSize size : {QSize(1280, 900), QSize(480, 640)}) {
    window.resize(size);
    test::drainEvents();
    EXPECT_EQ(route->geometry(), QRect(QPoint(0, 0), size));
    EXPECT_EQ(route->content()->geometry().bottom(), size.height() - 1);
  }
}

TEST_F(RoutesInWindowTest, RoutesStackInOpeningOrderAndTheFocusReturnsDownTheStack) {
  (void)showAppBottomSheet(form(), &window);
  ModalRoute* sheet = ModalRoute::topmost();
  QWidget* inSheet = QApplication::focusWidget();
  ASSERT_TRUE(sheet->isAncestorOf(inSheet));
  (void)showAppDialog(&window, form());
  ModalRoute* dialog = ModalRoute::topmost();
  ASSERT_NE(dialog, sheet);
  EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
  const QList<QObject*>& children = window.children();
  EXPECT_LT(children.indexOf(sheet), children.indexOf(dialog));  // the dialog paints above the sheet
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isClosed());
  EXPECT_EQ(QApplication::focusWidget(), inSheet);
}

// A route that goes while a field inside it holds the focus: closed with nowhere to give the focus back (the
// page's field is hidden), or destroyed open. Its fields let the focus go only as they are deleted, after the
// route itself has ended.
TEST_F(RoutesInWindowTest, ARouteGoesWhileAFieldInsideItHoldsTheFocus) {
  pages.registerDrawer([] { return form(); });
  const struct {
    const char* kind;
    std::function<void(QWidget*)> open;
  } kinds[] = {
      {"sheet", [](QWidget* page) { (void)showAppBottomSheet(form(), page); }},
      {"dialog", [](QWidget* page) { (void)showAppDialog(page, form()); }},
      {"drawer", [this](QWidget* page) { pages.openDrawer(page); }},
  };
  for (const auto& k : kinds)
    for (const bool destroyedOpen : {false, true}) {
      SCOPED_TRACE(std::string(k.kind) + (destroyedOpen ? ", destroyed open" : ", closed"));
      field->show();
      field->setFocus();
      k.open(field);
      test::drainEvents();
      QPointer<ModalRoute> route = ModalRoute::topmost();
      ASSERT_TRUE(route);
      QPointer<QWidget> focused = QApplication::focusWidget();
      ASSERT_TRUE(focused && route->isAncestorOf(focused));
      if (destroyedOpen) {
        delete route.data();
      } else {
        field->hide();
        route->closeWith({});
        ASSERT_EQ(QApplication::focusWidget(), focused.data());
      }
      test::drainEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(route);
      EXPECT_FALSE(focused);
      EXPECT_EQ(QApplication::focusWidget(), nullptr);
      EXPECT_EQ(ModalRoute::topmost(), nullptr);
    }
}

}  // namespace
}  // namespace tenvora
