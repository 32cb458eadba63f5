/*
 * Prints QString values for GoogleTest, which finds PrintTo by argument-dependent lookup, so both
 * overloads stand in QString's global namespace.
 */
#pragma once
#include <QString>
#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const std::optional<QString>& text, std::ostream* os) {
  if (text) PrintTo(*text, os);
  else *os << "none";
}
