/*
 * Runs the lease repository's write operations and checks what each leaves behind: local rows,
 * queued requests and document files. No test here syncs, so the queue still holds everything a
 * call added. Starting rows are put in without a request, which means that the queue shows the
 * tested calls alone. Failures are compared by their exact text.
 */
#include "tests/features/lease/LeaseFixture.h"

namespace tenvora::test {
namespace {

using LeaseWrites = LeaseFixture;

// Leaves out the contract id, the user and the creator, which createLease fills in.
ContractModel newContract(std::optional<std::string> unit, std::optional<std::string> tenantId) {
  ContractModel c;
  c.propertyId = std::move(unit);
  c.tenantId = std::move(tenantId);
  c.propertyType = PropertyType::room;
  c.contractStartDate = DateTime::utc(2026, 3, 1);
  return c;
}
// Has no agreement id and no contract id. createLease links it to its contract, while a test of
// recordPayment has to set the agreement id itself.
AgreementModel terms(double rent = 1500, std::int64_t cycle = 1) {
  AgreementModel a;
  a.rentPrice = rent;
  a.paymentCycle = cycle;
  return a;
}

TEST_F(LeaseWrites, CreateWritesContractAndAgreementQueuesBothAndPlacesTheTenant) {
  keep(property("room-1"));
  keep(tenant("t1"));
  const auto created = runTask(repo->createLease(newContract("room-1", "t1"), terms(), std::nullopt));
  ASSERT_TRUE(created.ok()) << created.failure().message;
  const auto& [agreement, contract] = created.value();
  EXPECT_TRUE(isUuid(*contract.contractId));
  EXPECT_EQ(agreement.contractId, contract.contractId);
  EXPECT_EQ(agreement.propertyId, "room-1");
  EXPECT_EQ(contract.userId, owner.userId);
  EXPECT_EQ(contract.createdBy, owner.userId);
  EXPECT_EQ(contract.updatedAt, clock->now());
  EXPECT_EQ(local<Contract>().size(), 1u);
  EXPECT_EQ(local<Agreement>().front().agreementId, agreement.agreementId);
  EXPECT_EQ(local<Tenant>().front().propertyId, "room-1");
  // The contract is queued before the agreement that carries its id, so a queue sent in order
  // delivers the contract first. The tenant's request is there because placing the tenant in the
  // unit changes that row too.
  EXPECT_EQ(queued(), (std::vector<std::string>{"POST lease_contracts", "POST lease_agreements", "POST tenants"}));
}

TEST_F(LeaseWrites, CreateRefusesWhatItCannotWriteAndWritesNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> unit;
    bool signedIn;
    std::string message;
  };
  // An empty unit is refused just like a missing one. Both texts name the failed operation, while
  // the one for a missing user comes without that prefix.
  const std::vector<Case> cases{
      {"empty unit", "", true, "Exception: Failed to create lease: Contract must have a valid propertyId."},
      {"no unit", std::nullopt, true, "Exception: Failed to create lease: Contract must have a valid propertyId."},
      {"nobody signed in", "room-1", false, "Exception: User not authenticated."},
  };
  for (const auto& c : cases) {
    // Set anew for each case, so that a case does not depend on the sign-in state the one before
    // it left.
    session->setUser(c.signedIn ? std::optional(userModel(owner.userId, UserRole::landlord)) : std::nullopt);
    // A document goes along with each refused lease, so the folder check at the end has a file to
    // look for.
    const auto created = runTask(repo->createLease(newContract(c.unit, "t1"), terms(), std::string("doc")));
    ASSERT_FALSE(created.ok()) << c.name;
    EXPECT_EQ(created.failure().message, c.message) << c.name;
  }
  EXPECT_TRUE(local<Contract>().empty());
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(filesIn("Pictures/contracts").empty());
}

TEST_F(LeaseWrites, AStoredDocumentKeepsItsBytesAndItsContentsExtension) {
  // The bytes come without a file name, so the extension has to be found from the content, here
  // the leading %PDF.
  const std::string pdf = "%PDF-1.7 " + std::string(200 * 1024, 'x');
  const auto created = runTask(repo->createLease(newContract("room-1", std::nullopt), terms(), pdf));
  ASSERT_TRUE(created.ok()) << created.failure().message;
  const QString path = QString::fromStdString(*created.value().contract.governmentContractUrl);
  EXPECT_TRUE(path.startsWith(productFile("Pictures/contracts/" + QString::fromStdString(*created.value().contract.contractId))));
  EXPECT_TRUE(path.endsWith(".pdf"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), pdf);
  // The log reports the size left after the attempts to reduce it, yet the document is stored
  // whole, as the comparison above shows.
  EXPECT_TRUE(log.contains("⚠️ After all attempts, file is still"));
}

TEST_F(LeaseWrites, RecordPaymentTakesTheAgreementsTermsUnlessBothAreGiven) {
  keep(property("room-1"));
  const ContractModel contract = newContract("room-1", "t1");
  AgreementModel agreement = terms(1800, 3);
  agreement.agreementId = "a1";
  struct Case {
    const char* name;
    std::optional<double> amount;
    std::optional<std::int64_t> months;
    double storedAmount;
    std::int64_t storedMonths;
  };
  // The given values count only as a pair. An amount of 700 alone is stored as the agreement's
  // 1800 for 3 months, so that a given amount is not mixed with months from the terms; 700 with 1
  // month is stored as given.
  const std::vector<Case> cases{{"amount only", 700.0, std::nullopt, 1800, 3},
                                {"months only", std::nullopt, 2, 1800, 3},
                                {"both", 700.0, 1, 700, 1}};
  for (const auto& c : cases) {
    PaymentModel p;
    p.paymentId = "given-id";
    p.paidAmount = c.amount;
    p.paidForCycle = c.months;
    p.actualPayedDate = DateTime::utc(2026, 2, 28);
    ASSERT_TRUE(runTask(repo->recordPayment(contract, agreement, p)).ok()) << c.name;
    // The rows of earlier cases stay in the store, so the last one is taken as the payment just
    // recorded.
    const Payment stored = local<Payment>().back();
    // The repository gives the payment a new id, so the three cases, which all pass the same id,
    // do not overwrite each other.
    EXPECT_NE(stored.paymentId, "given-id") << c.name;
    EXPECT_EQ(stored.paidAmount, c.storedAmount) << c.name;
    EXPECT_EQ(stored.paidForCycle, c.storedMonths) << c.name;
    EXPECT_EQ(stored.actualPayedDate, DateTime::utc(2026, 2, 28)) << c.name;
    EXPECT_EQ(stored.propertyId, "room-1") << c.name;
  }
  AgreementModel noId = terms();
  EXPECT_EQ(runTask(repo->recordPayment(contract, noId, {})).failure().message, "Exception: Agreement ID is required.");
  EXPECT_EQ(runTask(repo->recordPayment(newContract(std::nullopt, "t1"), agreement, {})).failure().message,
            "Exception: Contract must have a propertyId.");
}

TEST_F(LeaseWrites, PastPaymentsAreCheckedWholeBeforeAnyIsWritten) {
  PaymentModel good;
  good.agreementId = "a1";
  good.propertyId = "room-1";
  good.paidAmount = 100;
  // Differs from the good payment by its missing unit alone. It stands between two good ones, so a
  // loop that wrote while checking would leave the first behind.
  PaymentModel noUnit = good;
  noUnit.propertyId.reset();
  const auto failed = runTask(repo->recordPastPayments({good, noUnit, good}));
  ASSERT_FALSE(failed.ok());
  // The text is fixed and does not tell which payment was refused.
  EXPECT_EQ(failed.failure().message, "Failed to record past payments.");
  EXPECT_TRUE(local<Payment>().empty());
  EXPECT_TRUE(queued().empty());

  // An empty list is no error: it succeeds and logs a count of 0.
  ASSERT_TRUE(runTask(repo->recordPastPayments({})).ok());
  EXPECT_TRUE(log.contains("Bulk recorded 0 payments locally and correctly queued for sync."));
  // The same model twice must give two rows. As localIds is a set, its size of 2 proves that each
  // got its own id.
  ASSERT_TRUE(runTask(repo->recordPastPayments({good, good})).ok());
  EXPECT_EQ(localIds<Payment>().size(), 2u);
  EXPECT_EQ(queued().size(), 2u);
}

TEST_F(LeaseWrites, TerminateEndsTheContractAndReleasesTheTenantInOneQueuedWrite) {
  keep(tenant("t1", "room-1"));
  ContractModel c = ContractModel::fromStoredRecord(contract("c1", "room-1", "t1"), clock->now());
  keep(contract("c1", "room-1", "t1"));
  // This agreement is never kept locally, so its queued request below comes from the model passed
  // in.
  AgreementModel a = AgreementModel::fromStoredRecord(agreement("a1", "c1", "room-1"));
  ASSERT_TRUE(runTask(repo->terminateContract(a, c, PaymentModel{})).ok());
  EXPECT_EQ(local<Contract>().front().contractEndedOn, clock->now());
  // Releasing the tenant clears the unit but keeps the row, so the tenant can be placed again.
  EXPECT_FALSE(local<Tenant>().front().propertyId);
  EXPECT_EQ(queued(), (std::vector<std::string>{"POST lease_contracts", "POST lease_agreements", "POST tenants"}));

  // A tenant without a local row: the contract still ends, nobody is released.
  ContractModel other = ContractModel::fromStoredRecord(contract("c2", "room-2", "ghost"), clock->now());
  ASSERT_TRUE(runTask(repo->terminateContract(a, other, PaymentModel{})).ok());
  // Still one row: ending the lease of "ghost" does not create a tenant.
  EXPECT_EQ(local<Tenant>().size(), 1u);
}

TEST_F(LeaseWrites, DeleteRemovesPaymentsAgreementsAndContractChildrenFirst) {
  keep(contract("c1", "room-1", "t1"));
  keep(agreement("a1", "c1", "room-1"));
  keep(agreement("a2", "c1", "room-1"));
  keep(payment("p1", "a1", "room-1"));
  keep(payment("p2", "a2", "room-1"));
  ASSERT_TRUE(runTask(repo->deleteLease("c1")).ok());
  EXPECT_TRUE(local<Contract>().empty());
  EXPECT_TRUE(local<Agreement>().empty());
  EXPECT_TRUE(local<Payment>().empty());
  // Each agreement is preceded by a delete of payments and the contract comes last, so no request
  // removes a row that a later one's row still refers to.
  EXPECT_EQ(queued(), (std::vector<std::string>{"DELETE lease_payments", "DELETE lease_agreements",
                                                "DELETE lease_payments", "DELETE lease_agreements",
                                                "DELETE lease_contracts"}));
}

TEST_F(LeaseWrites, PaymentEditsAndTheirFixedTexts) {
  keep(payment("p1", "a1", "room-1"));
  ASSERT_TRUE(runTask(repo->updatePaymentTerms("p1", 250.5, 2)).ok());
  ASSERT_TRUE(runTask(repo->updatePaymentDate("p1", DateTime::utc(2026, 4, 2))).ok());
  // Read after both edits: the amount and months of the first are still there, so the date edit
  // leaves the other fields alone.
  const Payment p = local<Payment>().front();
  EXPECT_EQ(p.paidAmount, 250.5);
  EXPECT_EQ(p.paidForCycle, 2);
  EXPECT_EQ(p.actualPayedDate, DateTime::utc(2026, 4, 2));
  EXPECT_EQ(p.updatedAt, clock->now());

  // Editing an unknown payment fails with a fixed text, and the cause goes to the log.
  EXPECT_EQ(runTask(repo->updatePaymentDate("nope", DateTime::utc(2026, 4, 2))).failure().message,
            "Failed to update payment date");
  EXPECT_TRUE(log.contains("Error in LeaseRepositoryImpl: Failed to update payment date"));
  EXPECT_EQ(runTask(repo->updatePaymentTerms("nope", 1, 1)).failure().message, "Failed to update payment terms");
  // Deleting an unknown payment succeeds and is logged as a normal delete, so repeating a delete
  // is no error.
  EXPECT_TRUE(runTask(repo->deletePayment("nope")).ok());
  EXPECT_TRUE(log.contains("Payment deleted locally and queued for sync: nope"));
}

TEST_F(LeaseWrites, EditClearsTheDocumentOnRemoveButDeletesOnlyLocalFiles) {
  const std::string doc(500, 'd');
  auto created = runTask(repo->createLease(newContract("room-1", std::nullopt), terms(), doc));
  ASSERT_TRUE(created.ok());
  // This name hides the fixture's local function, which is why the later read goes through
  // this->local.
  ContractModel local = created.value().contract;
  const QString file = QString::fromStdString(*local.governmentContractUrl);
  ASSERT_TRUE(QFileInfo::exists(file));
  clock->advance(std::chrono::seconds(1));
  auto edited = runTask(repo->editLease(local, created.value().agreement, {}, std::string("new"), true));
  ASSERT_TRUE(edited.ok());
  EXPECT_FALSE(edited.value().contract.governmentContractUrl);  // removed, even with new bytes given
  EXPECT_FALSE(QFileInfo::exists(file));

  ContractModel remoteDoc = local;
  remoteDoc.governmentContractUrl = "https://example.com/doc.pdf";
  // The document is now a web address, so there is no file on the device to delete. The field must
  // be cleared all the same.
  edited = runTask(repo->editLease(remoteDoc, created.value().agreement, {}, std::nullopt, true));
  ASSERT_TRUE(edited.ok());
  EXPECT_FALSE(this->local<Contract>().front().governmentContractUrl);
  ContractModel noId = local;
  noId.contractId.reset();
  // Without a contract id the edit fails, again with a fixed text that does not name the reason.
  EXPECT_EQ(runTask(repo->editLease(noId, {}, {}, std::nullopt, false)).failure().message, "Failed to edit lease");
}

TEST_F(LeaseWrites, APathFromARecordNeverDeletesAFileOutsideTheProductFolder) {
  // A temporary folder of its own, apart from the product folder in home.
  QTemporaryDir outside;
  const QString victim = QDir(outside.path()).filePath("keep.txt");
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("mine");
  f.close();
  Contract c = contract("c1", "room-1", std::nullopt);
  // The record carries an absolute path to a file that exists, so only a check of where the path
  // leads can keep deleteLease from removing it.
  c.governmentContractUrl = victim.toStdString();
  keep(c);
  // The lease is still deleted with success: a document path outside the product folder is left
  // alone and is not treated as a failure.
  ASSERT_TRUE(runTask(repo->deleteLease("c1")).ok());
  EXPECT_TRUE(QFileInfo::exists(victim));
}

}  // namespace
}  // namespace tenvora::test
