#pragma once
#include <QLayout>
#include <QList>

#include <array>

namespace tenvora {

inline constexpr int kCyclesColumnWidth = 56;

// The four columns that a payments table's header and every row share: date, amount, cycles (56 wide) and
// status, the other three equal. Each cell is placed inside its column whatever its own size hint asks, so
// figures stand under their headers at any width.
class PaymentColumnsLayout : public QLayout {
 public:
  explicit PaymentColumnsLayout(QWidget* parent);
  ~PaymentColumnsLayout() override;

  // The columns inside a row's rectangle (its margins taken off).
  static std::array<QRect, 4> columnRects(const QRect& rowRect);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  int heightFor(int width, bool minimum) const;
  QList<QLayoutItem*> items_;
};

}  // namespace tenvora
