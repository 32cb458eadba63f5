#pragma once
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "tests/support/BackendRules.h"

namespace tenvora::test::rules {

// The rule table's fixture on a PostgreSQL database with the platform stand-in and the migrations applied. Each
// case runs in a transaction that is rolled back, as the request role with the caller's JWT claims, written as
// the REST layer and the storage service write their statements.
class PostgresBackend : public Backend {
 public:
  // Connects and loads the fixture as the table owner; ok() tells whether both worked.
  explicit PostgresBackend(const std::string& conninfo);
  ~PostgresBackend() override;
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  std::string name() const override { return "PostgreSQL"; }
  const Accounts& accounts() const override { return ids_; }
  Answer run(const Case& c) override;

  // A statement's answer: its rows' first column, or the database's refusal.
  struct Result {
    bool ok = false;
    std::string state, message, detail;
    std::vector<std::string> values;
  };
  // A statement as the table owner, outside any case.
  Result exec(const std::string& sql, const std::vector<std::string>& params = {});

 private:
  Answer statement(const Case& c);

  PGconn* conn_ = nullptr;
  Accounts ids_;
  std::string error_;
};

}  // namespace tenvora::test::rules
