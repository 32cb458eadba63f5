#pragma once
#include <QList>
#include <QWidget>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// A titled block of the dashboard: an icon and a title over the children, width-limited like a
// section card.
class DashboardSection : public QWidget {
  Q_OBJECT
 public:
  DashboardSection(const UiString& title, UiIcon icon, const QList<QWidget*>& children, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* block_ = nullptr;
};

}  // namespace tenvora
