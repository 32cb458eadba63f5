/*
 * Gives each local column type the word that declares it in SQL, usable in constant expressions.
 */
#pragma once
#include <string_view>

namespace tenvora {

// Local column types and their SQL words.
enum class ColumnType { varchar, integer, real, text, dateTime, boolean };

constexpr std::string_view sqlTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::varchar: return "VARCHAR";
    case ColumnType::integer: return "INTEGER";
    case ColumnType::real: return "DOUBLE";
    case ColumnType::text: return "TEXT";
    case ColumnType::dateTime: return "DATETIME";
    case ColumnType::boolean: return "BOOLEAN";
  }
  // Reached only by a value outside the enumerators, which then counts as text.
  return "TEXT";
}

}  // namespace tenvora
