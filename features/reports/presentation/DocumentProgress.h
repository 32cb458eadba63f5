#pragma once
#include <QPointer>
#include <QWidget>

#include <QCoroTask>
#include <optional>

#include "core/pdf/PdfDocument.h"

class QProgressBar;

namespace tenvora {

class TextView;

// The progress of a long document built on the UI thread: from the first page of a document of
// more than kShownAbovePages pages, a dialog over the screen shows the pages written and a cancel
// button; between pages the window repaints and takes input. A cancelled build gives no bytes.
class DocumentProgress {
 public:
  static constexpr int kShownAbovePages = 3;

  explicit DocumentProgress(QWidget* screen);
  ~DocumentProgress();
  DocumentProgress(const DocumentProgress&) = delete;
  DocumentProgress& operator=(const DocumentProgress&) = delete;

  // The page hook to hand to the document builder; valid while this lives.
  PdfPageProgress hook();
  bool cancelled() const { return cancelled_; }
  // Closes the dialog, if it was shown, and waits until it has gone.
  QCoro::Task<> close();

 private:
  bool onPage(int written, int pageCount);
  void show(int pageCount);

  QPointer<QWidget> screen_;
  QPointer<QWidget> view_;
  QPointer<QProgressBar> bar_;
  QPointer<TextView> pages_;
  std::optional<QCoro::Task<std::optional<QVariant>>> shown_;
  bool cancelled_ = false;
};

}  // namespace tenvora
