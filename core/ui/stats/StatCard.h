#pragma once
#include <QFont>
#include <QWidget>

#include <optional>

#include "core/ui/stats/StatItem.h"
#include "core/ui/theme/ColorRef.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

class EntranceAnimation;
class TextView;

// A compact card of one counted or summed quantity: an icon, a caption, a short rule and the value,
// or a spinner while loading.
class StatCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<StatItem> item{};
    std::optional<UiString> title{};
    UiIcon icon{};
    QString value{};  // formatted by the caller
    std::optional<QFont> valueFont{};
    ColorRef valueColor{};
    ColorRef accentColor{};
    bool isLoading = false;
    bool stacked = false;
    int iconSize = 14;
  };

  explicit StatCard(Options options, QWidget* parent = nullptr);

  void setLoading(bool loading);
  void setValue(const QString& value);
  QColor accent() const;
  UiIcon resolvedIcon() const;
  QString caption() const;
  // The tooltip text: description, else title, else value; empty when blank.
  QString tooltipText() const;
  bool showsIconBox() const;
  bool showsSpinner() const;
  EntranceAnimation* entrance() const { return entrance_; }

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void rebuild();
  Options o_;
  EntranceAnimation* entrance_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace tenvora
