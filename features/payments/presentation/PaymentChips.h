#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/foundation/DateTime.h"
#include "core/ui/theme/ColorRef.h"

namespace tenvora {

class TextView;

// A rounded box tinted with its colour, its text (a key) centred in a darker shade of it.
class StatusChip : public QWidget {
  Q_OBJECT
 public:
  StatusChip(const QString& textKey, ColorRef color, QWidget* parent = nullptr);
  QString textKey() const { return key_; }
  QColor color() const { return color_(); }
  TextView* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString key_;
  ColorRef color_;
  TextView* label_ = nullptr;
};

StatusChip* dueStatusChip(const DateTime& dueDate, const DateTime& now, QWidget* parent = nullptr);
StatusChip* paidStatusChip(QWidget* parent = nullptr);

// The last paid payment's chip: "paid" joined to a delete segment; a tap asks before `onDelete` runs.
class PaidDeleteChip : public QWidget {
  Q_OBJECT
 public:
  explicit PaidDeleteChip(std::function<void()> onDelete, QWidget* parent = nullptr);
  // The confirmation, as a tap opens it; `onDelete` runs only after its confirm.
  void requestDelete();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onDelete_;
};

// Shared status colours of the payment views.
namespace paymentColors {
QColor green();
QColor orange();
QColor red();
QColor blue();
}  // namespace paymentColors

}  // namespace tenvora
