/*
 * Builds the quoted and derived names that the migration SQL uses, and works out the undo commands
 * of a migration from its up commands.
 */
#include "core/data/schema/Migration.h"

namespace tenvora {

std::string quotedName(const std::string& name) { return "`" + name + "`"; }

// The name depends on the column order: table "T" with columns "a" and "b" gives "index_T_on_a_b".
// Uniqueness is not part of it.
std::string indexName(const std::string& table, const std::vector<std::string>& columns) {
  std::string name = "index_" + table + "_on";
  for (const auto& c : columns) name += "_" + c;
  return name;
}

std::vector<MigrationCommand> downCommandsOf(const std::vector<MigrationCommand>& up) {
  std::vector<MigrationCommand> down;
  // Walks backwards so that dependents go first: creating T and then adding c becomes dropping c
  // and then dropping T. A dropped table comes back with its key column only, and DropColumn and
  // DropIndex add nothing.
  for (auto it = up.rbegin(); it != up.rend(); ++it) {
    if (auto c = std::get_if<CreateTable>(&*it)) down.push_back(DropTable{c->table});
    else if (auto d = std::get_if<DropTable>(&*it)) down.push_back(CreateTable{d->table});
    else if (auto a = std::get_if<AddColumn>(&*it)) down.push_back(DropColumn{a->column, a->table});
    else if (auto i = std::get_if<CreateIndex>(&*it)) down.push_back(DropIndex{indexName(i->table, i->columns)});
  }
  return down;
}

}  // namespace tenvora
