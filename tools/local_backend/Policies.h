#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/local_backend/Schema.h"

namespace tenvora::local {

// The rules the stand-in enforces, as tables its code reads; POLICIES.md is written from them.

// Who reads and writes the rows of a scope, in words.
struct ScopeRules {
  Scope scope;
  std::string read, insert, update, remove;
};
const ScopeRules& rulesOf(Scope scope);

// What a manager or assistant reads of their owner's rows in a portfolio table. "Visible nodes" are the
// granted properties and every ancestor of them, so that a member can walk down to what they were granted.
enum class MemberReach {
  grantedProperty,  // "property_id" granted
  visibleNode,      // "property_id" a visible node, or a node the member created
  contract,         // "property_id" unset or a visible node
  agreement,        // "property_id" a visible node, or of a contract the member reads
  payment,          // "property_id" a visible node, or under a contract the member reads
  tenant,           // "property_id" a visible node, or the tenant of a contract the member reads
  ownerRows,        // every row of the owner
};
struct MemberReadRule {
  std::string table;
  MemberReach reach;
  std::string text;
};
// The rule of a portfolio table; ownerRows for a table without one.
const MemberReadRule& memberReadRule(const std::string& table);

// Columns a user may not change on their own row of the table (set by the landlord or an administrator).
const std::vector<std::string>& lockedColumns(const std::string& table);

// Columns nobody changes on update: every table's key (a row's files and references hang on it), owner and
// creator of a portfolio row, user and property of a grant (a grant is replaced by a delete and an insert).
const std::vector<std::string>& fixedColumns(const std::string& table);

// Who may call a server function or a remote procedure.
enum class Callers { anyone, signedIn, landlord };
struct FunctionRule {
  std::string name;
  Callers callers = Callers::anyone;
  std::string refusal;  // the message of the refusal when the caller is not one of them
  std::string rule;     // the further conditions, in words
};
const std::vector<FunctionRule>& functionRules();
const std::vector<FunctionRule>& procedureRules();
// The rules of e-mailed codes and of the proofs of verified ones.
const std::vector<std::string>& codeRules();
// The rules of password sign-in and of password changes.
const std::vector<std::string>& signInRules();
const FunctionRule* findRule(const std::vector<FunctionRule>& rules, const std::string& name);

// Storage: the buckets, and the folders whose objects belong to a record.
const std::vector<std::string>& storageBuckets();
// Whether anyone reads the bucket's objects at the public route.
bool isPublicBucket(const std::string& bucket);
struct StorageFolder {
  std::string folder;  // first path segment: "<folder>/<record id>/..."
  std::string table;   // the record's table; the id is its key
};
const std::vector<StorageFolder>& storageFolders();
const StorageFolder* findStorageFolder(const std::string& folder);
const std::vector<std::string>& storageRules();

// The rule that a write names only rows its caller may read, over the schema's reference columns.
std::string readableReferencesRule();

// The text of POLICIES.md.
std::string policiesMarkdown();

}  // namespace tenvora::local
