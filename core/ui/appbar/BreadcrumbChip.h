#pragma once
#include <QColor>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// One place of the catalogue's trail.
struct Breadcrumb {
  QString label;
  QString routePath;
  QVariantMap arguments;
  bool operator==(const Breadcrumb&) const = default;
};

// The glyph and colour of the hierarchy level a route path points to; no colour: the primary colour.
struct BreadcrumbLevel {
  UiIcon icon;
  std::optional<QColor> color;
};
BreadcrumbLevel breadcrumbLevel(const QString& routePath);

// One segment of the breadcrumb bar; the bar owns the taps.
class BreadcrumbChip : public QWidget {
  Q_OBJECT
 public:
  // `shownName` turns a node crumb's stored label into the text shown (read again on each text refresh).
  BreadcrumbChip(Breadcrumb crumb, bool isCurrent, std::function<QString(const Breadcrumb&)> shownName = {},
                 QWidget* parent = nullptr);
  QColor levelColor() const;
  const Breadcrumb& crumb() const { return crumb_; }
  bool isCurrent() const { return isCurrent_; }
  QString shownLabel() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Breadcrumb crumb_;
  bool isCurrent_;
  std::function<QString(const Breadcrumb&)> shownName_;
};

// The chevron between two chips, mirrored for right-to-left text.
class BreadcrumbSeparator : public QWidget {
  Q_OBJECT
 public:
  explicit BreadcrumbSeparator(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {18, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace tenvora
