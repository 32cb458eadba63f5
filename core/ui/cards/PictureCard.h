#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

class SurfaceBox;

// A 600-wide card on the canvas colour: a picture layer with an overlay above a footer.
class PictureCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QWidget* picture = nullptr;
    QWidget* overlay = nullptr;
    QWidget* footer = nullptr;
    std::function<void()> onTap{};
    qreal radius = 16;
  };
  explicit PictureCard(Options options, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  Options o_;
  SurfaceBox* surface_ = nullptr;
  QWidget* stack_ = nullptr;
};

// A row of a leading view and a column of children over a background layer.
class LayeredTileRow : public QWidget {
  Q_OBJECT
 public:
  LayeredTileRow(QWidget* leading, const QList<QWidget*>& children, QWidget* background, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* background_;
};

// An empty, fully transparent box with rounded corners (the background layer of a tile row).
class RoundedBackdrop : public QWidget {
  Q_OBJECT
 public:
  explicit RoundedBackdrop(qreal radius, QWidget* parent = nullptr);
  qreal radius() const { return radius_; }

 private:
  qreal radius_;
};

}  // namespace tenvora
