/*
 * Writes a workbook through the library's C functions into a temporary folder and reads the file
 * back as bytes. Cells gather in their sheet as one pending row, which is written when a later row
 * begins or the workbook finishes. Sheets share the workbook's library table and its cache of
 * formats. Write errors stay in the sheet, and finish reports them before anything is closed.
 */
#include "core/xlsx/XlsxWorkbook.h"

#include <QFile>

#include "core/xlsx/XlsxLibrary.h"

namespace tenvora {

XlsxWorkbook::~XlsxWorkbook() {
  // Closing also frees the library's workbook, so one that was never finished is closed here.
  // book_ is null when create failed early. The temporary folder is a member and outlives this
  // body, so the close can still write into it.
  if (book_ && !finished_) lib_->workbookClose(book_);
}

Result<std::unique_ptr<XlsxWorkbook>> XlsxWorkbook::create() {
  auto library = xlsxLibrary();
  if (!library.ok()) return library.failure();
  std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
  book->lib_ = library.value();
  if (!book->dir_.isValid()) return Failure::server("Could not make a temporary folder for the workbook");
  book->path_ = book->dir_.filePath(QStringLiteral("workbook.xlsx"));
  // options.tmpdir points into this buffer, so it needs a name that lives through the call below.
  const QByteArray tmp = book->dir_.path().toLocal8Bit();
  lxw_workbook_options options{};
  // In this mode the library lets go of a row once a later one is begun, which is why sheets take
  // their rows in ascending order.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmp.constData());
  book->book_ = book->lib_->workbookNewOpt(book->path_.toLocal8Bit().constData(), &options);
  if (!book->book_) return Failure::server("Could not create the workbook");
  return book;
}

QString XlsxWorkbook::validSheetName(const QString& wanted, const std::vector<QString>& taken) {
  QString base;
  for (QChar c : wanted) base += QStringLiteral("[]:*?/\\").contains(c) ? QChar('_') : c;
  base = base.trimmed();
  while (base.startsWith('\'')) base.remove(0, 1);
  while (base.endsWith('\'')) base.chop(1);
  if (base.isEmpty()) base = QStringLiteral("Sheet");
  // Names that differ only in case count as equal, as they do in Excel.
  auto used = [&](const QString& name) {
    for (const QString& t : taken)
      if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString name = base.left(31);
  for (int n = 2; used(name); ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    // The base is shortened so that the suffix fits: " (2)" leaves 27 characters and " (10)"
    // leaves 26.
    name = base.left(31 - int(suffix.size())) + suffix;
  }
  return name;
}

Result<XlsxSheet*> XlsxWorkbook::addSheet(const QString& wanted) {
  std::vector<QString> taken;
  for (const auto& s : sheets_) taken.push_back(s->name());
  const QString name = validSheetName(wanted, taken);
  lxw_worksheet* sheet = lib_->workbookAddWorksheet(book_, name.toUtf8().constData());
  if (!sheet) return Failure::server("Could not add the sheet " + name.toStdString());
  sheets_.push_back(std::unique_ptr<XlsxSheet>(new XlsxSheet(this, sheet, name)));
  return sheets_.back().get();
}

void XlsxWorkbook::setDefaultSheet(XlsxSheet* sheet) {
  if (sheet) lib_->worksheetActivate(sheet->sheet_);
}

// Returns one shared format for equal styles, and null, the library's default look, for no style.
// The formats belong to the workbook and are valid until it is closed.
lxw_format* XlsxWorkbook::format(const std::optional<XlsxStyle>& style) {
  if (!style) return nullptr;
  for (const auto& [s, f] : formats_)
    if (s == *style) return f;
  lxw_format* f = lib_->workbookAddFormat(book_);
  if (style->bold) lib_->formatSetBold(f);
  if (!style->fontName.isEmpty()) lib_->formatSetFontName(f, style->fontName.toUtf8().constData());
  if (style->fontSize > 0) lib_->formatSetFontSize(f, style->fontSize);
  switch (style->horizontal) {
    case XlsxStyle::Horizontal::left: lib_->formatSetAlign(f, LXW_ALIGN_LEFT); break;
    case XlsxStyle::Horizontal::center: lib_->formatSetAlign(f, LXW_ALIGN_CENTER); break;
    case XlsxStyle::Horizontal::right: lib_->formatSetAlign(f, LXW_ALIGN_RIGHT); break;
    case XlsxStyle::Horizontal::standard: break;
  }
  // Horizontal and vertical alignment are kept apart in a format, so this second call does not
  // undo the first.
  if (style->centerVertically) lib_->formatSetAlign(f, LXW_ALIGN_VERTICAL_CENTER);
  formats_.push_back({*style, f});
  return f;
}

Result<QByteArray> XlsxWorkbook::finish() {
  if (finished_) return Failure::server("The workbook was already finished");
  // The last row of each sheet is still pending. A failure returns before finished_ is set, so the
  // caller can abandon that sheet and call finish again.
  for (auto& sheet : sheets_) {
    sheet->flush();
    if (auto status = sheet->status(); !status) return status.failure();
  }
  // Set before the close, which frees the workbook, so that the destructor does not close it a
  // second time.
  finished_ = true;
  if (sheets_.empty()) {
    lib_->workbookClose(book_);
    return QByteArray();
  }
  const lxw_error error = lib_->workbookClose(book_);
  if (error != LXW_NO_ERROR) return Failure::server(std::string("Could not write the workbook: ") + lib_->strerror(error));
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return Failure::server("Could not read the written workbook");
  QByteArray bytes = file.readAll();
  file.close();
  file.remove();
  return bytes;
}

void XlsxSheet::setColumnWidths(const std::vector<double>& widths) {
  for (size_t i = 0; i < widths.size(); ++i)
    book_->lib_->worksheetSetColumn(sheet_, lxw_col_t(i), lxw_col_t(i), widths[i], nullptr);
}

void XlsxSheet::abandon() {
  pending_.clear();
  error_.reset();
  abandoned_ = true;
}

void XlsxSheet::setCell(int row, int column, const XlsxCell& cell) {
  // After the first error or an abandon, further cells are silently dropped; status() tells of the
  // error.
  if (error_ || abandoned_) return;
  if (row < currentRow_) {
    error_ = "Rows of the sheet " + name_.toStdString() + " must be written in order";
    return;
  }
  if (row > currentRow_) {
    flush();
    currentRow_ = row;
  }
  // A second cell for the same column replaces the first while the row is pending.
  pending_[column] = cell;
}

void XlsxSheet::writeRow(int row, const std::vector<XlsxCell>& cells) {
  for (size_t c = 0; c < cells.size(); ++c)
    if (cells[c].kind != XlsxCell::Kind::empty || cells[c].style || cells[c].mergeTo >= 0) setCell(row, int(c), cells[c]);
  // writeRow(3, {}) after row 2 writes row 2 out, and a later cell for row 2 then fails.
  if (currentRow_ < row) {  // an empty row still moves on
    flush();
    currentRow_ = row;
  }
}

void XlsxSheet::flush() {
  if (currentRow_ < 0 || error_ || abandoned_) {
    pending_.clear();
    return;
  }
  const auto row = lxw_row_t(currentRow_);
  const XlsxLibrary& lib = *book_->lib_;
  for (const auto& [column, cell] : pending_) {
    lxw_format* f = book_->format(cell.style);
    const auto col = lxw_col_t(column);
    lxw_error e = LXW_NO_ERROR;
    // A merge needs at least two columns: from column 2, mergeTo 5 covers four, while mergeTo 2 is
    // written as a plain cell.
    if (cell.mergeTo > column) {
      const QByteArray text = cell.kind == XlsxCell::Kind::text ? cell.text.toUtf8() : QByteArray();
      e = lib.worksheetMergeRange(sheet_, row, col, row, lxw_col_t(cell.mergeTo), text.constData(), f);
      // The merge call takes only text, so a number is written over the first cell afterwards.
      if (e == LXW_NO_ERROR && cell.kind == XlsxCell::Kind::number) e = lib.worksheetWriteNumber(sheet_, row, col, cell.number, f);
    } else if (cell.kind == XlsxCell::Kind::text) {
      e = lib.worksheetWriteString(sheet_, row, col, cell.text.toUtf8().constData(), f);
    } else if (cell.kind == XlsxCell::Kind::number) {
      e = lib.worksheetWriteNumber(sheet_, row, col, cell.number, f);
    } else if (f) {
      // An empty cell is written only to carry its style.
      e = lib.worksheetWriteBlank(sheet_, row, col, f);
    }
    // The rest of the row is still tried, but the first error is the one reported.
    if (e != LXW_NO_ERROR && !error_) error_ = std::string("Could not write a cell: ") + lib.strerror(e);
  }
  pending_.clear();
}

VoidResult XlsxSheet::status() const {
  if (error_) return Failure::server(*error_);
  return {};
}

}  // namespace tenvora
