// The lease tab's contract document and the term edit sheet in the running application, against the stand-in.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "app/lease/LeasePages.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/backend/BackendClient.h"
#include "core/calendar/DateArithmetic.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/data/StorageContractDocuments.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "core/ui/fields/CraftedTextField.h"
#include "features/payments/presentation/EditTermFieldDialog.h"
#include "features/payments/presentation/PaymentTermsCard.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"
#include "features/reports/presentation/ReportServices.h"
#include "tests/features/lease_tab/LeaseAppFixture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"

using namespace tenvora;

namespace {

using test::kLeaseUnit;
// These two byte strings are the contents of the contract documents that the tests store, either
// as a file below the home folder or as an upload to contract storage. A test then opens the lease
// page, runs an action of its summary card and looks at the traces it leaves: files under Managed
// Properties, the message on screen and the topmost route. The last tests use the same stored
// lease for the rent sheet and the terms card.
const QByteArray kJpeg = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9");
const QByteArray kPdf("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");

class LeaseDocumentsApp : public test::LeaseAppFixture {
 protected:
  // A short storage time-out by default, so a hanging download fails within the test.
  explicit LeaseDocumentsApp(std::chrono::milliseconds storageTimeout = std::chrono::milliseconds(400))
      : LeaseAppFixture({.beforeStart = [storageTimeout](ServiceRegistry& r) {
          // This runs before the application starts. The factory is called only when the source is
          // first asked for, so the backend client and the session need not exist yet. It holds
          // the registry by reference, which therefore has to outlive it.
          r.registerLazySingleton<ContractDocumentSource>([&r, storageTimeout] {
            return std::make_shared<StorageContractDocuments>(r.get<BackendClient>(), r.get<UserSession>(),
                                                              storageTimeout);
          });
        }}) {}

  void SetUp() override {
    LeaseAppFixture::SetUp();
    if (HasFatalFailure()) return;
    keepTenant();
  }

  // The ids are fixed, so a second call replaces the stored contract instead of adding one; the
  // test that goes through several addresses relies on this. An empty `document` keeps a lease
  // without a contract file.
  void keepLease(std::optional<std::string> document) {
    Contract c = test::sampleContract(owner, "contract-1", kLeaseUnit, "tenant-1");
    c.contractStartDate = DateTime::local(2026, 1, 1);
    c.governmentContractUrl = std::move(document);
    keep(c);
    keep(test::sampleAgreement(owner, "agreement-1", "contract-1", kLeaseUnit));
  }
  // Writes below Pictures/contracts in the application's home, a place the download accepts, and
  // returns the full path to store in the contract.
  QString localCopy(const QString& name, const QByteArray& bytes) {
    const QString dir = QDir(app.homePath()).filePath("Pictures/contracts/contract-1");
    QDir().mkpath(dir);
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
  // Returns the public address of the upload, the form in which a contract refers to a stored
  // file. A failed upload is recorded with EXPECT, as ASSERT cannot be used in a function that
  // returns a value.
  std::string uploaded(const std::string& path, const QByteArray& bytes) {
    auto backend = app.registry().get<BackendClient>();
    auto key = test::runTask(backend->storage().upload("contract-files", path, bytes.toStdString()));
    EXPECT_TRUE(key.ok()) << (key.ok() ? std::string() : key.error().toString());
    return backend->storage().publicUrl("contract-files", path);
  }

  // Sets `tab`, which run() and several tests use afterwards, so it has to come first. The result
  // is null when the lease page did not open.
  LeaseSummaryCard* openCard() {
    ExtraMap extra{{"propertyId", std::string(kLeaseUnit)}, {"propertyType", PropertyType::room}};
    app.push("/lease", extra);
    EXPECT_TRUE(app.settle());
    tab = app.page<LeaseTab>();
    if (!tab) return nullptr;
    EXPECT_TRUE(app.waitFor([this] { return tab->hasExistingLease(); }));
    auto bloc = app.providers().get<LeaseBloc>();
    // The rental agreement is made from the loaded leases, so an open page is not enough; the bloc
    // must have reached that state too.
    EXPECT_TRUE(app.waitFor([bloc] { return std::holds_alternative<LeasesLoaded>(bloc->state()); }));
    return tab->summaryCard();
  }
  // Runs a card action, closing the save flow's dialog when one opens.
  void run(QCoro::Task<> task) {
    bool done = false;
    QCoro::connect(std::move(task), tab, [&done] { done = true; });
    // The closing sits inside the predicate, so a dialog that opens at any point of the action is
    // met by the next poll. Without it the action would go on waiting for an answer.
    app.waitFor([&] {
      if (ModalRoute::topmost()) ModalRoute::topmost()->closeWith({});
      return done;
    });
    test::drainEvents();
  }
  // Every file under the product folder's lease records.
  QStringList savedFiles() {
    // Paths are relative to the home folder, which differs between runs. The iterator promises no
    // order, which does not matter while a test expects one file at most. A folder that was never
    // created gives an empty list.
    QStringList out;
    QDirIterator it(QDir(app.homePath()).filePath("Managed Properties"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(app.homePath()).relativeFilePath(it.next());
    return out;
  }
  // An empty string means that no message is on screen, which is how the tests check that an
  // action stayed silent.
  QString snack() const { return CraftedFlush::current() ? CraftedFlush::current()->title() : QString(); }

  LeaseTab* tab = nullptr;
};

// Downloads that wait as long as the application does.
class LeaseDocumentsPatientApp : public LeaseDocumentsApp {
 protected:
  LeaseDocumentsPatientApp() : LeaseDocumentsApp(std::chrono::seconds(30)) {}
};

// Report files carry the date of the reports' own clock.
QString today() { return QString::fromStdString(reportServices().clock->now().toIso8601().substr(0, 10)); }

}  // namespace

TEST_F(LeaseDocumentsApp, DownloadsALocalScanAsThePictureItIsIntoTheTenantsFolder) {
  keepLease(localCopy("lease_scan.jpg", kJpeg).toStdString());
  auto* card = openCard();
  ASSERT_NE(card, nullptr);
  run(card->downloadContractDocument());
  // The path is made of the unit, the tenant, the year and the scan's own name, with the date set
  // before the ending. The .jpg ending is kept, so the picture is not turned into a PDF.
  EXPECT_EQ(savedFiles(), QStringList{"Managed Properties/unit-1/Tenant Records/Abebe/2026/lease_scan_" + today() + ".jpg"});
}

TEST_F(LeaseDocumentsApp, ReadsNoLocalFileOutsideOurFoldersAndNoForeignAddress) {
  QTemporaryDir outside;
  QFile secret(outside.filePath("secret.pdf"));
  secret.open(QIODevice::WriteOnly);
  secret.write(kPdf);
  // Closing flushes the bytes, so the file is complete on disk before the download is tried.
  secret.close();
  // Three kinds of address: a full path outside the home folder, a path that starts in the
  // contracts folder but climbs out of it through its ".." steps, and a web address on another
  // host whose path looks like contract storage.
  for (const std::string& address : {secret.fileName().toStdString(),
                                     QDir(app.homePath()).filePath("Pictures/contracts/../../secret.pdf").toStdString(),
                                     std::string("https://files.example.com/storage/v1/object/public/contract-files/c/x.pdf")}) {
    keepLease(address);
    auto* card = openCard();
    ASSERT_NE(card, nullptr);
    run(card->downloadContractDocument());
    EXPECT_TRUE(savedFiles().isEmpty()) << address;
    // The refusal is silent: there is neither a file nor a message.
    EXPECT_TRUE(snack().isEmpty()) << address;
    // The page is left after each address, so that the next round opens a new one on the contract
    // just replaced.
    app.pop();
    app.settle();
  }
}

TEST_F(LeaseDocumentsApp, DownloadsFromContractStorageAndReportsStorageFailures) {
  keepLease(uploaded("contracts/contract-1/deed.pdf", kPdf));
  auto* card = openCard();
  ASSERT_NE(card, nullptr);

  // The fault is used up by one request, so each run below meets only the failure set just before
  // it.
  app.backend().failNext("/storage/v1/object/contract-files", local::FaultRule::Action::respond, 1, 503);
  run(card->downloadContractDocument());
  EXPECT_TRUE(snack().startsWith("Download failed: ")) << snack().toStdString();
  EXPECT_TRUE(savedFiles().isEmpty());

  // The old message has to go first, or the next check could pass on the text of the previous
  // failure.
  CraftedFlush::dismiss();
  // This request gets no answer at all; the fixture's 400 ms storage time-out is what ends it.
  app.backend().failNext("/storage/v1/object/contract-files", local::FaultRule::Action::hang, 1);
  run(card->downloadContractDocument());
  EXPECT_TRUE(snack().startsWith("Download failed: ")) << "past the time-out";
  EXPECT_TRUE(savedFiles().isEmpty());

  CraftedFlush::dismiss();
  // With no fault left the same card succeeds, so a failed download does not block a later one.
  run(card->downloadContractDocument());
  EXPECT_EQ(savedFiles(), QStringList{"Managed Properties/unit-1/Tenant Records/Abebe/2026/deed_" + today() + ".pdf"});
}

TEST_F(LeaseDocumentsApp, ClosingTheTabMidDownloadDoesNothingFurther) {
  keepLease(uploaded("contracts/contract-1/deed.pdf", kPdf));
  auto* card = openCard();
  ASSERT_NE(card, nullptr);
  // The 200 ms delay is shorter than the 400 ms time-out, so the download is still under way when
  // the tab goes and would otherwise succeed.
  app.backend().delay("/storage/v1/object/contract-files", std::chrono::milliseconds(200), 1);
  bool done = false;
  // The application object is the context, not the tab: a callback tied to the tab would be
  // dropped with it and `done` would never be set.
  QCoro::connect(card->downloadContractDocument(), QCoreApplication::instance(), [&done] { done = true; });
  delete tab;
  // The coroutine still has to finish after its card is gone, not hang.
  ASSERT_TRUE(app.waitFor([&] { return done; }));
  test::drainEvents();
  EXPECT_TRUE(savedFiles().isEmpty());
  EXPECT_TRUE(snack().isEmpty());
}

TEST_F(LeaseDocumentsPatientApp, APageLeftMidDownloadEndsTheDownloadAtOnceAndWritesNothing) {
  keepLease(uploaded("contracts/contract-1/deed.pdf", kPdf));
  auto* card = openCard();
  ASSERT_NE(card, nullptr);
  // The stand-in answers long after the test's wait and before the time-out: only a cancel ends it in time.
  app.backend().delay("/storage/v1/object/contract-files", std::chrono::milliseconds(6000), 1);
  bool done = false;
  QCoro::connect(card->downloadContractDocument(), QCoreApplication::instance(), [&done] { done = true; });
  // The guarded pointer turns null when the page is destroyed, which the wait below looks for;
  // `tab` itself would keep the old address.
  QPointer<LeaseTab> page(tab);
  app.pop();
  // The page goes as the application's event loop deletes it once the transition ended.
  ASSERT_TRUE(app.waitFor([&] {
    // Spinning the loop from inside a test does not carry out deferred deletes by itself, so they
    // are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !page;
  }));
  // Three seconds is well short of both the 6 s answer and the 30 s time-out, so finishing in time
  // cannot come from either.
  ASSERT_TRUE(app.waitFor([&] { return done; }, 3000));
  test::drainEvents();
  EXPECT_TRUE(savedFiles().isEmpty());
  EXPECT_TRUE(snack().isEmpty()) << snack().toStdString();
}

TEST_F(LeaseDocumentsApp, TheRentalAgreementNeedsTheLoadedLeases) {
  keepLease(std::nullopt);
  auto* card = openCard();
  ASSERT_NE(card, nullptr);
  run(card->generateRentalAgreement());
  EXPECT_EQ(savedFiles(),
            QStringList{"Managed Properties/unit-1/Tenant Records/Abebe/2026/rental_agreement_" + today() + ".pdf"});

  auto bloc = app.providers().get<LeaseBloc>();
  // The reset takes the loaded leases away while the card stays open, which leaves the action
  // without its data.
  bloc->add(ResetLeaseEvent{});
  ASSERT_TRUE(app.waitFor([bloc] { return !std::holds_alternative<LeasesLoaded>(bloc->state()); }));
  run(card->generateRentalAgreement());
  EXPECT_EQ(snack(), "Error: Exception: Lease data not loaded");
  EXPECT_EQ(ModalRoute::topmost(), nullptr) << "the progress dialog closed";
}

TEST_F(LeaseDocumentsApp, TheEditSheetPassesTheStoredRentAndReloadsEveryUnitLater) {
  keepLease(std::nullopt);
  ASSERT_NE(openCard(), nullptr);
  const LeaseViewServices services = leaseTabDeps(app.providers()).view;
  auto ledger = app.providers().get<LedgerBloc>();
  std::vector<std::optional<std::string>> fetches;
  // Records the unit of each load as it begins; an empty entry stands for a load of every unit.
  // The subscription is held in `watch` so that it lasts through the test.
  auto watch = ledger->listen([&](const LedgerState& s) {
    if (const auto* l = std::get_if<LedgerLoading>(&s)) fetches.push_back(l->propertyId);
  });
  std::vector<QString> saved;
  QCoro::connect(showEditTermFieldDialog(tab, "rentPrice", "1500.5", [&](const QString& t) { saved.push_back(t); },
                                         services),
                 tab, [] {});
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<EditTermFieldSheet*>(); }));
  auto* sheet = ModalRoute::topmost()->findChild<EditTermFieldSheet*>();
  // The field groups the thousands for reading, while the saved text below is plain again: 1500.5
  // is shown as 1,500.5 and handed back as 1500.5.
  EXPECT_EQ(sheet->controller()->text(), "1,500.5");
  QTest::mouseClick(sheet->saveButton(), Qt::LeftButton, {}, sheet->saveButton()->rect().center());
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  EXPECT_EQ(saved, std::vector<QString>{"1500.5"});
  test::drainEvents();
  // Loads seen so far are dropped, so that only the delayed reload can fill the list.
  fetches.clear();
  // The clock is a fake that moves when told to, so the timers are polled by hand after each step.
  auto poll = [this] {
    for (auto* timer : tab->findChildren<PausableTimer*>()) timer->poll();
    test::drainEvents();
  };
  // The reload is due 300 ms after saving: at 299 ms nothing may have started, and one more
  // millisecond sets it off.
  app.clock().advance(std::chrono::milliseconds(299));
  poll();
  EXPECT_TRUE(fetches.empty());
  app.clock().advance(std::chrono::milliseconds(1));
  poll();
  ASSERT_TRUE(app.waitFor([&] { return !fetches.empty(); }));
  EXPECT_EQ(fetches.front(), std::nullopt) << "every unit";
}

// A rent that is emptied or not above zero keeps the sheet open under the lease form's message; a good one saves.
TEST_F(LeaseDocumentsApp, TheRentSheetRefusesARentThatIsNotAboveZero) {
  keepLease(std::nullopt);
  ASSERT_NE(openCard(), nullptr);
  const LeaseViewServices services = leaseTabDeps(app.providers()).view;
  struct Case {
    QString typed;
    std::optional<QString> saved;  // none: refused
  };
  // Empty text and both spellings of zero are refused. The last case is typed with a thousands
  // comma and must be saved without it.
  const Case cases[] = {{"", std::nullopt}, {"0", std::nullopt}, {"0.00", std::nullopt}, {"1,750", QString("1750")}};
  for (const auto& c : cases) {
    std::vector<QString> saved;
    QCoro::connect(showEditTermFieldDialog(tab, "rentPrice", "1500", [&](const QString& t) { saved.push_back(t); },
                                           services),
                   tab, [] {});
    ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<EditTermFieldSheet*>(); }));
    auto* sheet = ModalRoute::topmost()->findChild<EditTermFieldSheet*>();
    sheet->controller()->setText(c.typed);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton, {}, sheet->saveButton()->rect().center());
    test::drainEvents();
    if (!c.saved) {
      EXPECT_TRUE(saved.empty()) << c.typed.toStdString();
      EXPECT_EQ(sheet->input()->errorText(), translate("rentPriceMustBeGreaterThanZero")) << c.typed.toStdString();
      ASSERT_NE(ModalRoute::topmost(), nullptr) << c.typed.toStdString();
      // Finding the same sheet object shows that it stayed open, rather than closing and opening
      // again.
      EXPECT_EQ(ModalRoute::topmost()->findChild<EditTermFieldSheet*>(), sheet) << "still open";
      // A refused sheet stays until the test closes it, while a saved one closes by itself. Either
      // way the wait below needs an empty route stack before the next case.
      closeTopRoute(ModalRoute::topmost());
    } else {
      EXPECT_EQ(saved, std::vector<QString>{*c.saved});
    }
    ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  }
}

TEST_F(LeaseDocumentsApp, TheTermsCardSendsOnlyChangedTermsAndWaitsForTheAnswer) {
  keepLease(std::nullopt);
  ASSERT_NE(openCard(), nullptr);
  const LeaseViewServices services = leaseTabDeps(app.providers()).view;
  auto bloc = app.providers().get<LeaseBloc>();
  const auto* loaded = std::get_if<LeasesLoaded>(&bloc->state());
  ASSERT_TRUE(loaded && !loaded->leases.empty());
  // The record is copied because `loaded` points into the bloc's state, which is replaced once the
  // rent update goes through.
  const LeaseRecord lease = loaded->leases.front();
  std::vector<double> rents;
  std::vector<int> cycles;
  PaymentTermsCard card({.agreement = lease.agreement,
                         .onRentPriceChanged =
                             [&](double v) {
                               rents.push_back(v);
                               // Only the rent is passed on to the bloc, whose answer frees the
                               // card again; cycle changes are merely recorded.
                               bloc->add(updateRentPrice(lease.contract, lease.agreement, v));
                             },
                         .onPaymentCycleChanged = [&](int v) { cycles.push_back(v); }},
                        services);
  EXPECT_EQ(card.rentValueText(), "1,500");
  EXPECT_EQ(card.cycleValueText(), "1 " + translate("months"));
  // A cycle of 1 and a rent of 1500 equal the stored terms, and "abc" is not a number. None of the
  // three reaches a callback, and the card stays open to taps.
  card.saveCycleText("1");
  card.saveRentText("1500");
  card.saveRentText("abc");
  EXPECT_TRUE(rents.empty());
  EXPECT_TRUE(cycles.empty());
  EXPECT_TRUE(card.takesTaps());
  card.saveRentText("1750.25");
  EXPECT_EQ(rents, std::vector<double>{1750.25});
  // Checked before any events run, so the bloc's answer cannot have arrived yet. The card refuses
  // taps from the moment it sends a change.
  EXPECT_FALSE(card.takesTaps());
  ASSERT_TRUE(app.waitFor([&] { return card.takesTaps(); })) << "cleared by the holder's answer";
}
