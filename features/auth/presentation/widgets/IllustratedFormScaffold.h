#pragma once
#include <QMap>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class TextView;

// The frame of the public account pages: one scroll view with a back button at the top (only for
// a page pushed over another) and the content, at most 600 wide and centred: illustration, title
// block, fields, actions. Below 600 wide the content sits at the bottom, within a thumb's reach; on
// a wider window it is centred vertically too. After the first frame a form scrolls to the end
// so that the fields and actions are in view on a small window.
class IllustratedFormScaffold : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 600;
  struct Options {
    QWidget* illustration = nullptr;
    qreal illustrationHeightFactor = 1;
    QString titleKey{};           // a bold title through translate(); unused when titleView is set
    QWidget* titleView = nullptr;
    QString subtitleKey{};        // through translate() with the named values
    QMap<QString, QString> subtitleValues{};
    QList<QWidget*> fields{};
    QList<QWidget*> actions{};
    int sectionGap = 12;
    int fieldGap = 8;
    std::function<bool()> showBack{};  // asked when the frame is first shown
    std::function<void()> onBack{};
    // A page to read rather than a form to fill: it opens at its top instead of its end.
    bool opensAtTop = false;
  };
  explicit IllustratedFormScaffold(Options options, QWidget* parent = nullptr);

  QScrollArea* scrollArea() const { return scroll_; }
  CraftedButton* backButton() const { return back_; }
  TextView* subtitleView() const { return subtitle_; }
  QWidget* content() const { return content_; }
  // How many times the frame has scrolled to the end.
  int scrolledToEnd() const { return scrolledToEnd_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void scrollToEnd(int retriesWhenEmpty);
  Options o_;
  QScrollArea* scroll_ = nullptr;
  CraftedButton* back_ = nullptr;
  TextView* subtitle_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  bool shownOnce_ = false;
  int scrolledToEnd_ = 0;
};

// A picture of the account pages drawn in the theme's primary colour, fitted whole and centred.
class IllustrationView : public QWidget {
  Q_OBJECT
 public:
  IllustrationView(QString path, int height, QWidget* parent = nullptr);
  const QString& path() const { return path_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString path_;
};

}  // namespace tenvora
