#pragma once
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace tenvora {

class CraftedThumbnail;
class FlagNotifier;

// The picture card at the top of the tenant tab: the tenant's picture with name, business and phone over
// its lower edge, or what must be done first (a property, a tenant's details). A tap on a linked tenant's
// card opens or closes the tab's edit section.
class TenantProfileCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPictureHeight = 350;
  static constexpr int kPressMs = 120;
  enum class Mode { noProperty, noTenant, tenant };

  struct Options {
    std::optional<QString> picture{};
    QString displayName{};
    QString businessName{};
    QString phone{};
    bool hasTenant = false;
    bool hasProperty = false;
    FlagNotifier* editSectionFlag = nullptr;  // stays the tab's
  };

  explicit TenantProfileCard(Options options, QWidget* parent = nullptr);

  Mode mode() const;
  bool dimmed() const { return mode() != Mode::tenant; }
  CraftedThumbnail* thumbnail() const { return thumbnail_; }
  QWidget* infoPanel() const { return panel_; }
  double pressProgress() const { return press_.currentValue().toDouble(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QWidget* buildPanel();
  void runPress(bool forward);
  void placePanel();

  Options o_;
  QPointer<FlagNotifier> flag_;
  CraftedThumbnail* thumbnail_ = nullptr;
  QWidget* panel_ = nullptr;
  QVariantAnimation press_;
};

}  // namespace tenvora
