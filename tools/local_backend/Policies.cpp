/*
 * Holds the access rules of the backend as constant tables and renders them as one Markdown text.
 * Lookups by scope, table, function name or storage folder return references or pointers into
 * function-local statics, which are built on first call and not changed afterwards, so a caller
 * may keep the result. The column lists, caller classes, member reach and buckets are values code
 * can branch on, while the rule sentences are wording that nothing here interprets.
 * policiesMarkdown walks the same tables together with the schema and the limit constants, so an
 * edit to a table or a constant also changes the generated text.
 */
#include "tools/local_backend/Policies.h"

#include <algorithm>
#include <map>

#include "tools/local_backend/AccountCodes.h"
#include "tools/local_backend/AuthService.h"
#include "tools/local_backend/HttpServer.h"
#include "tools/local_backend/LocalBackend.h"
#include "tools/local_backend/RealtimeHub.h"
#include "tools/local_backend/RequestJson.h"
#include "tools/local_backend/ServerFunctions.h"
#include "tools/local_backend/StorageService.h"
#include "tools/local_backend/StoredValues.h"

namespace tenvora::local {
namespace {
// Being a function-local static, the list is built when first asked for rather than at program
// start, and C++ guarantees one initialisation even when several threads arrive together. rulesOf
// relies on its order: the last entry is also what an unlisted scope gets.
const std::vector<ScopeRules>& allScopeRules() {
  // Each entry gives the scope, then the read, insert, update and remove texts in that order.
  // Neighbouring literals join into one string, so only the commas separate the fields; a dropped
  // comma would merge two texts and shift the rest. The portfolio read text ends in an open "only:
  // " because policiesMarkdown appends the table's own member rule to it.
  static const std::vector<ScopeRules> rules = {
      {Scope::portfolio,
       "the owner's rows (\"user_id\" is the caller's owner); a manager or assistant only: ",
       "a signed-in caller, with \"user_id\" the caller's owner and, where the table has one, \"created_by\" the "
       "caller (set when empty); a manager or assistant only for a granted \"property_id\" (for \"properties\": the row's own id or its "
       "\"parent_id\")",
       "rows the caller may read; a manager's or assistant's only when the row passes the insert rule before the "
       "change (else 403, 42501); the changed row must still pass the insert rule",
       "rows the caller may read that pass the insert rule (else 403, 42501); a row another table still references "
       "is refused (23503)"},
      {Scope::users,
       "the caller's own row, the rows of the members they invited (\"created_by\" is the caller) and the row of the "
       "landlord who invited them",
       "only the caller's own row, with its locked columns empty but \"email\", which is empty or the address of "
       "the caller's account (the account functions make these rows)",
       "only the caller's own row, without changing its locked columns",
       "nobody (\"remove-team-member\" removes a member)"},
      {Scope::access,
       "a landlord: the grants on their own properties and those of their own members; a manager or assistant: their "
       "own grants",
       "a landlord, for a property they own and a member they invited; a manager or assistant, only their own "
       "grant on a property of their owner that they created (its \"created_by\" is the caller) and whose "
       "\"parent_id\" passes the insert rule for them at that moment",
       "rows the caller may read; the changed row must still pass the insert rule",
       "rows the caller may read that pass the insert rule"},
      {Scope::publicRead, "anyone with the anonymous key, signed in or not", "nobody (administrators only)",
       "nobody (administrators only)", "nobody (administrators only)"},
  };
  return rules;
}

// Turns the caller class of a function rule into the words printed after its name. The status in
// brackets is part of the wording; the refusal message itself is kept in FunctionRule and is not
// printed.
std::string callersText(Callers c) {
  // Without a default branch, a compiler that checks enum switches can warn when a new Callers
  // value has no text here.
  switch (c) {
    case Callers::anyone: return "anyone with the anonymous key";
    case Callers::signedIn: return "a signed-in user (else 401)";
    case Callers::landlord: return "a signed-in landlord (else 403)";
  }
  // Reached only for a value outside the three enumerators; the bullet would then show nothing
  // between the function's name and the semicolon.
  return {};
}

// Adds the quotes without escaping, so the argument must be a plain name such as a table, column
// or bucket. A quote or a "|" inside it would go into the Markdown as it is.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

// Finds the entry by a linear scan and returns a reference into the static list, so nothing is
// copied and the reference outlives the call.
const ScopeRules& rulesOf(Scope scope) {
  for (const auto& r : allScopeRules())
    if (r.scope == scope) return r;
  // A scope without an entry gets the last one, at present publicRead, whose texts allow reading
  // by anyone and writing by administrators only. A new Scope value therefore needs its own entry,
  // and an entry appended after publicRead would change this fallback.
  return allScopeRules().back();
}

// Tells how far a manager or assistant sees into one portfolio table. The reach is the value for
// code and the text is the same rule in words; nothing ties the two together, so they have to be
// changed as a pair.
const MemberReadRule& memberReadRule(const std::string& table) {
  // "property_logs" and "summary_counts" need the property itself to be granted, whereas the other
  // tables also accept visible nodes, which include the ancestors of a grant. With a grant on a
  // flat inside a building, for example, the building's row in "properties" is readable, but the
  // building's rows in "property_logs" are not.
  static const std::vector<MemberReadRule> rules = {
      {"properties", MemberReach::visibleNode,
       "the visible nodes (granted in \"user_property_access\", and their ancestors), and the nodes they created "
       "(\"created_by\" is the caller) while their \"parent_id\" is a visible node"},
      {"property_logs", MemberReach::grantedProperty, "rows of a granted \"property_id\""},
      {"tenants", MemberReach::tenant, "rows of a visible node, and the tenants of the contracts on their granted nodes"},
      {"lease_contracts", MemberReach::contract, "rows without \"property_id\" or of a visible node"},
      {"lease_agreements", MemberReach::agreement,
       "rows of a visible node, and the agreements of the contracts they read"},
      {"lease_payments", MemberReach::payment,
       "rows of a visible node, and the payments under the contracts they read"},
      {"summary_counts", MemberReach::grantedProperty, "rows of a granted \"property_id\""},
  };
  // The fallback for each table missing from the list above: members read all of their owner's
  // rows there. A new portfolio table whose rows should be limited by property needs an entry in
  // the list, since leaving it out gives this widest reach.
  static const MemberReadRule owner{"", MemberReach::ownerRows, "every row of the owner"};
  for (const auto& r : rules)
    if (r.table == table) return r;
  return owner;
}

// Columns that are closed to a user on their own row. They differ from fixedColumns, which bars a
// change whoever sends it: "role" of a user is locked but not fixed, so the landlord or an
// administrator can still set it.
const std::vector<std::string>& lockedColumns(const std::string& table) {
  // policiesMarkdown prints these names in the order given here. The insert rule of the users
  // scope refers to the same list, with "email" as its one exception, so a column added here also
  // becomes one that a user must leave empty when inserting their own row.
  static const std::map<std::string, std::vector<std::string>> locked = {
      {"users", {"role", "created_by", "is_blocked", "blocked_reason", "email"}},
  };
  // A static empty list, because the function returns a reference: a temporary vector would be
  // destroyed on return and leave the caller with a dangling reference.
  static const std::vector<std::string> none;
  auto it = locked.find(table);
  return it == locked.end() ? none : it->second;
}

// Derives the set-once columns from the schema instead of listing them by hand, so a table added
// to backendTables gets its entry by itself. The result is computed on the first call and kept,
// which means the schema tables must be complete by then.
const std::vector<std::string>& fixedColumns(const std::string& table) {
  // The lambda is called on the spot, which lets the map be filled in a loop and still be const
  // afterwards.
  static const std::map<std::string, std::vector<std::string>> fixed = [] {
    std::map<std::string, std::vector<std::string>> m;
    for (const auto& t : backendTables()) {
      // Public-read tables get no entry, so a lookup returns the empty list and policiesMarkdown
      // prints no line for them. Their update rule already leaves changes to administrators only.
      if (t.scope == Scope::publicRead) continue;
      // The key comes first for each remaining scope. A table of the users scope keeps just this
      // column, because neither branch below applies to it.
      std::vector<std::string> cols = {t.key};
      // Adds a column unless it is already there, since a table's key may itself be one of the
      // columns added below. A table with the key "user_id" would otherwise list it twice, here
      // and in the Markdown.
      const auto add = [&cols](const std::string& c) {
        if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
      };
      // A grant is identified by its user and its property, so both stay as inserted. With the key
      // "id" the list becomes "id", "user_id", "property_id"; pointing a grant at another property
      // takes a delete and an insert.
      if (t.scope == Scope::access) {
        add("user_id");
        add("property_id");
      } else if (t.scope == Scope::portfolio) {
        add("user_id");
        // Not every portfolio table records a creator, so the column is added only where the
        // schema has it. Naming it regardless would print a column that does not exist in that
        // table.
        if (t.hasColumn("created_by")) add("created_by");
      }
      // The move comes after the last use of the add lambda, which holds cols by reference;
      // calling add after this line would work on a moved-from vector.
      m[t.name] = std::move(cols);
    }
    return m;
  }();
  static const std::vector<std::string> none;
  auto it = fixed.find(table);
  return it == fixed.end() ? none : it->second;
}

// The server functions with who may call them, the refusal for other callers and the further
// conditions. Functions open to anyone carry an empty refusal because no caller is turned away by
// class; the others carry the message to answer with.
const std::vector<FunctionRule>& functionRules() {
  // Names have to be unique, as findRule stops at the first match, and the order here is the order
  // in the Markdown. Each rule text starts in lower case and has no final full stop, because
  // policiesMarkdown sets it after "; " and adds the stop. Numbers such as the 6-character minimum
  // are plain text and do not follow a constant.
  static const std::vector<FunctionRule> rules = {
      {"signup-with-otp", Callers::anyone, "",
       "makes an unconfirmed landlord account and mails a code, or renews the code of an unconfirmed account that "
       "was not invited, whose password and names stay as they are (another password marks the sign-up contested); "
       "answers the caller's own fields; a confirmed, invited or otherwise taken address is refused (400)"},
      {"verify-email-otp", Callers::anyone, "",
       "confirms the account when a live sign-up code of that address matches, or takes a live reset code; answers "
       "the code's proof (\"verification_token\"); with a sign-up code of a landlord's account, the \"password\", "
       "\"firstName\", \"lastName\", \"phone\" and \"countryCode\" sent with it are the ones that hold (a "
       "\"password\" under 6 characters is refused (400) and spends no code), and a contested sign-up confirmed "
       "without a \"password\" keeps none (a reset sets it)"},
      {"resend-verification-code", Callers::anyone, "",
       "mails a new sign-up code to an unconfirmed or passwordless account, or a reset code to a confirmed one; "
       "answers alike for every address"},
      {"check-user-status", Callers::anyone, "",
       "answers the status of an address; mails a sign-up code when the account still needs its e-mail verified; "
       "names the account only to a request with a live proof of that address (\"verificationToken\"); without "
       "that proof, an invited account that has no password answers \"NEEDS_EMAIL_VERIFICATION\" and is mailed a "
       "sign-up code, whose proof then names it (\"INVITED_NEEDS_PASSWORD\" with \"user\")"},
      {"set-password", Callers::anyone, "",
       "only the first password of an invited account, by that account's invitation session or with a live proof "
       "of its sign-up code (\"verificationToken\"), which it spends"},
      {"forgot-password", Callers::anyone, "",
       "mails a reset code to a confirmed account; answers alike for every address"},
      {"reset-password", Callers::anyone, "",
       "only with a live proof of a reset code of that address (\"verificationToken\"), which it spends; ends the "
       "account's sessions"},
      {"change-email", Callers::signedIn, "Not signed in.",
       "the caller's own account, with its current password; a taken address is refused (400); mails a code to "
       "it"},
      {"verify-email-change-otp", Callers::signedIn, "Not signed in.",
       "the caller's own account, with the code mailed to the new address"},
      {"invite-user", Callers::landlord, "Only a landlord can invite team members.",
       "makes a manager or assistant whose owner (\"created_by\") is the caller; a taken address is refused (400)"},
      {"remove-team-member", Callers::landlord, "Only a landlord can remove team members.",
       "only a member the caller invited; removes the member's grants, row and account, and ends their sessions "
       "and proofs"},
  };
  return rules;
}

// Describes the limits on e-mailed codes with the numbers taken from AccountCodes, ServerFunctions
// and LocalBackend, so the text follows when a constant changes. Unlike the function rules, each
// entry is a complete sentence with its own full stop and is printed unchanged.
const std::vector<std::string>& codeRules() {
  using C = AccountCodes;
  // Durations are divided as whole numbers, so a remainder is lost: a lifetime of 600 s prints as
  // 10 minutes, and 90 s would print as 1. The hourly ceiling adds the free guesses to the paced
  // ones; with 20 free and 30 s spacing it would be 20 + 3600 / 30 = 140. The spacing is a divisor
  // and must not be zero.
  static const std::vector<std::string> rules = {
      "Codes are six digits, single-use, and live " + std::to_string(C::kCodeLifetime.count() / 60) +
          " minutes; wrong guesses never end a code.",
      "Per address (without blanks around it, in any letter case) and purpose: a new code at most once every " +
          std::to_string(C::kResendPause.count()) + " seconds and " + std::to_string(C::kCodesPerHour) +
          " an hour; a request sooner answers alike and mails nothing, and the live code stays.",
      "Per address and caller (the client address; a trusted proxy's forwarded one), for every purpose and whether "
      "or not an account has it: " + std::to_string(C::kWrongCodesPerHour) +
          " wrong codes within an hour lock that caller's codes of the address; until the oldest of them is an hour "
          "old each of its guesses, a right one too, answers 429 \"Too many wrong codes for this email. Try again "
          "in an hour.\". Other callers are not locked.",
      "Per address across callers (\"verify-email-otp\"): once " + std::to_string(C::kCodePace.freePerHour) +
          " wrong codes came within the hour, guesses are checked one at a time, " +
          std::to_string(C::kCodePace.spacing.count()) +
          " s apart, and wait for their turn (answered later, not refused; one waiting guess per caller, a second "
          "answers as a locked one), callers without wrong codes of their own first; a caller the account signed "
          "in from is never slowed. At most " +
          std::to_string(C::kCodePace.freePerHour + 3600 / C::kCodePace.spacing.count()) +
          " wrong codes an hour reach an address.",
      "The proof of a verified code is single-use and bound to its address, account and purpose; it lives " +
          std::to_string(C::kSignupProofLifetime.count() / 60) + " minutes after a sign-up code and " +
          std::to_string(C::kResetProofLifetime.count() / 60) + " after a reset code.",
      "A user's e-mail change codes are their own: another user's request for the same address ends none of them.",
      "A sign-up whose code is not verified within " +
          std::to_string(ServerFunctions::kPendingSignUpLifetime.count() / 3600) +
          " hours ends (account and \"users\" row): the address may be signed up or invited again.",
      "Spent and expired codes and proofs, counts older than an hour, ended locks and sessions, and ended sign-ups "
      "are removed at least once every " + std::to_string(LocalBackend::kPruneInterval.count()) +
          " s of requests: guesses at made-up addresses leave nothing that lasts.",
  };
  return rules;
}

// The counterpart of codeRules for password sign-in, with the numbers taken from AuthService. The
// pacing works alike in both, but the constants are separate, so changing one leaves the other as
// it was.
const std::vector<std::string>& signInRules() {
  using A = AuthService;
  // The divisors turn seconds into the unit named in the sentence: 60 for minutes, 3600 for hours,
  // 86400 for days. A known-caller lifetime of 2592000 s would read "30 days". A constant that is
  // no whole multiple of its unit is rounded down, so the text would then state less than the code
  // allows.
  static const std::vector<std::string> rules = {
      "Per address (without blanks around it, in any letter case) and caller (the client address; a trusted "
      "proxy's forwarded one), whether or not an account has it: " + std::to_string(A::kFailedSignInsPerWindow) +
          " failed password sign-ins within " + std::to_string(A::kFailedSignInWindow.count() / 60) +
          " minutes lock that caller's password sign-in of the address for " +
          std::to_string(A::kSignInLock.count() / 60) +
          " minutes; until then each of its sign-ins, with the right password too, answers the usual 400 "
          "\"Invalid login credentials\". Other callers are not locked. A successful sign-in starts the caller's "
          "count afresh.",
      "Per address across callers: once " + std::to_string(A::kSignInPace.freePerHour) +
          " sign-ins failed within the hour, password checks go one at a time, " +
          std::to_string(A::kSignInPace.spacing.count()) +
          " s apart, and wait for their turn (answered later, not refused; one waiting sign-in per caller, a second "
          "answers as a locked one), callers without failures of their own first; a caller the account signed in "
          "from within " + std::to_string(A::kKnownCallerLifetime.count() / 86400) +
          " days is never slowed. At most " +
          std::to_string(A::kSignInPace.freePerHour + 3600 / A::kSignInPace.spacing.count()) +
          " failures an hour reach an address.",
      "A completed reset (\"reset-password\") ends the address's sign-in locks and counts, for every caller: the "
      "new password signs in at once.",
      "A wrong password takes as long for an address without an account, or an account without a password, as "
      "for one with it.",
      "A password or address change (\"PUT\" \"/auth/v1/user\" with \"password\" or \"email\") needs a session "
      "whose last proof of the person is at most " + std::to_string(A::kRecentProof.count() / 60) +
          " minutes old (its password sign-in, the current password sent to \"change-email\", a verified e-mail "
          "change code), else 401 \"reauthentication_needed\"; a refreshed session keeps its proof's time, an "
          "invitation link's session has none.",
      "A password change ends every other session of the account, as a reset does; the session that changed it "
      "stays.",
      "An invitation link's session ends " + std::to_string(A::kInvitationLifetime.count() / 3600) +
          " hours after the invitation, and when the first password is set (\"set-password\", on either road), "
          "which ends every session of the account: the invitee then signs in, or takes the code road.",
  };
  return rules;
}

// Remote procedures share the FunctionRule type with the server functions but stay in a list of
// their own, because they are reached by a different route and printed in a different section. A
// name is therefore only found when findRule is given the matching list.
const std::vector<FunctionRule>& procedureRules() {
  static const std::vector<FunctionRule> rules = {
      {"get_refresh_config", Callers::anyone, "", "answers the server time and the offline grace period"},
  };
  return rules;
}

// Compares names exactly, including letter case, and returns null for an unknown name, which the
// caller has to check. The pointer leads into the vector passed in, so that vector must outlive
// it; the static lists above do, a temporary would not.
const FunctionRule* findRule(const std::vector<FunctionRule>& rules, const std::string& name) {
  for (const auto& r : rules)
    if (r.name == name) return &r;
  return nullptr;
}

// The known buckets, in the order the Markdown names them. Listing a bucket does not make it
// public; that is decided in isPublicBucket.
const std::vector<std::string>& storageBuckets() {
  static const std::vector<std::string> buckets = {"property-files", "tenant-files", "contract-files"};
  return buckets;
}

// A bucket is private unless it is named here, and so is an unknown name. Renaming the public
// bucket means changing it both here and in storageBuckets, or its objects would no longer count
// as public.
bool isPublicBucket(const std::string& bucket) {
  // Tenants' identity documents and signed contracts are read only by who may read their record.
  return bucket == "property-files";
}

// Maps the first segment of an object's path to the table holding its record. The names need not
// agree: a path "contracts/42/scan.pdf" belongs to the "lease_contracts" row whose key is 42.
const std::vector<StorageFolder>& storageFolders() {
  static const std::vector<StorageFolder> folders = {
      {"properties", "properties"}, {"tenants", "tenants"}, {"contracts", "lease_contracts"}};
  return folders;
}

// Returns null when the segment is no record folder. By the storage rules nobody writes an object
// there, so a caller must treat null as a refusal and not as a record yet to be made.
const StorageFolder* findStorageFolder(const std::string& folder) {
  for (const auto& f : storageFolders())
    if (f.folder == folder) return &f;
  return nullptr;
}

// The storage rules in words, each entry a finished sentence. Only the removal limit comes from a
// constant; the 1024-byte path limit and the status codes are plain text, to be edited by hand
// when the behaviour changes.
const std::vector<std::string>& storageRules() {
  static const std::vector<std::string> rules = {
      "Public read: anyone, without a key, reads an object of a public bucket at "
      "\"/storage/v1/object/public/<bucket>/<path>\"; that route answers \"Object not found\" for every object of "
      "the other buckets, which a session reads (below). Stored URLs keep the public form whatever the bucket: "
      "clients read an object of a bucket that is not public at the session route of the same bucket and path.",
      "Upload (\"POST\", with or without \"x-upsert\"), overwrite (\"PUT\") and removal of an object under a "
      "record's folder, with a raw body or multipart form data alike: only a caller whose owner owns every object "
      "already in that folder of the bucket, and who may change the record (the update rule of its table) once it "
      "exists; before the record exists, an empty folder is any signed-in caller's, whose owner then owns it, and "
      "an object there is replaced and removed only by its uploader (who wrote it last) and the landlord it "
      "belongs to. A record of another owner with the same id takes over none of the objects.",
      "An object's owner is the owner it was uploaded for (the uploader's owner at upload time), kept with the "
      "object: a removed member's uploads stay their landlord's to read, replace and remove.",
      "An upload whose content type or cache control holds a control character answers 400 and stores nothing; a "
      "stored type is sent back as one header value.",
      "Upload bodies: a raw body is the object, with its \"Content-Type\" and \"Cache-Control\"; of multipart form "
      "data the file part is the object, with that part's content type and \"max-age=<seconds>\" from the "
      "\"cacheControl\" field; a form without a file part answers 400 and stores nothing.",
      "Objects outside the record folders: nobody writes them (403).",
      "Anonymous callers: no upload, overwrite or removal (403).",
      "A removal names at most " + std::to_string(kMaxRemovalPaths) +
          " paths; a longer list answers 400 \"InvalidRequest\" and removes nothing.",
      "A removal naming one refused path removes nothing (403).",
      "Read with a session at \"/storage/v1/object/<bucket>/<path>\": an object of the caller's owner, while the "
      "caller may read its record once that exists, and before that by its uploader and the landlord alone; "
      "anything else answers \"Object not found\".",
      "Paths: not empty, at most 1024 bytes, no leading or trailing \"/\", no empty, \".\" or \"..\" segment, no "
      "backslash or control character; anything else answers 400 \"InvalidKey\".",
  };
  return rules;
}

// Builds the sentence from the schema's reference columns, so a new reference appears in it
// without an edit here. It is rebuilt on each call and returned without a bullet or line break,
// which policiesMarkdown adds.
std::string readableReferencesRule() {
  std::string columns;
  // The separator is chosen before the append, so the first column gets none and each later one
  // gets ", " in front. Two references a.x and b.y give "a"."x", "b"."y". The same pattern builds
  // the other lists below.
  for (const auto& r : referenceColumns())
    columns += (columns.empty() ? "" : ", ") + quoted(r.table) + "." + quoted(r.column);
  return "A write names in a reference column (" + columns +
         ") only a row the caller may read (the read rule of its table), or one the same request made before it; "
         "else 403 (42501) and nothing changes.";
}

// Writes the whole document from top to bottom, mixing fixed sentences with the tables above. The
// text depends only on constants, default limits and the schema, so repeated calls give the same
// result, and that is what makes comparing it with a stored copy meaningful. Any change of
// wording, order or number here also changes that copy.
std::string policiesMarkdown() {
  std::string md;
  md += "# Rules of the backend stand-in\n\n";
  md += "The rules `tools/local_backend` enforces, one line each: the contract that the hosted backend's "
        "configuration (row policies, function checks, storage policies) must meet. This file is written from "
        "the stand-in's rule tables (`tools/local_backend/Policies.cpp`, `tools/local_backend/Schema.cpp`); a test "
        "fails when the two differ. The hosted backend's migrations that meet them are in `backend/postgres/`.\n\n";
  md += "## Everyone\n\n";
  md += "- Every request but a public storage read carries the anonymous key in \"apikey\" (else 401).\n";
  md += "- The caller is the user of a valid, unexpired access token of a live session; no token, or the anonymous "
        "key as bearer, is an anonymous caller; a forged, expired or ended token is refused (401).\n";
  md += "- The caller's owner is the caller for a landlord (a \"users\" row without \"role\" or with \"landlord\") "
        "and the inviting landlord (\"created_by\") for a manager or assistant.\n";
  md += "- An anonymous caller reads only tables readable by anyone and writes nothing (401, 42501).\n";
  md += "- A refused write answers 403 (42501, \"new row violates row-level security policy\") and changes "
        "nothing; a read or change of rows the caller may not read sees none of them.\n";
  md += "- A column with a foreign key names a row of the caller's owner or is empty: another owner's row is "
        "answered as a missing one (409, 23503, \"is not present\"), so the answer tells nothing about what exists.\n";
  md += "- " + readableReferencesRule() + "\n";
  md += "- A caller whose \"users\" row has \"is_blocked\" true writes nothing (403, 42501; a delete or removal "
        "removes nothing) and every server function refuses them (403); they still read, and sign out.\n";
  md += "- Sign-out (\"/auth/v1/logout\") ends the session: its refresh token and its access token are refused from "
        "then on.\n";
  md += "- A body of the wrong shape answers 400 in the service's error form: a server function's body that is no "
        "JSON object or holds a value that is no text, and an auth body (\"/auth/v1/token\", \"/auth/v1/user\") "
        "whose \"email\", \"password\", \"phone\" or \"refresh_token\" is no text.\n";
  md += "- A body or realtime frame of JSON nesting deeper than " + std::to_string(kMaxJsonDepth) +
        " levels is refused before it is read, on every route (400 in the route's error shape; a frame: a "
        "\"phx_reply\" error), and the server goes on serving.\n";
  md += "- A negative \"limit\" or \"offset\" answers 400 (PGRST103); a \"Content-Length\" that is not a count "
        "answers 400.\n";
  md += "- A read asking \"Prefer: count=exact\" is answered with \"Content-Range: <first>-<last>/<total>\" "
        "(\"*/<total>\" for no rows), the total counting every row the caller may read that the filters select, "
        "whatever the limit and offset; the app's reads page by key and take a read for complete only when a page "
        "holds all the rows that count says are still to come.\n";
  // The pattern is wrapped in std::string because two character pointers cannot be joined with
  // "+". As the last bullet of its section, this one ends in two line breaks to leave a blank line
  // before the next heading; a bullet added after it has to take over the second one.
  md += "- A written date-time (insert, upsert, update) is ISO-8601 text of the form `" +
        std::string(kStoredDateTimePattern) +
        "` naming a real day of year 1 or later: no special word (\"infinity\", \"epoch\", \"now\", \"today\") and no "
        "other spelling; a written number is finite (no \"NaN\" or \"Infinity\"). Anything else answers 400 (a 22xxx "
        "code, or 23514 where the database checks it) and changes nothing.\n\n";
  // A default-constructed object, so the text states the default limits. A server started with
  // other values would not be reflected here; the same holds for the realtime limits below.
  const ServerLimits limits;
  md += "## Serving everyone\n\n";
  const RealtimeLimits realtime;
  // These durations are counted in milliseconds, hence the division by 1000, unlike the seconds
  // used for codes and sign-in. A stall of 10000 prints as 10 s, while 1500 would print as 1 s.
  md += "- A request's head arrives within " + std::to_string(limits.stall.count() / 1000) +
        " s of its first byte and its body moves at least every " + std::to_string(limits.stall.count() / 1000) +
        " s, and the whole request, head and body, within " + std::to_string(limits.requestDeadline.count() / 1000) +
        " s of its first byte however it trickles, else 408 and the connection closes; a connection idle " +
        std::to_string(limits.stall.count() / 1000) + " s closes.\n";
  md += "- At most " + std::to_string(limits.maxConnections) + " connections and " +
        std::to_string(realtime.maxSockets) + " realtime sockets are open at once, and of them " +
        std::to_string(limits.maxConnectionsPerCaller) + " connections and " +
        std::to_string(realtime.maxSocketsPerCaller) +
        " sockets from one caller; one more connection is answered 503 (\"Retry-After\") and closed, one more "
        "socket is refused at its handshake. A trusted proxy's connections count against the total only.\n";
  md += "- A realtime socket that has joined no channel " + std::to_string(realtime.joinDeadline.count() / 1000) +
        " s after it opened is closed.\n";
  md += "- The caller of a request is its peer address; only from a proxy the stand-in is told to trust (none by "
        "default) is it the nearest untrusted address of \"X-Forwarded-For\".\n";
  // Byte limits are shown in whole MB or KB, rounded down: 52428800 bytes print as 50 MB. A limit
  // below one unit would print as 0.
  md += "- A body longer than " + std::to_string(kMaxRequestBytes / (1024 * 1024)) +
        " MB is refused from its \"Content-Length\" before it is read (413), a head longer than " +
        std::to_string(kMaxHeadBytes / 1024) + " KB answers 431, and while the bodies announced on all connections "
        "and not yet received pass " + std::to_string(limits.maxPendingBodyBytes / (1024 * 1024)) +
        " MB one more answers 503.\n\n";
  md += "## Tables\n\n";
  // The header and the separator row have six columns, matching the six cells built in the loop. A
  // column added to one has to be added to all three, or the Markdown table breaks.
  md += "| table | key | read | insert | update | delete |\n|---|---|---|---|---|---|\n";
  for (const auto& t : backendTables()) {
    const auto& r = rulesOf(t.scope);
    // Only portfolio tables have a member rule, and their shared read text stops at "only: ". For
    // "lease_contracts" the cell ends in "a manager or assistant only: rows without "property_id"
    // or of a visible node". The other scopes have complete read texts and would be garbled by an
    // addition.
    const std::string read = t.scope == Scope::portfolio ? r.read + memberReadRule(t.name).text : r.read;
    md += "| " + quoted(t.name) + " | " + quoted(t.key) + " | " + read + " | " + r.insert + " | " + r.update +
          " | " + r.remove + " |\n";
  }
  md += "\n## Columns a user may not change on their own row\n\n";
  // Walks the schema rather than the map of locked columns, so the lines follow the schema's table
  // order, and a table name that is in the map but not in the schema is not printed.
  for (const auto& t : backendTables()) {
    const auto& locked = lockedColumns(t.name);
    if (locked.empty()) continue;
    std::string cols;
    for (const auto& c : locked) cols += (cols.empty() ? "" : ", ") + quoted(c);
    md += "- " + quoted(t.name) + ": " + cols + " (403, 42501).\n";
  }
  md += "\n## Columns set once\n\n";
  for (const auto& t : backendTables()) {
    const auto& fixed = fixedColumns(t.name);
    // Skips tables without set-once columns, which are the public-read ones, so that no line with
    // an empty list appears.
    if (fixed.empty()) continue;
    std::string cols;
    for (const auto& c : fixed) cols += (cols.empty() ? "" : ", ") + quoted(c);
    md += "- " + quoted(t.name) + ": " + cols + ", never changed by an update, whoever sends it (403, 42501).\n";
  }
  // Stands outside the loop because it qualifies every "created_by" listed above: an empty value
  // counts as not given and is not taken as an attempt to change the creator.
  md += "- An empty \"created_by\" in a change or an upsert of a stored row names no creator: the stored one stays.\n";
  md += "\n## The property tree\n\n";
  md += "- \"parent_id\" of a \"properties\" row names a node of the same owner that is neither the row itself nor one "
        "of its descendants (else 400, 23514), checked whenever it is set or changed; a manager's or assistant's "
        "only a node that passes the insert rule for them, never none (the root is the landlord's; else 403, "
        "42501).\n";
  md += "\n## Server functions (\"/functions/v1/<name>\", POST)\n\n";
  // Joins name, callers and rule into one bullet and adds the final full stop. The refusal message
  // is left out, so rewording it does not alter the document.
  for (const auto& f : functionRules())
    md += "- " + quoted(f.name) + ": " + callersText(f.callers) + "; " + f.rule + ".\n";
  md += "\n## E-mailed codes\n\n";
  for (const auto& r : codeRules()) md += "- " + r + "\n";
  md += "\n## Password sign-in (\"/auth/v1/token?grant_type=password\")\n\n";
  for (const auto& r : signInRules()) md += "- " + r + "\n";
  md += "\n## Remote procedures (\"/rest/v1/rpc/<name>\")\n\n";
  for (const auto& f : procedureRules())
    md += "- " + quoted(f.name) + ": " + callersText(f.callers) + "; " + f.rule + ".\n";
  md += "\n## Storage\n\n";
  std::string buckets;
  for (const auto& b : storageBuckets()) buckets += (buckets.empty() ? "" : ", ") + quoted(b);
  std::string open;
  // Asks isPublicBucket about each known bucket instead of naming the public ones again. With the
  // present three buckets only "property-files" remains, and the line ends in "public:
  // "property-files"".
  for (const auto& b : storageBuckets())
    if (isPublicBucket(b)) open += (open.empty() ? "" : ", ") + quoted(b);
  md += "- Buckets: " + buckets + "; public: " + open + ".\n";
  for (const auto& f : storageFolders()) {
    // The folder list holds table names as plain text, so the lookup in the schema can fail. The
    // null check below then prints an empty key name instead of dereferencing a null pointer, and
    // the rest of the document is still written.
    const TableDef* t = findTable(f.table);
    md += "- Record folder \"" + f.folder + "/<id>/\" (in every bucket): the " + quoted(f.table) + " row whose " +
          quoted(t ? t->key : std::string()) + " is <id>.\n";
  }
  for (const auto& r : storageRules()) md += "- " + r + "\n";
  md += "\n## Realtime\n\n";
  md += "- A join with a forged, expired or ended access token is refused; without one, or with the anonymous key, "
        "the channel's caller is anonymous. A join names existing tables of the schema \"public\" (filters "
        "\"column=eq.value\" on their columns).\n";
  md += "- A row change reaches a channel only when its caller may read the row (the read rule of its table); a "
        "token sent later on the channel replaces that caller when it is valid.\n";
  md += "- A deleted row is judged as it was before the delete; the change carries its key alone (\"old_record\").\n";
  // Takes the number from a temporary with default values, as the limits further up do, so it too
  // is the default and not the setting of a running server.
  md += "- At most " + std::to_string(RealtimeLimits{}.maxChannelsPerSocket) +
        " channels are joined on one socket: one more join answers a \"phx_reply\" error \"Too many channels\"; a "
        "join of a topic already joined replaces it.\n";
  md += "- When the caller's token expires and no valid token replaced it, the channel ends: a \"system\" message with "
        "status \"error\" and \"Token has expired <n> seconds ago\", then \"phx_close\".\n";
  md += "- When the caller's session ends (sign-out, a password reset or change, a removed member), its channels end at once "
        "the same way, with \"Token has been revoked\".\n";
  return md;
}

}  // namespace tenvora::local
