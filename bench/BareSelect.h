#pragma once
// The floor the ledger figures are measured against: every column of every row of the six tables they read
// (or of the tables given), stepped on a read-only connection of its own.
#include <sqlite3.h>

#include <initializer_list>
#include <string>

namespace tenvora::bench {

inline void bareSelect(const std::string& file,
                       std::initializer_list<const char*> tables = {"Property", "Tenant", "Contract", "Agreement",
                                                                    "Payment", "PropertyLog"}) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (const char* table : tables) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr);
    volatile long sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) sink = sink + sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}

}  // namespace tenvora::bench
