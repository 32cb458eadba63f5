/*
 * Decides which stored rows a reader gets to see. Building a rule loads a member's grants, the
 * property tree and the owner's contracts and agreements into sets of ids, and the row checks then
 * test against those sets without further queries. A rule is thus a snapshot, and changed grants
 * need a new one. Sets are filled in dependency order, because contracts are judged by visible
 * properties and agreements by readable contracts.
 */
#include "core/data/access/WhoseRows.h"

#include <unordered_map>

#include "core/data/models/UserPropertyAccess.h"

namespace tenvora {
namespace {

// One flag for the whole process, without a lock; a test that sets it must reset it or later rules
// are affected.
bool& ruleOff() {
  static bool off = false;
  return off;
}

bool named(const std::optional<std::string>& id) { return id && !id->empty(); }

}  // namespace

void WhoseRows::switchOffForTest(bool off) { ruleOff() = off; }

bool WhoseRows::switchedOff() { return ruleOff(); }

WhoseRows WhoseRows::everyRowForTest(std::shared_ptr<DataRepository> data) {
  WhoseRows rule;
  rule.data_ = std::move(data);
  rule.everyRow_ = true;
  return rule;
}

Result<std::unordered_set<std::string>> WhoseRows::visibleNodesOf(DataRepository& data, const std::string& userId) {
  auto grants = data.get<UserPropertyAccess>({Condition::eq("userId", userId)});
  // A failed read is passed on as a failure, so it can't be mistaken for a member without grants.
  if (!grants) return grants.failure();
  std::unordered_set<std::string> visible;
  if (grants.value().empty()) return visible;
  // The tree is loaded without a filter, as parents are followed by id. Ownership is checked
  // later, on each row.
  RecordQuery tree;
  tree.fields = {"propertyId", "parentId", "propertyName"};
  auto nodes = data.get<Property>(tree);
  if (!nodes) return nodes.failure();
  std::unordered_map<std::string, std::optional<std::string>> parentOf;
  for (const auto& n : nodes.value())
    if (n.propertyId) parentOf.emplace(*n.propertyId, n.parentId);
  // Up from each grant; an id already taken ends the walk, so a parent loop ends it too.
  for (const auto& g : grants.value()) {
    std::optional<std::string> at = g.propertyId;
    // With a flat inside a building, a grant on the flat makes both visible, but a grant on the
    // building does not reach down to the flat. Stopping at an id already taken loses nothing,
    // since the walk that added it went on to its parents.
    while (named(at) && visible.insert(*at).second) {
      const auto it = parentOf.find(*at);
      at = it == parentOf.end() ? std::nullopt : it->second;
    }
  }
  return visible;
}

Result<WhoseRows> WhoseRows::of(std::shared_ptr<DataRepository> data, std::optional<RowReader> reader) {
  WhoseRows rule;
  rule.data_ = std::move(data);
  // An empty owner id counts as no reader; otherwise it would equal the empty userId of a row.
  if (reader && reader->ownerId.empty()) reader.reset();
  rule.reader_ = std::move(reader);
  // A reader who is not a member needs no sets, because the row checks stop at ownership for them.
  if (!rule.reader_ || !rule.data_ || !rule.reader_->member || switchedOff()) return rule;
  DataRepository& store = *rule.data_;
  const RowReader& r = *rule.reader_;
  auto grants = store.get<UserPropertyAccess>({Condition::eq("userId", r.userId)});
  if (!grants) return grants.failure();
  // Holds the granted ids alone, without the parents that visible_ adds. Logs and the tenants
  // found through contracts use this narrower set.
  for (const auto& g : grants.value())
    if (!g.propertyId.empty()) rule.granted_.insert(g.propertyId);
  auto visible = visibleNodesOf(store, r.userId);
  if (!visible) return visible.failure();
  rule.visible_ = std::move(visible).value();

  RecordQuery contracts;
  contracts.where = {Condition::eq("userId", r.ownerId)};
  contracts.fields = {"contractId", "propertyId", "tenantId", "userId"};
  auto ownContracts = store.get<Contract>(contracts);
  if (!ownContracts) return ownContracts.failure();
  for (const auto& c : ownContracts.value()) {
    if (!c.contractId) continue;
    // A contract without a property counts as readable. The same rule stands in the contract check
    // below, and the two must change together or agreements and payments would follow a different
    // rule from their contracts.
    if (!c.propertyId || rule.visible_.count(*c.propertyId)) rule.readContracts_.insert(*c.contractId);
    // A contract on a building above the granted flat is readable, but it does not add its tenant
    // here.
    if (c.propertyId && c.tenantId && rule.granted_.count(*c.propertyId)) rule.tenantsOnGrants_.insert(*c.tenantId);
  }
  RecordQuery agreements;
  agreements.where = {Condition::eq("userId", r.ownerId)};
  agreements.fields = {"agreementId", "contractId", "userId"};
  auto ownAgreements = store.get<Agreement>(agreements);
  if (!ownAgreements) return ownAgreements.failure();
  // Needs readContracts_ complete, so this pass has to come after the contracts.
  for (const auto& a : ownAgreements.value())
    if (a.agreementId && a.contractId && rule.readContracts_.count(*a.contractId))
      rule.readAgreements_.insert(*a.agreementId);
  return rule;
}

bool WhoseRows::ownedBy(const std::optional<std::string>& userId) const {
  // Gives false when there is no reader. The row checks call this before they use reader_, which
  // keeps that access valid.
  return reader_ && userId && *userId == reader_->ownerId;
}

bool WhoseRows::onVisible(const std::optional<std::string>& propertyId) const {
  return propertyId && visible_.count(*propertyId);
}

bool WhoseRows::reads(const Property& row) const {
  if (everyRow()) return true;
  if (!ownedBy(row.userId)) return false;
  // The last case lets a member see a property they created below a visible one before it has a
  // grant of its own.
  return !reader_->member || onVisible(row.propertyId) ||
         (row.createdBy && *row.createdBy == reader_->userId && onVisible(row.parentId));
}

bool WhoseRows::reads(const PropertyLog& row) const {
  if (everyRow()) return true;
  if (!ownedBy(row.userId)) return false;
  // Uses the grants themselves: a member with a grant on a flat sees its building in the tree, but
  // not the building's log.
  return !reader_->member || (row.propertyId && granted_.count(*row.propertyId));
}

bool WhoseRows::reads(const Contract& row) const {
  if (everyRow()) return true;
  if (!ownedBy(row.userId)) return false;
  return !reader_->member || !row.propertyId || onVisible(row.propertyId);
}

bool WhoseRows::reads(const Agreement& row) const {
  if (everyRow()) return true;
  if (!ownedBy(row.userId)) return false;
  // The contract serves as a second way in, for instance when the agreement has no property id.
  return !reader_->member || onVisible(row.propertyId) || (row.contractId && readContracts_.count(*row.contractId));
}

bool WhoseRows::reads(const Payment& row) const {
  if (everyRow()) return true;
  if (!ownedBy(row.userId)) return false;
  // Access can pass from a readable contract to its agreement and on to that agreement's payments,
  // even when the payment names no property.
  return !reader_->member || onVisible(row.propertyId) ||
         (row.agreementId && readAgreements_.count(*row.agreementId));
}

bool WhoseRows::reads(const Tenant& row) const {
  if (everyRow()) return true;
  if (!ownedBy(row.userId)) return false;
  // A tenant is reached through their own property if it is visible, or through a contract on a
  // granted one.
  return !reader_->member || onVisible(row.propertyId) || (row.tenantId && tenantsOnGrants_.count(*row.tenantId));
}

// The pointer just selects the overload by row type and is not read, so null will do. Each list
// has to name the fields its row check tests.
std::vector<std::string> WhoseRows::ruleFields(const Property*) {
  return {"userId", "propertyId", "parentId", "createdBy"};
}
std::vector<std::string> WhoseRows::ruleFields(const PropertyLog*) { return {"userId", "propertyId"}; }
// Without propertyId loaded, a contract would look like one that has no property, which a member
// may read.
std::vector<std::string> WhoseRows::ruleFields(const Contract*) { return {"userId", "propertyId"}; }
std::vector<std::string> WhoseRows::ruleFields(const Agreement*) { return {"userId", "propertyId", "contractId"}; }
std::vector<std::string> WhoseRows::ruleFields(const Payment*) { return {"userId", "propertyId", "agreementId"}; }
std::vector<std::string> WhoseRows::ruleFields(const Tenant*) { return {"userId", "propertyId", "tenantId"}; }

}  // namespace tenvora
