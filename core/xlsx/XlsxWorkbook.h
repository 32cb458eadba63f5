#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/Result.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tenvora {

struct XlsxLibrary;

struct XlsxStyle {
  bool bold = false;
  QString fontName{};  // empty: the writer's default
  double fontSize = 0;  // 0: the writer's default
  enum class Horizontal { standard, left, center, right } horizontal = Horizontal::standard;
  bool centerVertically = false;
  bool operator==(const XlsxStyle&) const = default;
};

struct XlsxCell {
  enum class Kind { empty, text, number } kind = Kind::empty;
  QString text{};
  double number = 0;
  std::optional<XlsxStyle> style{};
  int mergeTo = -1;  // the last column of a merge of this row starting here; -1: no merge

  static XlsxCell of(const QString& text, std::optional<XlsxStyle> style = std::nullopt) {
    return {Kind::text, text, 0, std::move(style)};
  }
  static XlsxCell of(double number, std::optional<XlsxStyle> style = std::nullopt) {
    return {Kind::number, {}, number, std::move(style)};
  }
  XlsxCell merged(int lastColumn) const {
    XlsxCell c = *this;
    c.mergeTo = lastColumn;
    return c;
  }
};

class XlsxWorkbook;

// One sheet written top to bottom: a cell of a row above the one being written fails.
// Rows and columns count from 0.
class XlsxSheet {
 public:
  QString name() const { return name_; }
  void setColumnWidths(const std::vector<double>& widths);
  void setCell(int row, int column, const XlsxCell& cell);
  // Every cell of a row, from column 0; empty cells are left out.
  void writeRow(int row, const std::vector<XlsxCell>& cells);
  VoidResult status() const;
  // Stops writing the sheet and forgets its failure: what was written stays, the workbook can finish.
  void abandon();

 private:
  friend class XlsxWorkbook;
  XlsxSheet(XlsxWorkbook* book, lxw_worksheet* sheet, QString name) : book_(book), sheet_(sheet), name_(std::move(name)) {}
  void flush();
  XlsxWorkbook* book_;
  lxw_worksheet* sheet_;
  QString name_;
  int currentRow_ = -1;
  std::map<int, XlsxCell> pending_;
  std::optional<std::string> error_;
  bool abandoned_ = false;
};

// A workbook in the writer's constant-memory mode: sheets stand in the order they were added, and
// no sheet is made that was not asked for. The bytes come from a temporary file.
class XlsxWorkbook {
 public:
  static Result<std::unique_ptr<XlsxWorkbook>> create();
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // A new sheet under a valid, unused form of the name (at most 31 characters, none of []:*?/\).
  Result<XlsxSheet*> addSheet(const QString& name);
  void setDefaultSheet(XlsxSheet* sheet);
  const std::vector<std::unique_ptr<XlsxSheet>>& sheets() const { return sheets_; }
  // Closes the workbook and returns the file's bytes; a workbook without sheets is empty bytes.
  Result<QByteArray> finish();

  // The name a sheet gets: forbidden characters replaced, cut to 31, made unique against `taken`.
  static QString validSheetName(const QString& wanted, const std::vector<QString>& taken);

 private:
  friend class XlsxSheet;
  XlsxWorkbook() = default;
  lxw_format* format(const std::optional<XlsxStyle>& style);
  const XlsxLibrary* lib_ = nullptr;
  QTemporaryDir dir_;
  QString path_;
  lxw_workbook* book_ = nullptr;
  std::vector<std::unique_ptr<XlsxSheet>> sheets_;
  std::vector<std::pair<XlsxStyle, lxw_format*>> formats_;
  bool finished_ = false;
};

}  // namespace tenvora
