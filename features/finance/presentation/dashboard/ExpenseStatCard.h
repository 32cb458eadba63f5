#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// A stat card: icon, value, optional progress of a count out of 25, and title; compact below 150 wide.
class ExpenseStatCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCompactBelow = 150;
  static constexpr int kFullAt = 25;

  struct Options {
    QString titleKey{};
    UiIcon icon{};
    QColor accent{};
    std::optional<QColor> valueColor{};
    std::optional<QColor> borderColor{};
    bool bordered = false;
    std::function<void()> onTap{};
    std::optional<int> count{};
  };
  explicit ExpenseStatCard(Options options, QWidget* parent = nullptr);

  void setValueText(const QString& text);
  void setCount(std::optional<int> count);
  QString valueText() const { return value_; }
  bool isCompact() const { return width() < kCompactBelow; }
  // The bar's share, 0..1; none without a count.
  std::optional<double> progress() const;
  bool hasTap() const { return static_cast<bool>(o_.onTap); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {100, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  Options o_;
  QString value_ = QStringLiteral("...");
  mutable std::optional<bool> hintedCompact_;  // the form the last size hint was given for
};

}  // namespace tenvora
