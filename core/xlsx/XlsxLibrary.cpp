/*
 * Opens a shared library at run time and fills one table of function pointers from it. load notes
 * the first failure in a string, and xlsxLibrary runs it on the first call and keeps the outcome.
 * A table with a missing function is refused whole, so callers that get the pointer can use its
 * members without null checks.
 */
#include "core/xlsx/XlsxLibrary.h"

#include <dlfcn.h>

#include <string>

namespace tenvora {
namespace {

struct Loaded {
  XlsxLibrary library{};
  std::string error;
};

template <typename F>
bool bind(void* handle, F& slot, const char* name, std::string& error) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  // The first missing name is kept; later ones do not overwrite it.
  if (!slot && error.empty()) error = std::string("The spreadsheet writer lacks ") + name;
  return slot != nullptr;
}

Loaded load() {
  Loaded out;
  // Kept loaded: the functions stay bound for the life of the process.
  void* handle = dlopen(TENVORA_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, which must not reach std::string.
    const char* why = dlerror();
    out.error = std::string("Could not load the spreadsheet writer (") + TENVORA_XLSXWRITER_LIBRARY + "): " +
                (why ? why : "unknown error");
    return out;
  }
  XlsxLibrary& l = out.library;
  std::string& e = out.error;
  bind(handle, l.workbookNewOpt, "workbook_new_opt", e);
  bind(handle, l.workbookAddWorksheet, "workbook_add_worksheet", e);
  bind(handle, l.workbookAddFormat, "workbook_add_format", e);
  bind(handle, l.workbookClose, "workbook_close", e);
  bind(handle, l.worksheetActivate, "worksheet_activate", e);
  bind(handle, l.worksheetSetColumn, "worksheet_set_column", e);
  bind(handle, l.worksheetMergeRange, "worksheet_merge_range", e);
  bind(handle, l.worksheetWriteNumber, "worksheet_write_number", e);
  bind(handle, l.worksheetWriteString, "worksheet_write_string", e);
  bind(handle, l.worksheetWriteBlank, "worksheet_write_blank", e);
  bind(handle, l.formatSetBold, "format_set_bold", e);
  bind(handle, l.formatSetFontName, "format_set_font_name", e);
  bind(handle, l.formatSetFontSize, "format_set_font_size", e);
  bind(handle, l.formatSetAlign, "format_set_align", e);
  bind(handle, l.strerror, "lxw_strerror", e);
  return out;
}

}  // namespace

Result<const XlsxLibrary*> xlsxLibrary() {
  // C++ initialises a local static once, even with concurrent first calls. A failure is kept as
  // well, so later calls return it without another attempt.
  static const Loaded loaded = load();
  if (!loaded.error.empty()) return Failure::server(loaded.error);
  return &loaded.library;
}

}  // namespace tenvora
