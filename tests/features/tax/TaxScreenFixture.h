/*
 * Gives the tax widget tests a hidden host window, a fake clock, changeable settings and helpers
 * that act like a user's mouse and keyboard. Setup and teardown handle state shared by the whole
 * process, namely theme, language, message clock and settings reader. The helpers drain pending
 * events before returning, so a test can check the outcome at once.
 */
#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/buttons/SegmentedToggle.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/finance/presentation/tax/AdditionalExpenseDialog.h"
#include "features/finance/presentation/tax/ShowTaxCalculationSheet.h"
#include "tests/features/tax/TaxFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

class TaxScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp, true);
    setMessageClock(clock);
    window.resize(760, 1400);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    installTaxSettingsReader(settings.reader());
  }
  void TearDown() override {
    // Closes from the top down. The drain lets each route go before the next one is looked up.
    while (ModalRoute* route = ModalRoute::topmost()) {
      route->closeWith({});
      drainEvents();
    }
    drainEvents();
    runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  }

  static void click(QWidget* widget) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    drainEvents();
  }
  static void choose(SegmentedToggle* toggle, int segment) {
    ASSERT_NE(toggle, nullptr);
    // A toggle that has not been laid out may be too narrow for its segments to have a usable
    // centre to click.
    if (toggle->width() < 10) toggle->resize(300, toggle->sizeHint().height());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(segment).center());
    drainEvents();
  }
  // Replaces the field's text the way a user does: select all, type.
  static void type(CraftedTextField* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Sent key by key, so the field's own formatting and limits run as they do for real typing.
    QTest::keyClicks(edit, text);
    drainEvents();
  }

  // The expense dialog on top of the sheet, if one is open.
  static AdditionalExpenseDialog* openDialog() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<AdditionalExpenseDialog*>() : nullptr;
  }

  // Members are destroyed in reverse order, so the window goes while the settings and this
  // reference to the clock still exist.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  TaxSettings settings;
  QWidget window;
};

}  // namespace tenvora::test
