/*
 * Cell styles shared by workbook code, each returned as a fresh value that a caller can adjust
 * without affecting others.
 */
#pragma once
#include "core/xlsx/XlsxWorkbook.h"

namespace tenvora::workbook {

inline XlsxStyle heading() {
  return {.bold = true, .fontName = "Calibri", .horizontal = XlsxStyle::Horizontal::center, .centerVertically = true};
}
// Names no font or size, leaving both to XlsxStyle's defaults.
inline XlsxStyle bold() { return {.bold = true}; }
inline XlsxStyle blockTitle() {
  return {.bold = true, .fontName = "Calibri", .fontSize = 14, .horizontal = XlsxStyle::Horizontal::center};
}
inline XlsxStyle contractTitle() {
  return {.bold = true, .fontName = "Calibri", .fontSize = 14, .horizontal = XlsxStyle::Horizontal::left};
}

}  // namespace tenvora::workbook
