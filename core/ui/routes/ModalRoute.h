#pragma once
#include <QWidget>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>

#include <QCoroTask>

#include <optional>

namespace tenvora {

// A modal surface inside a window: a child covering the whole window above the page, painting its own
// dimmed (optionally blurred) backdrop, with one content view anchored at the bottom (sheets), centred
// (dialogs) or at the leading edge (drawers). While it is open the page beneath gets no input and the
// focus stays inside the topmost route; it returns where it was when the route closes.
class ModalRoute : public QWidget {
  Q_OBJECT
 public:
  enum class Placement { bottom, centre, start };  // start: a full-height drawer at the leading edge
  struct Options {
    Placement placement = Placement::centre;
    bool dismissible = true;    // a tap on the backdrop closes it
    bool closesOnEscape = true;  // Escape, the desktop's back key, closes it
    bool blurBackdrop = false;
    int maxContentWidth = 0;    // 0: the full width
    int edgeInset = 0;          // kept free at every window edge (centred placement)
    std::optional<QColor> barrierColor{};  // default black at 54 %
  };

  ModalRoute(QWidget* window, QWidget* content, Options options);
  ~ModalRoute() override;

  // Shows it over its window, above every earlier route, with the focus inside.
  void open();
  // Closes with a result; an invalid QVariant closes without one. A closed route ignores it.
  void closeWith(const QVariant& result);
  bool isClosed() const { return closed_; }
  QWidget* content() const { return content_; }
  // The area of the content inside the route.
  QRect contentRect() const;
  // Places the content after its size changed.
  void layoutContent();
  // Pressing on this view and dragging down moves the content; far enough closes the route.
  void setDragHandle(QWidget* handle);
  qreal dragOffset() const { return dragOffset_; }

  // The topmost open route, if any.
  static ModalRoute* topmost();

 Q_SIGNALS:
  // Exactly once, when the route closes in any way (also when it is destroyed open).
  void routeClosed(const QVariant& result, bool hasResult);

 protected:
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish(const QVariant& result, bool hasResult);
  void followWindow();
  void captureBackdrop();
  void focusInside();
  void keepFocusInside(QWidget* now);

  QPointer<QWidget> window_;
  QWidget* content_;
  Options options_;
  QImage backdrop_;
  QPointer<QWidget> focusBefore_;
  QPointer<QWidget> focusInside_;
  QPointer<QWidget> dragHandle_;
  bool draggingHandle_ = false;
  QPointF dragStart_;
  qreal dragOffset_ = 0;
  bool pressedOutside_ = false;
  bool closed_ = false;
};

// Opens the route and completes when it closed, with its value, or none when it closed without.
QCoro::Task<std::optional<QVariant>> runRoute(ModalRoute* route);

// Closes the topmost open route (a sheet or dialog over the context's window) without a result,
// or with the given one.
void closeTopRoute(QWidget* context, const QVariant& result = {});

}  // namespace tenvora
