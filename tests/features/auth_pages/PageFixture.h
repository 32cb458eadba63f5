#pragma once
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <ostream>

#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "features/auth/presentation/widgets/AuthPage.h"
#include "tests/features/auth2/AccountStandIn.h"
#include "tests/support/EventLoop.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tenvora::test {

inline void type(CraftedTextField* field, const QString& text) { QTest::keyClicks(field->lineEdit(), text); }
// Replaces the field's text as a user would (select all, type).
inline void retype(CraftedTextField* field, const QString& text) {
  QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
  else QTest::keyClicks(field->lineEdit(), text);
}

// One router move a page made.
struct Move {
  QString kind;  // go, push, replace, pop
  QString path;
  QVariant extra;
  QString text() const { return kind + " " + path; }
};

// The account pages over the real AuthBloc and the stand-in, each page in a window of its own;
// router moves are recorded instead of followed.
class PageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    dismissActiveToast();
    window.reset();
    if (bloc) bloc->close();
    drainEvents();
  }

  AuthPageContext context(bool canPop = true) {
    AuthPageServices services;
    services.bloc = bloc;
    auto record = [this](QString kind) {
      return [this, kind](const QString& path, const QVariant& extra) { moves.push_back({kind, path, extra}); };
    };
    services.nav = {record("go"), record("push"), record("replace"), [this] { moves.push_back({"pop", {}, {}}); }};
    services.countries = [this] { return countries.allCountries(); };
    services.countryByCode = [this](const std::string& code) { return countries.countryByCode(code); };
    services.backendAddress = [this] { return s.harness.config().url; };
    return {services, [canPop] { return canPop; }};
  }

  // Shows the page in a phone-sized window and lets its first frame run.
  template <class Page, class... Args>
  Page* show(Args&&... args) {
    window = std::make_unique<QWidget>();
    window->resize(420, 860);
    auto* page = new Page(context(), std::forward<Args>(args)...);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window->show();
    drainEvents();
    return page;
  }

  // Waits for the bloc to settle after a request to the stand-in.
  void settle() {
    waitUntil([this] { return !std::holds_alternative<AuthLoading>(bloc->state()); });
    drainEvents();
  }
  static QString toastText() { return activeToast() ? activeToast()->title() : QString(); }
  static std::optional<ToastKind> toastKind() {
    return activeToast() ? std::optional<ToastKind>(activeToast()->kind()) : std::nullopt;
  }
  QStringList moveTexts() const {
    QStringList out;
    for (const Move& m : moves) out << m.text();
    return out;
  }
  int functionCalls(const std::string& name) const {
    int n = 0;
    for (const auto& r : s.http->sent)
      if (r.url.find("/functions/v1/" + name) != std::string::npos) ++n;
    return n;
  }

  AccountStandIn s;
  std::shared_ptr<AuthBloc> bloc = s.makeBloc();
  CountryCurrencyService countries;
  std::vector<Move> moves;
  std::unique_ptr<QWidget> window;
};

// Pages shown in either language and theme; English and the light theme again afterwards.
class LocalizedPageTest : public PageTest {
 protected:
  void TearDown() override {
    runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
    PageTest::TearDown();
  }
};

}  // namespace tenvora::test
