#pragma once
#include <QColor>
#include <QHash>
#include <QPair>
#include <QString>
#include <QWidget>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "features/property/presentation/PropertyLogState.h"
#include "features/details/presentation/logs/LogEnvironment.h"
#include "features/details/presentation/logs/LogLists.h"

namespace tenvora {

class LazyRows;
class PropertyLogBloc;
class TextView;

// The expenses or the issues of one node over its own holder: open and resolved lists, totals, add, edit,
// delete and resolve. Loads the list at once; an error shows as a flash message. The rows of each list are
// built as they scroll into view; a long list is split and summed on a worker, the newest load winning.
class PropertyLogSection : public QWidget {
  Q_OBJECT
 public:
  PropertyLogSection(std::shared_ptr<PropertyLogBloc> bloc, std::string propertyId, std::string userId,
                     LogType logType, LogEnvironment env, QWidget* parent = nullptr);
  ~PropertyLogSection() override;

  static constexpr int kErrorFlashMs = 4000;
  // A row's background moves to its new look (resolved rows are fainter) over this time.
  static constexpr std::chrono::milliseconds kRowEase{200};
  // From this many logs on, the lists are split, sorted and summed off the UI thread.
  static constexpr int kWorkerRows = 2000;

  PropertyLogBloc* bloc() const { return bloc_.get(); }
  // Opens the log sheet, for new entries or the given one.
  void openSheet(std::optional<PropertyLogEntity> entry);
  void onMenu(const PropertyLogEntity& log, const QString& value);
  void retranslate();
  // The rows of the open or the resolved list (null while that list is not shown), for tests.
  LazyRows* rows(bool resolved) const;

 private:
  // A row's height at a width: a sample row's of the same look (open or resolved; for an expense without
  // amount the headline is in italics) with a one-line body, plus what the row's own body wraps to beyond one line.
  struct RowMetrics {
    int height[2][2] = {};  // [resolved][italic headline]
    int bodyWidth = 0;      // what the body had beside the sample's date
    int dateWidth = 0;
    int bodyOneLine = 0;    // the height of a one-line body
    int bodyMaximum = 0;    // a body shows two lines at most
  };
  using SharedLogs = std::shared_ptr<const std::vector<PropertyLogEntity>>;
  using SharedAdvances = std::shared_ptr<const std::vector<int>>;

  void render(const PropertyLogState& state);
  void showContent(QWidget* content);
  QWidget* buildLoaded(const SharedLogs& logs, const LogLists& lists);
  QWidget* buildBlock(const SharedLogs& logs, const SharedAdvances& advances, const std::vector<int>& rows,
                      bool resolved, bool expanded);
  QWidget* buildRow(const PropertyLogEntity& log);
  QWidget* totalTag(double sum);
  TextView* amountText(double amount, QFont font, std::function<QColor()> color);
  // A row's height from its body's one-line width, and its date's width when the body comes near the date
  // (measured once into `dateWidth`, -1 until then).
  int rowHeight(const PropertyLogEntity& log, int bodyAdvance, int& dateWidth, int width);
  int dateBound();
  const RowMetrics& metricsFor(int width);

  std::shared_ptr<PropertyLogBloc> bloc_;
  std::string propertyId_;
  std::string userId_;
  LogType logType_;
  LogEnvironment env_;
  QWidget* content_ = nullptr;
  LazyRows* openRows_ = nullptr;
  LazyRows* resolvedRows_ = nullptr;
  int keptPlace_ = 0;   // the scroll place a list shown anew is still to reach
  int generation_ = 0;  // moves with every state, so a split that finishes late is dropped
  // The backgrounds the rows showed before this build, by log id: where one changes, the new row eases from it.
  std::map<std::string, QColor> shownFills_;
  // Kept for one build: texts measured and amounts formatted once, whichever row shows them again.
  std::map<int, RowMetrics> metrics_;
  QHash<QPair<QString, int>, int> bodyWrapped_;  // a body's height at the width it has
  QHash<int, int> dateAdvance_;
  int dateBound_ = -1;
  std::map<double, QString> amounts_;
  Subscription states_;
};

}  // namespace tenvora
