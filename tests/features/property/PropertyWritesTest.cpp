/*
 * Checks what the property repository's writes leave behind in the local store, the picture files
 * and the request queue. Most tests build a small tree of nodes with create, run one repository
 * call and then read the records back. The cases cover single and bulk creation, owners, picture
 * updates, cascading deletion and the loss of access grants. Several force a failure, by a missing
 * id or a damaged database, and check that existing data is kept. The backend and clock come from
 * the fixture, which signs in a landlord before each test.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/foundation/Uuid.h"
#include "features/property/domain/GeneratePropertyNodes.h"
#include "tests/features/property/PropertyStandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// Adds short ways to build, create and read back one node. Its stored(id) hides the fixture's
// stored() without arguments, which then needs the class name in front.
class PropertyWrites : public PropertyStandIn {
 protected:
  // Leaves propertyId empty, so the repository has to supply one unless the test sets it.
  PropertyModel node(std::string name, std::string type, std::optional<std::string> parent = std::nullopt) {
    PropertyModel n;
    n.propertyName = std::move(name);
    n.propertyType = std::move(type);
    n.parentId = std::move(parent);
    return n;
  }
  // Returns an empty string after a recorded failure, so later lookups by that id are likely to
  // fail as well.
  std::string create(PropertyModel n, std::vector<ImageBytes> images = {}) {
    auto id = runTask(repository->createProperty(user, std::move(n), std::move(images)));
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.failure().message);
    return id.ok() ? id.value() : "";
  }
  // Expects the record to exist: at(0) throws when no row has this id.
  Property stored(const std::string& id) { return data->get<Property>({Condition::eq("propertyId", id)}).value().at(0); }
};
}  // namespace

TEST_F(PropertyWrites, CreationGivesIdsOwnersAndPictures) {
  const std::string id = create(node("Sunrise", "site"), {"one", "bad", "three"});
  EXPECT_TRUE(isUuid(id));
  const Property site = stored(id);
  EXPECT_EQ(site.userId, owner.userId);
  EXPECT_EQ(site.createdBy, owner.userId);
  ASSERT_TRUE(site.propertyPictureUrls);
  ASSERT_EQ(site.propertyPictureUrls->size(), 2u);  // the picture that does not compress is left out
  // The file name carries the picture's index and the fixture clock's start time, 2026-02-01
  // 08:00.
  EXPECT_NE(site.propertyPictureUrls->at(0).find("/Property Files/" + id + "/picture_0_2026-02-01T08-00-00-000"),
            std::string::npos);
  // The index is the position in the input and not in the result: "three" stays picture_2_
  // although "bad" was dropped before it.
  EXPECT_NE(site.propertyPictureUrls->at(1).find("picture_2_"), std::string::npos);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(site.propertyPictureUrls->at(0))));
  PropertyModel named = node("Block", "building", id);
  // An id that is already set must be kept and not replaced by a new one.
  named.propertyId = "kept-id";
  EXPECT_EQ(create(named), "kept-id");
  // One queued request for each of the two created nodes.
  EXPECT_EQ(queued("POST"), 2);
  EXPECT_EQ(queued("DELETE"), 0);
}

TEST_F(PropertyWrites, AManagersNodeBelongsToTheLandlordAndIsGrantedToTheManager) {
  const auto manager = harness.staff("manager@example.com", owner.userId);
  // The third argument becomes user.createdBy, which the repository uses as the owner of what the
  // manager creates.
  signIn(manager, UserRole::manager, owner.userId);
  // No node "f-1" is stored here, so creation does not depend on the parent being present locally.
  const std::string id = create(node("101", "room", "f-1"));
  EXPECT_EQ(stored(id).userId, owner.userId);
  EXPECT_EQ(stored(id).createdBy, manager.userId);
  const auto grants = data->get<UserPropertyAccess>().value();
  ASSERT_EQ(grants.size(), 1u);
  // The grant's id is the manager's id and the node's id joined by an underscore, which ties it to
  // this one pair.
  EXPECT_EQ(grants[0].id, manager.userId + "_" + id);

  user.createdBy.reset();  // no inviting landlord: nothing is written
  auto refused = runTask(repository->createProperty(user, node("102", "room", "f-1")));
  ASSERT_FALSE(refused.ok());
  // Still the one room from before, so the refused call stored no node.
  EXPECT_EQ(data->get<Property>().value().size(), 1u);
  // Reading fails for the same user too, even from the local store alone.
  EXPECT_FALSE(runTask(repository->getProperties(user, false)).ok());
}

TEST_F(PropertyWrites, BulkCreationResolvesTemporaryKeysParentsFirst) {
  // The generator returns four linked nodes: S, B, Ground Floor and 001. Their parent links use
  // temporary keys that have to be replaced by the final ids.
  auto nodes = generatePropertyNodes(CreateBuildingHierarchy{std::nullopt, "S", "B", 1, 0, {1}, {}}, {}, {}, std::nullopt);
  ASSERT_TRUE(nodes.ok());
  // This parent is no temporary key of the batch, so it must come through unchanged.
  nodes.value().push_back(node("Annex", "building", "existing-site"));
  ASSERT_TRUE(runTask(repository->bulkCreateProperties(user, nodes.value())).ok());
  std::map<std::string, Property> byName;
  for (const auto& p : PropertyStandIn::stored()) byName[p.propertyName] = p;
  ASSERT_EQ(byName.size(), 5u);
  EXPECT_FALSE(byName["S"].parentId);
  EXPECT_EQ(byName["B"].parentId, byName["S"].propertyId);
  EXPECT_EQ(byName["Ground Floor"].parentId, byName["B"].propertyId);
  EXPECT_EQ(byName["001"].parentId, byName["Ground Floor"].propertyId);
  EXPECT_EQ(byName["Annex"].parentId, "existing-site");
  // The queue sends parents before children.
  std::vector<std::string> order;
  // Rows are walked in queue order and each URL is matched to the node whose id it contains. The
  // order of the list therefore comes from the queue and not from the map, which is sorted by
  // name.
  for (const auto& r : data->queue().queueRows())
    for (const auto& [name, p] : byName)
      if (r.url.find(*p.propertyId) != std::string::npos) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"S", "B", "Ground Floor", "001", "Annex"}));
}

TEST_F(PropertyWrites, OwnersKeepOnePrimaryAndUpdatesKeepTheList) {
  const std::string id = create(node("Sunrise", "site"));
  // Adds an owner with a 50.0 share and returns the full list afterwards, or an empty one after a
  // recorded failure.
  auto add = [&](std::string oid, bool primary) {
    auto r = runTask(repository->addOwner(id, PropertyOwner{oid, oid, std::nullopt, std::nullopt, 50.0, primary}));
    EXPECT_TRUE(r.ok());
    return r.ok() ? *r.value().owners : std::vector<PropertyOwner>{};
  };
  add("a", true);
  auto owners = add("b", true);
  // Adding b as primary takes the mark from a, which was added as primary first.
  EXPECT_FALSE(owners[0].isPrimary);
  EXPECT_TRUE(owners[1].isPrimary);
  // The mark moves back by an update, and both owners keep their positions in the list.
  owners = runTask(repository->updateOwner(id, PropertyOwner{"a", "A", std::nullopt, std::nullopt, 10.0, true})).value().owners.value();
  EXPECT_TRUE(owners[0].isPrimary);
  EXPECT_FALSE(owners[1].isPrimary);
  owners = runTask(repository->updateOwner(id, PropertyOwner{"c", "C", std::nullopt, std::nullopt, 5.0, false})).value().owners.value();
  EXPECT_EQ(owners.size(), 3u);  // an unknown owner is appended
  // Removing a, the primary, leaves b and c without a primary: the mark is not passed on.
  owners = runTask(repository->removeOwner(id, "a")).value().owners.value();
  EXPECT_EQ(owners.size(), 2u);
  EXPECT_TRUE(std::none_of(owners.begin(), owners.end(), [](const auto& o) { return o.isPrimary; }));
  auto missing = runTask(repository->addOwner("nope", PropertyOwner{"x"}));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().message, "Failed to add owner to property");
  // The node has no propertyId, so there is no record to update and the call must fail.
  auto noId = runTask(repository->updateProperty(node("X", "site")));
  ASSERT_FALSE(noId.ok());
  EXPECT_EQ(noId.failure().message, "Failed to update property locally");
}

TEST_F(PropertyWrites, UpdatesRemoveLocalFilesAndLeaveUrlsToTheSync) {
  const std::string id = create(node("Sunrise", "site"), {"one"});
  PropertyModel site = PropertyModel::fromStoredRecord(stored(id));
  const std::string local = site.propertyPictureUrls->at(0);
  const std::string url = "https://host/storage/v1/object/public/property-files/properties/" + id + "/r.jpg";
  // Added only to this model. The stored record still lists just the local file.
  site.propertyPictureUrls->push_back(url);
  // Picture names carry the time, so moving the clock gives the new picture_0_ a different stamp
  // from the old one.
  clock->advance(std::chrono::seconds(1));
  auto updated = runTask(repository->updateProperty(site, {"two"}, {local, url}));
  ASSERT_TRUE(updated.ok());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(local)));
  // The model held two pictures, both were removed and "two" was added, which leaves one.
  ASSERT_EQ(updated.value().propertyPictureUrls->size(), 1u);
  EXPECT_NE(updated.value().propertyPictureUrls->at(0).find("picture_0_"), std::string::npos);
}

TEST_F(PropertyWrites, AFailedUpdateKeepsThePicturesItWouldHaveRemoved) {
  const std::string id = create(node("Sunrise", "site"), {"one"});
  PropertyModel site = PropertyModel::fromStoredRecord(stored(id));
  const std::string local = site.propertyPictureUrls->at(0);
  // Both triggers are needed to refuse the write whether the store uses an UPDATE or an INSERT.
  // They are created after the node, as they would block its creation too.
  data->database().exec("CREATE TRIGGER local.refuse_update BEFORE UPDATE ON Property BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  data->database().exec("CREATE TRIGGER local.refuse_insert BEFORE INSERT ON Property BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_FALSE(runTask(repository->updateProperty(site, {}, {local})).ok());
  // The file may be deleted only once the record is written. Otherwise the stored record, checked
  // next, would point to a file that is gone.
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(local)));
  EXPECT_EQ(stored(id).propertyPictureUrls->at(0), local);
}

// Deleting the building must take the floor, the room and what hangs on them, while the unrelated
// room stays. Both tenants are assigned to the deleted room, but only one has a contract
// elsewhere.
TEST_F(PropertyWrites, ACascadeIsOneUnitAndKeepsATenantWhoRentsElsewhere) {
  const std::string building = create(node("B", "building"));
  const std::string floor = create(node("Ground Floor", "floor", building));
  const std::string room = create(node("001", "room", floor));
  const std::string other = create(node("Elsewhere", "room"));
  Tenant stays = sampleTenant(owner.userId, newUuid(), "Almaz");
  stays.propertyId = room;
  Tenant goes = sampleTenant(owner.userId, newUuid(), "Kebede");
  goes.propertyId = room;
  saveRecord(*data, stays);
  saveRecord(*data, goes);
  // Saves a contract with one agreement and one payment, linked by their ids, so the cascade has
  // to follow the whole chain. The parameter named node hides the fixture's method.
  auto contract = [&](const std::string& tenant, const std::string& node) {
    Contract c;
    c.contractId = newUuid();
    c.userId = owner.userId;
    c.tenantId = tenant;
    c.propertyId = node;
    saveRecord(*data, c);
    Agreement a;
    a.agreementId = newUuid();
    a.contractId = c.contractId;
    a.userId = owner.userId;
    saveRecord(*data, a);
    Payment p;
    p.paymentId = newUuid();
    p.agreementId = a.agreementId;
    p.userId = owner.userId;
    saveRecord(*data, p);
  };
  contract(*goes.tenantId, room);
  contract(*stays.tenantId, other);  // Almaz also rents elsewhere
  saveRecord(*data, sampleLog(owner.userId, "log-1", room));
  // Taken before the deletion so that the later difference counts this cascade alone.
  const int before = queued("DELETE");

  ASSERT_TRUE(runTask(repository->deleteProperty(building)).ok());
  EXPECT_EQ(localIds(), (std::vector<std::string>{other}));
  const auto tenants = data->get<Tenant>().value();
  ASSERT_EQ(tenants.size(), 1u);
  EXPECT_EQ(tenants[0].tenantFirstName, "Almaz");
  EXPECT_FALSE(tenants[0].propertyId);  // the assignment to the deleted room is cleared
  // Of the two contract chains, the one on the deleted room is gone, and the one on the other room
  // keeps its payment.
  EXPECT_EQ(data->get<Contract>().value().size(), 1u);
  EXPECT_EQ(data->get<Payment>().value().size(), 1u);
  // One queue row per deleted record: log, payment, agreement, contract, tenant, room, floor, building.
  EXPECT_EQ(queued("DELETE") - before, 8);

  // A store that fails mid-cascade keeps everything.
  const std::string b2 = create(node("B2", "building"));
  create(node("F2", "floor", b2));
  // Breaks the cascade for the second building. It has to come after the checks above, which still
  // read payments.
  data->database().exec("DROP TABLE local.Payment");
  EXPECT_FALSE(runTask(repository->deleteProperty(b2)).ok());
  // The unrelated room, B2 and F2 are all still there, so no part of the failed deletion stayed in
  // effect.
  EXPECT_EQ(localIds().size(), 3u);
}

TEST_F(PropertyWrites, AnInvitedUserSeesGrantsAndAncestorsAndLosesThemWhenRevoked) {
  const std::string site = create(node("S", "site"));
  const std::string building = create(node("B", "building", site));
  const std::string floor = create(node("F", "floor", building));
  const std::string pendingSite = create(node("P", "site"));
  const auto manager = harness.staff("m@example.com", owner.userId);
  // The manager's device holds the landlord's rows and the grants.
  auto landlordRows = data->get<Property>().value();
  signIn(manager, UserRole::manager, owner.userId);
  for (const auto& r : landlordRows) ASSERT_TRUE(data->upsertLocalOnly(r).ok());
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(manager.userId, building)).ok());
  // A grant on the building shows the building and its ancestor site, but not the floor below it.
  EXPECT_EQ(idsOf(refresh(false)), (std::vector<std::string>{building, site}));
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(manager.userId, floor)).ok());
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(manager.userId, pendingSite)).ok());
  // Three nodes are granted directly. The site is in the set only as an ancestor of the building.
  EXPECT_EQ(runTask(repository->localAccessiblePropertyIds(manager.userId)).value(),
            (std::set<std::string>{site, building, floor, pendingSite}));

  // The backend grants nothing any more: every formerly granted node goes, with what is below it, except a node
  // a queued request names.
  saveRecord(*data, sampleLog(owner.userId, "queued", pendingSite));
  EXPECT_TRUE(refresh().empty());
  // The site stays because it was never granted itself, and the pending site because of the queued
  // log. Ids are generated, so min and max put the two in the sorted order that localIds returns.
  EXPECT_EQ(localIds(), (std::vector<std::string>{std::min(pendingSite, site), std::max(pendingSite, site)}));
  const auto left = localIds();
  EXPECT_EQ(std::count(left.begin(), left.end(), building), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), floor), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), pendingSite), 1);
  EXPECT_EQ(queued("DELETE"), 0);  // local only
  EXPECT_EQ(data->get<UserPropertyAccess>().value().size(), 1u);  // the grant of the kept node stays
}
