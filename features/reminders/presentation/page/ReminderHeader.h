#pragma once
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"

class QScrollArea;

namespace tenvora {

class AppSearchField;
class TextController;
class TextView;

// The accent of each view: chips, the period navigator and the empty states.
QColor viewTypeColor(ReminderViewType type);
QString viewTypeKey(ReminderViewType type);

// A chip of one view: filled in the view's colour while selected.
class ViewTypeChip : public QWidget {
  Q_OBJECT
 public:
  ViewTypeChip(ReminderViewType type, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  // 0 unselected to 1 selected; a change eases between the two looks.
  qreal selection() const;
  QVariantAnimation* selectionChange() { return &selection_; }
  ReminderViewType viewType() const { return type_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  ReminderViewType type_;
  std::function<void()> onTap_;
  bool selected_ = false;
  QVariantAnimation selection_;
};

class PeriodArrowButton : public QWidget {
  Q_OBJECT
 public:
  PeriodArrowButton(bool back, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onTap_;
};

// The six view chips, the search field (shown on demand) and, for the period views, the period navigator.
class ReminderHeader : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    TextController* searchController = nullptr;
    std::function<void(ReminderViewType)> onViewTypeChanged{};
    std::function<void(bool)> onFilterToggled{};
    std::function<void()> onPrevious{};
    std::function<void()> onNext{};
  };
  explicit ReminderHeader(Options options, QWidget* parent = nullptr);

  void update(ReminderViewType type, bool searchVisible, bool filterActive, const DateTime& month, const DateTime& year);
  ViewTypeChip* chip(ReminderViewType type) const { return chips_.at(type); }
  // The chips, the search field and the navigator start and end where the due cards below them do.
  void setSideMargins(int left, int right);
  AppSearchField* searchField() const { return search_; }
  QWidget* periodNavigator() const { return navigator_; }
  // The chip row's move that centres the chosen chip, and the search box's height.
  QVariantAnimation* chipCentring() { return &chipCentre_; }
  QVariantAnimation* searchReveal() { return &searchHeight_; }
  TextView* periodTitle() const { return periodTitle_; }
  QWidget* previousButton() const { return previous_; }
  QWidget* nextButton() const { return next_; }

 private:
  Options o_;
  std::map<ReminderViewType, ViewTypeChip*> chips_;
  QScrollArea* chipScroll_ = nullptr;
  AppSearchField* search_ = nullptr;
  QWidget* navigator_ = nullptr;
  TextView* periodTitle_ = nullptr;
  QWidget* previous_ = nullptr;
  QWidget* next_ = nullptr;
  ReminderViewType shown_ = ReminderViewType::monthly;
  bool searchShown_ = false;
  QVariantAnimation chipCentre_;
  QVariantAnimation searchHeight_;
};

}  // namespace tenvora
