#pragma once
#include <xlsxwriter.h>

#include "core/foundation/Result.h"

namespace tenvora {

// The spreadsheet writer's functions that the workbook calls, bound when the first workbook is made:
// the writer and the libraries it brings (zip, crypto) are then not loaded, nor their symbols bound,
// at every start of the application, which mostly writes no workbook.
struct XlsxLibrary {
  decltype(&::workbook_new_opt) workbookNewOpt;
  decltype(&::workbook_add_worksheet) workbookAddWorksheet;
  decltype(&::workbook_add_format) workbookAddFormat;
  decltype(&::workbook_close) workbookClose;
  decltype(&::worksheet_activate) worksheetActivate;
  decltype(&::worksheet_set_column) worksheetSetColumn;
  decltype(&::worksheet_merge_range) worksheetMergeRange;
  decltype(&::worksheet_write_number) worksheetWriteNumber;
  decltype(&::worksheet_write_string) worksheetWriteString;
  decltype(&::worksheet_write_blank) worksheetWriteBlank;
  decltype(&::format_set_bold) formatSetBold;
  decltype(&::format_set_font_name) formatSetFontName;
  decltype(&::format_set_font_size) formatSetFontSize;
  decltype(&::format_set_align) formatSetAlign;
  decltype(&::lxw_strerror) strerror;
};

// The writer, loaded once and kept for the life of the process; a failure names what is missing.
Result<const XlsxLibrary*> xlsxLibrary();

}  // namespace tenvora
