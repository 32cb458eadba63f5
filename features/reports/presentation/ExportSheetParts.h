#pragma once
#include <QString>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"

class QVBoxLayout;

namespace tenvora {

class TextView;

// One choice of an export sheet: an icon in a tinted box, the title and, when given, the subtitle
// below it; the whole tile reacts to a tap.
class ReportExportTile : public QWidget {
  Q_OBJECT
 public:
  ReportExportTile(UiIcon icon, QString title, QString subtitle, std::function<void()> onTap, QWidget* parent = nullptr);
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  void tap() { if (onTap_) onTap_(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QString title_, subtitle_;
  std::function<void()> onTap_;
};

// The panel of an export sheet: rounded top corners, padded, items 8 apart.
class ExportSheetPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ExportSheetPanel(QWidget* parent = nullptr);
  void add(QWidget* item);
  void addBottomSpace(int height);
  QList<ReportExportTile*> tiles() const { return findChildren<ReportExportTile*>(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QVBoxLayout* layout_;
};

// A section heading with an icon in a tinted box (ledger sheet) or without (period sheet).
QWidget* exportSectionRow(const UiIcon& icon, const QString& label);
QWidget* exportSectionHeading(const QString& label);

}  // namespace tenvora
