#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/GuessPacer.h"

namespace tenvora::local {

// E-mailed codes and the proofs of verified ones. Codes sent are counted per address (trimmed, lower case);
// wrong codes per address and caller (the client address), so a stranger's guesses neither spend nor block the
// owner's code, and across callers the guesses at an address are slowed (kCodePace).
class AccountCodes {
 public:
  static constexpr std::chrono::seconds kCodeLifetime{600};
  static constexpr std::chrono::seconds kResendPause{60};
  static constexpr int kCodesPerHour = 5;
  static constexpr int kWrongCodesPerHour = 10;  // per address and caller
  // At most 20 + 3600 / 45 = 100 wrong codes an hour reach an address: a six-digit code stays out of reach.
  static constexpr GuessPacer::Pace kCodePace{20, std::chrono::seconds(45)};
  // How long the proof of a verified code lets the first password, or a reset, follow.
  static constexpr std::chrono::seconds kSignupProofLifetime{1800};
  static constexpr std::chrono::seconds kResetProofLifetime{600};

  AccountCodes(sqlite::Database& db, std::shared_ptr<Clock> clock);
  static void createTables(sqlite::Database& db);
  static void clearTables(sqlite::Database& db);
  // The form an address is counted and kept under.
  static std::string addressKey(const std::string& email);

  // A new code of (address, purpose) that replaces the older one; none while the last one is less than a
  // minute old or the hour's codes are used up (the older code stays live then).
  std::optional<std::string> issue(const std::string& email, const std::string& purpose,
                                   const std::string& userId = {});

  enum class Check { matched, wrong, locked };
  struct Verified {
    Check check = Check::wrong;
    std::string purpose;  // the purpose whose code matched
  };
  // A guess by the caller at the live code of one of the purposes (of that user, when given). Codes are
  // single-use; a wrong guess counts against the address and caller, whatever the purpose, and a locked caller
  // matches nothing. An address without an account counts alike, so the answers tell nothing about who has one.
  Verified verify(const std::string& email, const std::vector<std::string>& purposes, const std::string& code,
                  const std::string& caller, const std::string& userId = {});
  bool locked(const std::string& email, const std::string& caller) const;
  // Wrong codes at the address within the hour: of that caller, and of everyone.
  int callerFailures(const std::string& email, const std::string& caller) const;
  int failuresThisHour(const std::string& email) const;
  // Drops spent and expired codes and proofs, and counts older than any rule looks.
  void prune();

  // A single-use proof of a verified code, bound to address, account and purpose.
  std::string grantProof(const std::string& email, const std::string& userId, const std::string& purpose,
                         std::chrono::seconds lifetime);
  // Whether the token is a live proof of that address, account and purpose (any purpose when empty). It is
  // spent when spend is set, so only one of two requests with it succeeds.
  bool useProof(const std::string& token, const std::string& email, const std::string& userId,
                const std::string& purpose, bool spend);
  // Ends every proof and code of an account (a removed member, a changed address).
  void forgetAccount(const std::string& userId);

 private:
  std::int64_t now() const;
  int eventsSince(const std::string& address, const std::string& kind, const std::string& purpose,
                  std::int64_t since) const;

  sqlite::Database& db_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora::local
