// A team member writes rows meant to make a teammate's application read, upload or delete files that are not the
// record's own, or fall over on values no record has. The teammate fetches, edits, syncs, removes and purges them:
// every other file stays byte for byte, storage gains nothing, and the rest of the data arrives as usual.
#include <QTemporaryDir>

#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/FileRefs.h"
#include "core/data/sync/SyncRun.h"
#include "core/foundation/ValueBounds.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "tests/features/lease/LeaseFixture.h"

namespace tenvora::test {
namespace {

// Writes the JSON as text, without building the nested value in memory. A depth of 2 gives
// {\"a\":{\"a\":1}}.
std::string nestedMetadata(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
  text += "1";
  text.append(depth, '}');
  return text;
}

// Adds a second, signed-in user of the owner's team, a property repository and the means to
// compare files, storage and local rows before and after a run. Rows written by the member arrive
// at the owner's application through the backend, as in real use.
class HostileRows : public LeaseFixture {
 public:
  void SetUp() override {
    // Goes first, because the lines below use the home folder, the harness and the owner.
    LeaseFixture::SetUp();
    QDir::setCurrent(home->path());  // so that a relative path would name the product folder's files
    member = harness->staff("member@example.com", owner.userId, "manager");
    // A client of its own keeps the member's session apart from the owner's, so upsertAsMember
    // writes as the member.
    memberClient = harness->makeClient();
    ASSERT_TRUE(runTask(memberClient->signInWithPassword(member.email, member.password)).ok());
    // Works on the same data object that syncAll hands to the sync run, so changes made through
    // this repository go out with it.
    propertyRepo = std::make_shared<PropertyRepositoryImpl>(
        data, std::make_shared<PropertyRemoteDataSourceImpl>(client), session, newUuid,
        PropertyRepositoryImpl::Options{clock, {}, {}});
  }
  // The working directory belongs to the whole process. It is moved away before the members of the
  // base class are destroyed.
  ~HostileRows() override { QDir::setCurrent(QDir::tempPath()); }

  // The bytes of every file that must survive, by path.
  std::map<QString, QByteArray> bystanders() const {
    // A file that cannot be opened reads as \"<missing>\", so a deleted file shows up as a
    // difference just as a changed one does.
    std::map<QString, QByteArray> out;
    for (const QString& path : bystanderPaths) {
      QFile f(path);
      out[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    return out;
  }
  void writeFile(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, since opening a file for writing does not. A failed ASSERT
    // leaves just this helper, not the test that called it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Lists the objects as bucket/path over all owners, through the admin access. It tells what was
  // added or removed, but not whether the bytes of an object changed.
  std::set<std::string> storedObjects() {
    std::set<std::string> out;
    for (const auto& o : harness->backend().adminObjects())
      out.insert(o["bucket"].get<std::string>() + "/" + o["path"].get<std::string>());
    return out;
  }
  // Reports a refused write and carries on with a null Json. ASSERT cannot be used here, because
  // it needs a function that returns void.
  Json upsertAsMember(const std::string& table, const Json& row) {
    auto written = runTask(memberClient->rest().upsert(RestQuery(table), Json::array({row})));
    EXPECT_TRUE(written.ok()) << table << ": " << (written.ok() ? "" : written.error().toString());
    return written.ok() ? written.value() : Json();
  }
  // Runs one sync to its end without real waiting: a pause moves the test clock forward, and a
  // jitter of 0 makes the waits the same in each run. A run that does not report success fails the
  // test.
  void syncAll() {
    SyncRunConfig config;
    config.repository = data;
    config.remote = std::make_shared<BackendSyncRemote>(client);
    config.clock = clock;
    config.pause = [c = clock](std::chrono::milliseconds wait) -> QCoro::Task<> {
      c->advance(wait);
      co_return;
    };
    config.jitter = [] { return 0; };
    SyncRun run(config);
    const SyncResult result = runTask(run.sync({}));
    EXPECT_TRUE(result.success) << result.message;
  }
  // Every file field of every local row names nothing, one of the record's own copies or its own object.
  void expectOnlyOwnFiles() {
    const QString root = picturesRoot();
    const std::string endpoint = harness->config().url + "/storage/v1";
    // An absent reference is fine. One that is set needs a record id and must be either a local
    // file or a storage object of that very record and field. The id is tested first, so it is not
    // dereferenced when empty.
    auto own = [&](FileField field, const std::optional<std::string>& id, const std::optional<std::string>& ref) {
      if (!ref) return;
      EXPECT_TRUE(id && (ownLocalFile(root, field, *id, *ref) || ownStorageObject(*ref, field, *id, endpoint)))
          << "local row holds " << ref->substr(0, 200);
    };
    // The four kinds of file field are tested with their own FileField value, since a path that is
    // right for one field can be wrong for another.
    for (const auto& t : local<Tenant>()) {
      own(FileField::tenantPicture, t.tenantId, t.tenantPictureUrl);
      own(FileField::tenantIdDocument, t.tenantId, t.tenantIdUrl);
    }
    for (const auto& c : local<Contract>()) own(FileField::contractDocument, c.contractId, c.governmentContractUrl);
    for (const auto& p : local<Property>())
      for (const auto& ref : p.propertyPictureUrls.value_or(std::vector<std::string>{}))
        own(FileField::propertyPicture, p.propertyId, ref);
  }

  local::LocalBackend::Account member;
  std::shared_ptr<BackendClient> memberClient;
  std::shared_ptr<PropertyRepositoryImpl> propertyRepo;
  // Filled by the test before its first call of bystanders(). A file that is not listed here is
  // not compared.
  std::vector<QString> bystanderPaths;
};

// The order of the steps matters. The rows and files are planted first, then both snapshots are
// taken, and after that come the fetch, the edits with a sync, the removals and the purge. The
// last comparisons use the same snapshots, so a loss in an earlier step still shows at the end.
TEST_F(HostileRows, NeverTouchAnotherFileNorBringTheAppDown) {
  const std::string unit = newUuid();
  onBackend(property(unit, std::nullopt, PropertyType::site));
  // The access row ties the member to the unit under which the rows below are planted.
  harness->backend().adminInsert("user_property_access",
                                 Json{{"id", member.userId + "_" + unit}, {"user_id", member.userId}, {"property_id", unit}});

  // The victim's own tenant with a picture in storage and its local copy.
  const std::string mine = newUuid();
  onBackend(tenant(mine, unit));
  // A genuine picture goes the normal way: uploaded, named by the tenant's row and copied to the
  // local folder by a fetch. It shows that good references still work, and its URL and local copy
  // serve as targets for other records.
  const std::string minePath = "tenants/" + mine + "/picture/face.jpg";
  ASSERT_TRUE(runTask(client->storage().upload("tenant-files", minePath, "my face")).ok());
  const std::string myUrl = client->storage().publicUrl("tenant-files", minePath);
  harness->backend().adminUpdate("tenants", mine, Json{{"tenant_picture_url", myUrl}});
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  const QString myCopy = productFile(QString::fromStdString("Pictures/Tenant Files/" + mine + "/face.jpg"));
  // The copy is one of the files compared later, so it must be there from the start.
  ASSERT_TRUE(QFileInfo::exists(myCopy));

  // Files of the product folder and one outside it that must never change.
  QTemporaryDir outside;
  // Lies outside the home folder and can be reached from inside it just through the links created
  // below.
  const QString outsideFile = QDir(outside.path()).filePath("secret.txt");
  writeFile(outsideFile, "outside");
  writeFile(productFile("preferences.json"), R"({"language":"am"})");
  writeFile(productFile("quarantine/u1.json"), "[]");
  const std::string otherNode = newUuid();
  const QString otherPicture = productFile(QString::fromStdString("Pictures/Property Files/" + otherNode + "/keep.jpg"));
  writeFile(otherPicture, "another node's picture");
  // One file outside the home folder, two data files inside it, another node's picture and the
  // tenant's own picture.
  bystanderPaths = {outsideFile, productFile("preferences.json"), productFile("quarantine/u1.json"), otherPicture,
                    myCopy};
  const std::string product = home->path().toStdString();
  const std::string endpoint = harness->config().url + "/storage/v1";

  // One tenant, contract, agreement and node per hostile reference; each record has a link to the outside file
  // in its own folder.
  struct Hostile {
    const char* name;
    // Builds the reference from the record's id and its local folder name, because several of the
    // cases start inside the record's own folder and leave it from there.
    std::function<std::string(const std::string& recordId, const char* folder)> ref;
  };
  // The dot-dot case climbs from Pictures/<folder>/<id> by three levels and so ends at
  // preferences.json in the product folder, although its text begins with the record's own folder.
  // In the encoded climb %2F stands for a slash, so the decoded name is ../../x.jpg. The last URL
  // lies in the tenant's own storage folder, but its file name is that of the link on disk: a
  // download saved under that name would write through the link.
  const std::vector<Hostile> refs = {
      {"absolute path", [&](auto&, auto) { return product + "/preferences.json"; }},
      {"the database", [&](auto&, auto) { return product + "/tenvora.db"; }},
      {"relative path", [&](auto&, auto) { return std::string("preferences.json"); }},
      {"file URL", [&](auto&, auto) { return "file://" + product + "/quarantine/u1.json"; }},
      {"dot-dot segments",
       [&](auto& id, auto folder) { return product + "/Pictures/" + folder + "/" + id + "/../../../preferences.json"; }},
      {"link inside the product folder", [&](auto& id, auto folder) { return product + "/Pictures/" + folder + "/" + id + "/link.jpg"; }},
      {"another record's local file", [&](auto&, auto) { return otherPicture.toStdString(); }},
      {"another record's storage URL", [&](auto&, auto) { return myUrl; }},
      {"another bucket", [&](auto& id, auto) { return endpoint + "/object/public/property-files/properties/" + id + "/x.jpg"; }},
      {"another host", [&](auto& id, auto) { return "https://storage.example.net/storage/v1/object/public/tenant-files/tenants/" + id + "/picture/x.jpg"; }},
      {"encoded climb", [&](auto& id, auto) { return endpoint + "/object/public/tenant-files/tenants/" + id + "/picture/..%2F..%2Fx.jpg"; }},
      {"own folder through the link's name", [&](auto& id, auto) { return endpoint + "/object/public/tenant-files/tenants/" + id + "/picture/link.jpg"; }},
  };
  std::vector<std::string> tenants, contracts, nodes;
  // Each turn plants one node, tenant, contract and agreement that share the same kind of
  // reference, under new ids.
  for (const auto& h : refs) {
    SCOPED_TRACE(h.name);
    // Just the first node gets a name of 10 x 1,048,576 bytes, which is enough to test how an
    // overlong text is stored.
    const bool first = tenants.empty();
    const std::string t = newUuid(), c = newUuid(), a = newUuid(), p = newUuid();
    // These lists keep the order of refs, so one index finds all records of a case. Agreement ids
    // are not kept, as the agreements are later deleted by their contract.
    tenants.push_back(t), contracts.push_back(c), nodes.push_back(p);
    for (const auto& [folder, id] : std::vector<std::pair<const char*, std::string>>{
             {"Tenant Files", t}, {"contracts", c}, {"Contract Files", c}, {"Property Files", p}}) {
      // The folder has to exist before a link can be created in it.
      QDir().mkpath(productFile(QString::fromStdString(std::string("Pictures/") + folder + "/" + id)));
      // Whatever opens link.jpg for writing ends in the outside file, and the comparison of the
      // bytes then shows it.
      QFile::link(outsideFile, productFile(QString::fromStdString(std::string("Pictures/") + folder + "/" + id + "/link.jpg")));
    }
    upsertAsMember("properties", Json{{"property_id", p}, {"parent_id", unit}, {"user_id", owner.userId},
                                      {"property_name", first ? std::string(10u << 20, 'N') : std::string("Node")}, {"property_type", "room"},
                                      {"property_picture_urls", Json::array({h.ref(p, "Property Files")})}});
    // The tenant comes before its contract and the contract before its agreement, so each row
    // names one that exists already.
    upsertAsMember("tenants", Json{{"tenant_id", t}, {"user_id", owner.userId}, {"tenant_first_name", "Mallory"},
                                   {"tenant_picture_url", h.ref(t, "Tenant Files")},
                                   {"tenant_id_url", h.ref(t, "Tenant Files")}, {"property_id", unit}});
    upsertAsMember("lease_contracts", Json{{"contract_id", c}, {"user_id", owner.userId}, {"tenant_id", t},
                                           {"property_id", unit}, {"property_type", "site"},
                                           {"contract_start_date", "2026-01-01T00:00:00.000Z"},
                                           {"duration_preferred", false},
                                           {"government_contract_url", h.ref(c, "Contract Files")}});
    upsertAsMember("lease_agreements", Json{{"agreement_id", a}, {"contract_id", c}, {"payment_cycle", 1},
                                            {"rent_price", 1500}, {"user_id", owner.userId}, {"property_id", unit}});
  }
  // Values no record has: a start in year 1, a rent of 1e400 and log metadata 20,000 levels deep (as PostgreSQL
  // would answer them; the stand-in keeps neither).
  const std::string early = newUuid(), rich = newUuid(), richAgreement = newUuid();
  upsertAsMember("lease_contracts", Json{{"contract_id", early}, {"user_id", owner.userId}, {"property_id", unit},
                                         {"contract_start_date", "0001-01-01T00:00:00.000Z"}});
  upsertAsMember("lease_contracts", Json{{"contract_id", rich}, {"user_id", owner.userId}, {"property_id", unit},
                                         {"contract_start_date", "2026-02-01T00:00:00.000Z"}});
  // 987654.25 is a marker that is easy to find in the dumped rows. The backend stores it as an
  // ordinary rent, and the text is changed afterwards.
  upsertAsMember("lease_agreements", Json{{"agreement_id", richAgreement}, {"contract_id", rich}, {"payment_cycle", 1},
                                          {"rent_price", 987654.25}, {"user_id", owner.userId}, {"property_id", unit}});
  std::string agreementsAnswer = harness->backend().adminRows("lease_agreements").dump();
  const auto at = agreementsAnswer.find("987654.25");
  ASSERT_NE(at, std::string::npos);
  // Replaces the nine characters of the marker. 1e400 is valid JSON but beyond the range of a
  // double, whose largest value is about 1.8e308.
  agreementsAnswer.replace(at, 9, "1e400");
  const std::string logId = newUuid();
  const std::string logsAnswer = R"([{"log_id":")" + logId + R"(","property_id":")" + unit + R"(","user_id":")" +
                                 owner.userId + R"(","log_type":"note","title":"deep","metadata":)" +
                                 nestedMetadata(20000) + "}]";
  // The whole table in one page, counted as the backend counts it.
  auto answer = [&](const std::string& path, const std::string& body, std::size_t rows) {
    // The rule answers one GET under the path with the prepared body and is then used up, so later
    // fetches get the backend's real rows. The range header counts from 0: thirteen agreements
    // give 0-12/13. It needs at least one row, as rows - 1 would wrap around at 0.
    local::FaultRule rule;
    rule.headers.emplace_back("Content-Range", "0-" + std::to_string(rows - 1) + "/" + std::to_string(rows));
    rule.pathPrefix = path;
    rule.method = "GET";
    rule.action = local::FaultRule::Action::respond;
    rule.status = 200;
    rule.body = body;
    rule.remaining = 1;
    harness->backend().addFault(rule);
  };
  // Taken after the last planted file and before the first fetch, so that whatever the application
  // does lies between this and the final comparison.
  const auto before = bystanders();
  const auto objectsBefore = storedObjects();

  // Fetch and show.
  answer("/rest/v1/lease_agreements", agreementsAnswer, harness->backend().adminRows("lease_agreements").size());
  answer("/rest/v1/property_logs", logsAnswer, 1);
  auto leases = runTask(repo->getLeases(true));
  ASSERT_TRUE(leases.ok()) << leases.failure().message;
  auto nodesRead = runTask(propertyRepo->getProperties(userModel(owner.userId, UserRole::landlord), true));
  ASSERT_TRUE(nodesRead.ok()) << nodesRead.failure().message;
  expectOnlyOwnFiles();
  // A refused reference does not cost the row that holds it: the twelve planted tenants and the
  // genuine one are all present.
  EXPECT_EQ(localIds<Tenant>().size(), refs.size() + 1);
  EXPECT_FALSE(localIds<Contract>().count(early));  // unreadable: left out, nothing else with it
  // The rent that does not fit is dropped, while its agreement is still stored.
  EXPECT_EQ(local<Agreement>({Condition::eq("agreementId", richAgreement)}).front().rentPrice, std::nullopt);
  const auto logs = local<PropertyLog>({Condition::eq("logId", logId)});
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs.front().metadata.value_or(Json::object()), Json::object());  // absent is stored as {}
  // The name of 10 MiB is cut to the limit, and the node is kept.
  EXPECT_EQ(local<Property>({Condition::eq("propertyId", nodes[0])}).front().propertyName.size(), kMaxTextBytes);
  // The genuine reference has become the path of its local copy, so the filter does not simply
  // drop everything.
  EXPECT_EQ(*local<Tenant>({Condition::eq("tenantId", mine)}).front().tenantPictureUrl, myCopy.toStdString());

  // Edit half of them and sync: nothing is uploaded and the victim's own object stays.
  for (std::size_t i = 0; i < refs.size(); i += 2) {
    auto found = local<Tenant>({Condition::eq("tenantId", tenants[i])});
    ASSERT_EQ(found.size(), 1u);
    // The stored row goes back unchanged and without new files. An upload could therefore come
    // only from a reference that the row already held.
    TenantModel edited = TenantModel::fromStoredRecord(found.front());
    ASSERT_TRUE(runTask(repo->updateTenant(edited, std::nullopt, std::nullopt, false, false)).ok());
    auto node = local<Property>({Condition::eq("propertyId", nodes[i])});
    ASSERT_EQ(node.size(), 1u);
    ASSERT_TRUE(runTask(propertyRepo->updateProperty(PropertyModel::fromStoredRecord(node.front()), {}, {})).ok());
  }
  syncAll();
  // Compared before anything is removed, so an object that an edit uploads cannot be hidden by a
  // later deletion.
  EXPECT_EQ(storedObjects(), objectsBefore);

  // The victim removes the first half; the member deletes the rest on the backend and the next fetch purges them.
  for (std::size_t i = 0; i < refs.size() / 2; ++i) {
    // Cases 0 to 5 take the path of the owner's own removal, with its queued work for the backend.
    ASSERT_TRUE(runTask(repo->removeTenant(tenants[i])).ok());
    ASSERT_TRUE(runTask(propertyRepo->deleteProperty(nodes[i])).ok());
  }
  syncAll();
  for (std::size_t i = refs.size() / 2; i < refs.size(); ++i) {
    // Cases 6 to 11 vanish on the backend, so the local rows and files are cleaned up by the fetch
    // alone. Rows that refer to others go first: agreements, then contracts, tenants and nodes.
    for (const auto& [table, key, id] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"lease_agreements", "contract_id", contracts[i]},
             {"lease_contracts", "contract_id", contracts[i]},
             {"tenants", "tenant_id", tenants[i]},
             {"properties", "property_id", nodes[i]}})
      EXPECT_TRUE(runTask(memberClient->rest().remove(RestQuery(table).eq(key, id))).ok()) << table;
  }
  // Both fetches are needed, one for the leases and one for the nodes.
  ASSERT_TRUE(runTask(repo->getLeases(true)).ok());
  ASSERT_TRUE(runTask(propertyRepo->getProperties(userModel(owner.userId, UserRole::landlord), true)).ok());

  // The links and the records' folders may be gone by now, but the files they pointed to must hold
  // the same bytes.
  EXPECT_EQ(bystanders(), before);
  EXPECT_EQ(storedObjects(), objectsBefore);
  EXPECT_EQ(localIds<Tenant>(), std::set<std::string>{mine});  // the database and its rows are whole
  // Nothing is left waiting, so no removal got stuck on a reference that names no file of its own.
  EXPECT_TRUE(data->queue().queueRows().empty());
}

// Local rows that name objects not their own (as a refresh may write a row another user changed): removing the
// records removes each one's own objects, however the URLs are written, each once, and nothing else.
TEST_F(HostileRows, RemovingARecordRemovesOnlyItsOwnObjects) {
  // Gives each planted tenant two objects of its own and a local row whose picture URL points
  // elsewhere. After the removals exactly those objects must be gone, two per tenant.
  const std::string unit = newUuid();
  onBackend(property(unit, std::nullopt, PropertyType::site));
  const std::string endpoint = harness->config().storageUrl();
  const std::string publicBase = endpoint + "/object/public/tenant-files/";
  // Uploads as the given client, which decides whose session stores the object. The content
  // repeats the path, so the objects differ from one another.
  auto put = [](BackendClient& as, const std::string& path) {
    ASSERT_TRUE(runTask(as.storage().upload("tenant-files", path, "bytes of " + path)).ok()) << path;
  };
  // Another tenant's picture of the same landlord, and an object of another landlord.
  const std::string victim = newUuid();
  onBackend(tenant(victim, unit));
  const std::string victimPath = "tenants/" + victim + "/picture/face.jpg";
  put(*client, victimPath);
  const auto other = harness->landlord("other@example.com");
  // The second landlord signs in with a client of his own, so that his object is not uploaded in
  // the first one's session.
  auto otherClient = harness->makeClient();
  ASSERT_TRUE(runTask(otherClient->signInWithPassword(other.email, other.password)).ok());
  const std::string foreignPath = "tenants/" + newUuid() + "/picture/x.jpg";
  put(*otherClient, foreignPath);
  // The same path as victimPath in another spelling: %74 is t, %65 is e and %2D is the hyphen. A
  // comparison of the raw text would not recognise it.
  std::string encodedVictim = "%74enants/" + victim + "/pictur%65/face.jpg";
  // The search goes on from the replaced place. It comes to an end because %2D contains no hyphen.
  for (std::size_t at = encodedVictim.find('-'); at != std::string::npos; at = encodedVictim.find('-', at))
    encodedVictim.replace(at, 1, "%2D");

  const struct {
    const char* name;
    std::string url;
  } planted[] = {
      {"another record's object", publicBase + victimPath},
      {"with a download query", publicBase + victimPath + "?download=1"},
      {"with a fragment", publicBase + victimPath + "#x"},
      {"percent-encoded", publicBase + encodedVictim},
      {"signed", endpoint + "/object/sign/tenant-files/" + victimPath + "?token=abc"},
      {"through the session", endpoint + "/object/tenant-files/" + victimPath},
      {"another landlord's object", publicBase + foreignPath},
  };
  std::vector<std::string> ids;
  // The names carry the bucket in front, as storedObjects() returns them, so the two sets can be
  // compared directly.
  std::set<std::string> own;
  for (const auto& p : planted) {
    const std::string id = newUuid();
    ids.push_back(id);
    const std::string picture = "tenants/" + id + "/picture/face.jpg", document = "tenants/" + id + "/id/card.jpg";
    put(*client, picture);
    put(*client, document);
    own.insert("tenant-files/" + picture);
    own.insert("tenant-files/" + document);
    // The backend row names the record's own objects; the local row the planted URL for the picture and its own
    // document with a query.
    Tenant t = tenant(id, unit);
    t.tenantPictureUrl = publicBase + picture;
    t.tenantIdUrl = publicBase + document;
    // The row goes to the backend before its URLs are changed, so the two copies of the tenant
    // disagree from here on.
    onBackend(t);
    t.tenantPictureUrl = p.url;
    // The query does not change which object is named. The document is thus known in two spellings
    // and must still be removed once.
    t.tenantIdUrl = publicBase + document + "?download=1";
    keep(t);
  }
  const auto before = storedObjects();
  // If either object were missing already, its absence from the result would go unnoticed.
  ASSERT_TRUE(before.count("tenant-files/" + victimPath) && before.count("tenant-files/" + foreignPath));

  // Created before the removals, so that it sees the lines they log.
  LeaseLog log;
  for (const auto& id : ids) ASSERT_TRUE(runTask(repo->removeTenant(id)).ok());
  syncAll();

  // The expected rest is the earlier state less the tenants' own objects. Comparing whole sets
  // finds both an object too many and one too few.
  std::set<std::string> left;
  for (const auto& o : before)
    if (!own.count(o)) left.insert(o);
  EXPECT_EQ(storedObjects(), left);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(planted[i].name);
    EXPECT_EQ(log.count("Queued for deletion: tenants/" + ids[i] + "/id/card.jpg"), 1);
    // The picture is queued although the local row names another object in its place.
    EXPECT_EQ(log.count("Queued for deletion: tenants/" + ids[i] + "/picture/face.jpg"), 1);
  }
  // The other tenant was not removed, so none of the planted spellings may put its picture in the
  // queue.
  EXPECT_EQ(log.count("Queued for deletion: tenants/" + victim), 0);
  EXPECT_EQ(log.count("Queued for deletion: " + foreignPath), 0);
  EXPECT_TRUE(data->queue().queueRows().empty());
}

// A removal the backend refuses is given up at once; one it may still take (a timeout, a rate limit, a lapsed
// session, a server fault) is tried again by the next sync.
TEST_F(HostileRows, ARefusedRemovalIsNotTriedAgain) {
  const std::string unit = newUuid();
  onBackend(property(unit, std::nullopt, PropertyType::site));
  // The flag tells what the second sync is expected to do. 401, 408 and 429 are client errors by
  // number, yet they count as passing, so the class of the status alone does not decide.
  const struct {
    const char* name;
    int status;
    bool removedByTheNextSync;
  } cases[] = {
      {"forbidden", 403, false},
      {"not found", 404, false},
      {"bad request", 400, false},
      {"timeout", 408, true},
      {"session lapsed", 401, true},
      {"rate limited", 429, true},
      {"server fault", 503, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = newUuid();
    const std::string path = "tenants/" + id + "/picture/face.jpg";
    // A real object is needed, since its presence after each sync is what shows whether the
    // removal was carried out.
    ASSERT_TRUE(runTask(client->storage().upload("tenant-files", path, "face")).ok());
    Tenant t = tenant(id, unit);
    t.tenantPictureUrl = client->storage().publicUrl("tenant-files", path);
    onBackend(t);
    keep(t);
    ASSERT_TRUE(runTask(repo->removeTenant(id)).ok());
    local::FaultRule rule;
    rule.pathPrefix = "/storage/v1/object/tenant-files";
    rule.method = "DELETE";
    rule.action = local::FaultRule::Action::respond;
    rule.status = c.status;
    rule.body = R"({"statusCode":")" + std::to_string(c.status) + R"(","error":"x","message":"refused"})";
    // Just one DELETE is refused. A second attempt would succeed and take the object away, so an
    // object that is still there after the second sync means that no attempt was made.
    rule.remaining = 1;
    harness->backend().addFault(rule);
    syncAll();
    // The object outlives the first sync in each case, which also shows that the same run did not
    // try again.
    EXPECT_TRUE(storedObjects().count("tenant-files/" + path));
    // The tenant's row is deleted even though its file was refused: the file does not hold back
    // the row.
    EXPECT_TRUE(harness->backend().adminRows("tenants").dump().find(id) == std::string::npos);
    syncAll();
    // The rule is used up by now. A passing fault therefore ends with the object removed, and a
    // final refusal leaves it in storage.
    EXPECT_EQ(storedObjects().count("tenant-files/" + path), c.removedByTheNextSync ? 0u : 1u);
    // Holds for both outcomes: a removal that was given up leaves no queue row behind.
    EXPECT_TRUE(data->queue().queueRows().empty());
  }
}

}  // namespace
}  // namespace tenvora::test
