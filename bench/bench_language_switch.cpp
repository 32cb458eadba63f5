// The reminders tab over 2,000 due entries: one switch of language and calendar on the built page (English
// and Gregorian to Amharic and Ethiopian, and back), against one build of the same page and list, in the
// same run. Each is timed until the page is laid out and painted again; both tables are loaded beforehand.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/PropertyBenchData.h"
#include "core/calendar/CalendarMode.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/text/UiText.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/reminders/presentation/page/ReminderPage.h"

using namespace tenvora;
using namespace tenvora::bench;

namespace {

constexpr int kEntries = 2000;

class FixedClock final : public Clock {
 public:
  DateTime nowUtc() const override { return DateTime::utc(2026, 3, 10, 9); }
};

// Only the ledger read answers; the page writes nothing here.
class LedgerOnly final : public LeaseRepository {
 public:
  explicit LedgerOnly(LedgerData data) : data_(std::move(data)) {}
  QCoro::Task<Result<LedgerData>> getLedgerData(std::optional<std::string>) override { co_return data_; }
  QCoro::Task<Result<CreatedLease>> createLease(ContractModel, AgreementModel, FileBytes) override { co_return no(); }
  QCoro::Task<Result<EditedLease>> editLease(ContractModel, AgreementModel, PaymentModel, FileBytes, bool) override {
    co_return no();
  }
  QCoro::Task<VoidResult> terminateContract(AgreementModel, ContractModel, PaymentModel) override { co_return no(); }
  QCoro::Task<VoidResult> deleteLease(std::string) override { co_return no(); }
  QCoro::Task<VoidResult> recordPayment(ContractModel, AgreementModel, PaymentModel) override { co_return no(); }
  QCoro::Task<VoidResult> recordPastPayments(std::vector<PaymentModel>) override { co_return no(); }
  QCoro::Task<VoidResult> deletePayment(std::string) override { co_return no(); }
  QCoro::Task<VoidResult> updatePaymentDate(std::string, DateTime) override { co_return no(); }
  QCoro::Task<VoidResult> updatePaymentTerms(std::string, double, std::int64_t) override { co_return no(); }
  QCoro::Task<Result<TenantModel>> createTenant(UserModel, FileBytes, FileBytes, TenantModel) override { co_return no(); }
  QCoro::Task<Result<TenantModel>> updateTenant(TenantModel, FileBytes, FileBytes, bool, bool) override {
    co_return no();
  }
  QCoro::Task<VoidResult> removeTenant(std::string) override { co_return no(); }
  QCoro::Task<VoidResult> reassignTenant(std::string, std::optional<std::string>, std::optional<std::string>) override {
    co_return no();
  }
  QCoro::Task<Result<std::vector<LeaseRecord>>> getLeases(bool) override { co_return no(); }
  QCoro::Task<Result<std::vector<TenantModel>>> getAvailableTenants() override { co_return no(); }
  QCoro::Task<Result<bool>> validateLeaseAssignment(std::optional<std::string>, std::optional<std::string>) override {
    co_return no();
  }

 private:
  static Failure no() { return Failure::network("not in this benchmark"); }
  LedgerData data_;
};

// Running leases whose first cycle is still ahead: every one is on the "all due" view.
LedgerData ledgerOf(std::vector<PropertyModel>& units) {
  LedgerData d;
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    PropertyModel unit;
    unit.propertyId = "u" + n;
    unit.propertyName = "Room " + n;
    unit.propertyType = "room";
    units.push_back(unit);
    ContractModel c;
    c.contractId = "c" + n;
    c.tenantId = "t" + n;
    c.propertyId = unit.propertyId;
    c.propertyType = PropertyType::room;
    c.contractStartDate = DateTime::local(2026, 3, 11).addDays(i % 40);
    c.contractEndDate = DateTime::local(2028, 3, 11);
    d.contracts.push_back(c);
    AgreementModel a;
    a.agreementId = "a" + n;
    a.contractId = c.contractId;
    a.propertyId = unit.propertyId;
    a.paymentCycle = 1;
    a.rentPrice = 1000.0 + i % 500;
    d.agreements.push_back(a);
    TenantModel t;
    t.tenantId = "t" + n;
    t.tenantFirstName = "Tenant" + n;
    t.tenantLastName = "Family" + std::to_string(i % 97);
    t.tenantPhone = "0911" + n;
    t.propertyId = unit.propertyId;
    d.tenants.push_back(t);
  }
  return d;
}

template <class Done>
void spinUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
}

// Returns once the one refresh of the switch has been told to every view (this listener comes last).
void switchTo(AppLocale locale, bool ethiopian) {
  if (LocaleController::instance().locale() == locale && ethiopianCalendarEnabled() == ethiopian) return;
  bool told = false;
  const Subscription refresh = onUiTextsChanged([&] { told = true; });
  LocaleController::instance().setLocale(locale);
  setEthiopianCalendarEnabled(ethiopian);
  spinUntil([&] { return told; });
}

// Lays the page out and paints what a window of its size shows.
void paint(QWidget& page) {
  static QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
  page.render(&image);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<PropertyModel> units;
  auto ledger = std::make_shared<LedgerBloc>(std::make_shared<LedgerOnly>(ledgerOf(units)));
  ledger->add(UpdateLedgerProperties{units});
  ledger->add(FetchLedgerEvent{});
  spinUntil([&] { return std::holds_alternative<LedgerLoaded>(ledger->state()); });

  ReminderPageDeps deps;
  deps.ledgerBloc = [ledger] { return ledger; };
  deps.formatAmount = [](double amount, bool) -> QCoro::Task<QString> { co_return QString::number(amount, 'f', 2); };
  deps.clock = std::make_shared<FixedClock>();
  const ReminderPage::Args args{.isActiveTab = true, .initialViewType = ReminderViewType::allDue};
  const QSize size(1280, 900);

  // Both tables loaded and both calendars' month names read once before anything is timed.
  switchTo(AppLocale::am, true);
  switchTo(AppLocale::en, false);

  std::size_t shown = 0;
  const int runs = 5;
  const double build = bestOf(runs, [&] {
    ReminderPage page(deps, args);
    page.resize(size);
    paint(page);
    shown = page.shownEntries().size();
  });

  ReminderPage page(deps, args);
  page.resize(size);
  page.show();
  spinUntil([] { return true; });
  paint(page);
  bool amharic = false;
  const double switched = bestOf(runs * 2, [&] {
    amharic = !amharic;
    switchTo(amharic ? AppLocale::am : AppLocale::en, amharic);
    paint(page);
  });
  // The page took the switch: its bar reads the Amharic title.
  switchTo(AppLocale::am, true);
  const auto texts = page.findChildren<QLabel*>();
  const bool followed =
      std::any_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text() == translate("reminders"); });
  switchTo(AppLocale::en, false);

  std::printf("due_entries=%zu build_ms=%.2f switch_ms=%.2f\n", shown, build / 1000, switched / 1000);
  std::printf("ratio_switch_vs_build=%.2f\n", switched / build);
  return shown == kEntries && followed ? 0 : 1;
}
