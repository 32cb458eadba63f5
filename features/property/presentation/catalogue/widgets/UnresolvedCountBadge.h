#pragma once
#include <QWidget>

#include <optional>

#include "core/foundation/Enums.h"

namespace tenvora {

// The round count badge of unresolved logs: own, a thin divider, then those below, in white on the accent
// (own > 0) or the node type's colour. Draws nothing when both are 0.
class UnresolvedCountBadge : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int descendants = 0;
    int own = 0;
    bool expense = false;   // deep purple accent; else orange
    bool combined = false;  // issues and expenses together: red accent
    std::optional<PropertyType> nodeType;
  };
  explicit UnresolvedCountBadge(Options options, QWidget* parent = nullptr);
  void setCounts(int descendants, int own);
  bool isEmpty() const { return o_.own + o_.descendants <= 0; }
  QString text() const;
  QColor fill() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
};

// Places the badge over `target`'s top-right corner: its top at `top`, its right edge at `right` from it.
void placeBadge(UnresolvedCountBadge* badge, const QWidget* target, int top = -14, int right = -12);

}  // namespace tenvora
