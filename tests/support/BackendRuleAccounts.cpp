// Accounts that are not set up yet: nobody but the account itself writes its first "users" row, and nobody
// claims another's address in one, so a pending sign-up's names and address stay whoever verifies it.
#include "tests/support/BackendRules.h"

namespace tenvora::test::rules {

void pendingAccountCases(std::vector<Case>& v) {
  const Json eve = {{"user_id", "@newcomer"}, {"first_name", "Eve"}, {"last_name", "X"}, {"phone", ""}};
  const auto stranger = [&](std::string name, Actor actor, Op op, Json row) {
    Case c{std::move(name), actor, op, "users", "@newcomer", std::move(row), {}, outcome(Outcome::refused), {}};
    return withAfter(std::move(c), "users/@newcomer/first_name", "(gone)");
  };
  v.push_back(stranger("second landlord: the first users row of an account that has none", Actor::second, Op::upsert,
                       eve));
  v.push_back(stranger("second landlord: the same, as a plain insert", Actor::second, Op::insert, eve));
  v.push_back(stranger("anonymous: the first users row of an account that has none", Actor::anonymous, Op::insert, eve));
  // The account's own first row holding another's address would make that address read as taken.
  Json claimed = {{"user_id", "@newcomer"}, {"first_name", "New"}, {"email", "second@example.com"}};
  v.push_back(stranger("newcomer: the own first users row with another account's address", Actor::newcomer,
                       Op::upsert, claimed));
}

}  // namespace tenvora::test::rules
