#pragma once
#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <functional>
#include <map>
#include <string>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/property/domain/PropertyModel.h"
#include "features/payments/domain/DueEntry.h"

namespace tenvora {

inline constexpr int kDueItemExtent = 272;  // the card and the gap below it
inline constexpr int kDueTileHeight = 264;
inline constexpr int kDueTileMaxWidth = 400;
inline constexpr int kDueGridFrom = 600;  // wider lists show tiles
inline constexpr int kDueTileInset = 4;   // a tile's card inside its grid cell
inline constexpr int kDueContentMargin = 12;  // the due section's distance from the page's sides

// What one card shows.
struct DueCardItem {
  DueEntry entry{};                     // as the list holds it: "amount" is the full rent
  std::vector<PropertyModel> trail{};   // root first, the unit last
  bool processing = false;
  std::optional<QString> amountText{};  // none while it is formatted
};

// The status of a card: calendar days from today's date to the due date.
QColor dueStatusColor(int days);
QString dueStatusText(int days);
// "1 Month" / "3 Months" after "Per".
QString perCycleText(const AgreementModel& agreement);
bool showsActionRequired(const DueEntry& entry);

class DueEntryModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  // The list replaced whole: every card is drawn afresh.
  void setItems(std::vector<DueCardItem> items);
  // The list changed in place: the cards of contracts no longer listed or out of their order go, the new ones
  // come in, and the cards that stay keep their formatted amount while their entry's amount stays. Replaced
  // whole when the cards are not one per contract.
  void updateItems(std::vector<DueCardItem> items);
  // An amount text for the card of `contractId` (asked for at `row`) while it shows `amount`.
  void setAmountText(int row, const std::string& contractId, double amount, const QString& text);
  // Called for a card's amount text the first time the card is drawn: a long list formats only what shows.
  void setAmountRequest(std::function<void(int row)> request) { request_ = std::move(request); }
  void requestAmount(int row) const;
  const std::vector<DueCardItem>& items() const { return items_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void indexRows();

  std::vector<DueCardItem> items_;
  std::function<void(int)> request_;
  mutable std::vector<bool> requested_;
  std::unordered_map<std::string, int> rowOf_;  // contract id -> row; empty when the cards are not one per contract
};

enum class DueCardAction { open, record, message, call, avatar, trail };

// Paints the due cards and turns a click into the action under it.
class DueCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using ActionHandler = std::function<void(int row, DueCardAction action, int trailIndex)>;
  DueCardDelegate(const DueEntryModel* model, std::shared_ptr<Clock> clock, ActionHandler onAction,
                  QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Where an action sits inside an item rectangle; empty when the card has no such control.
  QRect actionRect(const QRect& itemRect, int row, DueCardAction action, int trailIndex = 0) const;
  void setTileSize(QSize size) { tile_ = size; }
  // The whole list's fade: each card is drawn at this opacity. Only the cards on screen are drawn, where an
  // effect on the list would picture every card of a long list at each step.
  void setOpacity(qreal opacity) { opacity_ = opacity; }
  qreal opacity() const { return opacity_; }
  // Called on every step of a button's cross-fade (the list repaints).
  void setRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }
  // The record button's cross-fade of a contract's card, once its label changed; none before.
  QVariantAnimation* labelFade(const std::string& contractId) const;

 private:
  // The record button as last drawn, by contract id: a new label fades in over the old one.
  struct ButtonLook {
    int kind = 0;  // record, action required or processing: a new language alone does not fade
    QString label;
    QColor fill, text;
  };
  struct ButtonFade {
    ButtonLook from;
    QVariantAnimation* animation = nullptr;
  };
  void paintRecordButton(QPainter* p, const QRect& button, const std::string& contractId, const ButtonLook& now) const;
  QRect cardRect(const QRect& itemRect) const;
  std::vector<QRect> trailRects(const QRect& card, const DueCardItem& item) const;

  const DueEntryModel* model_;
  std::shared_ptr<Clock> clock_;
  ActionHandler onAction_;
  QSize tile_;
  qreal opacity_ = 1.0;
  std::function<void()> repaint_;
  mutable std::map<std::string, ButtonLook> shownButtons_;
  mutable std::map<std::string, ButtonFade> buttonFades_;
};

}  // namespace tenvora
