/*
 * Finds out why the local store cannot be used, shows it, and leads the user through the repair.
 * The constructor builds the widgets once and leaves texts and visibility to present(), which runs
 * again for a further problem. moveAside() works on the problem that present() stored last,
 * searches again, and then either presents the next one or calls the ready action. The page
 * therefore stays the same object however many problems turn up.
 */
#include "app/lifecycle/LocalStorePage.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "core/foundation/AppLog.h"
#include "core/foundation/Clock.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

// The folder case is decided first, because the problem value describes a file: with where set to
// productFolder the result is localStoreFolderUnusable whatever that value is.
QString messageKey(const LocalStoreProblem& p) {
  if (p.where == LocalStoreProblem::Where::productFolder) return QStringLiteral("localStoreFolderUnusable");
  switch (p.problem) {
    case StoreFileProblem::cannotOpen: return QStringLiteral("localStoreCannotOpen");
    case StoreFileProblem::isDirectory: return QStringLiteral("localStoreIsFolder");
    case StoreFileProblem::notADatabase: return QStringLiteral("localStoreNotADatabase");
    case StoreFileProblem::missingSchema: return QStringLiteral("localStoreIncomplete");
    case StoreFileProblem::newerSchema: return QStringLiteral("localStoreNewerVersion");
    // Both leave the switch for the general text below, so a key is returned in every case. As
    // there is no default label, a compiler that checks switches can report a newly added value.
    case StoreFileProblem::damaged:
    case StoreFileProblem::none: break;
  }
  return QStringLiteral("localStoreDamaged");
}

}  // namespace

std::unique_ptr<LocalStorePage> LocalStorePage::forCurrentStore(std::shared_ptr<Clock> clock, Actions actions) {
  auto problem = findLocalStoreProblem();
  // Null tells the caller that no problem was found and the normal start can go ahead.
  if (!problem) return nullptr;
  const bool folder = problem->where == LocalStoreProblem::Where::productFolder;
  // Written before the problem is moved into the page below. A folder problem reads "path
  // (productFolder: detail)", and the colon part is left out when the detail is empty.
  consoleLine("❌ The local store cannot be opened: " + problem->path.toStdString() + " (" +
              (folder ? "productFolder" : problemName(problem->problem)) +
              (problem->detail.empty() ? "" : ": " + problem->detail) + ")");
  return std::make_unique<LocalStorePage>(std::move(*problem), std::move(clock), std::move(actions));
}

LocalStorePage::LocalStorePage(LocalStoreProblem problem, std::shared_ptr<Clock> clock, Actions actions,
                               QWidget* parent)
    : QWidget(parent), problem_(std::move(problem)), clock_(std::move(clock)), actions_(std::move(actions)) {
  // With this default the quit button can call the action without a test. The ready action gets no
  // default, so moveAside() tests it.
  if (!actions_.quit) actions_.quit = [] { QCoreApplication::exit(0); };
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(32, 32, 32, 32);
  // This stretch and the one after the column share the spare height, which centres the column
  // vertically.
  outer->addStretch();
  auto* column = new QVBoxLayout;
  column->setSpacing(12);
  outer->addLayout(column);
  outer->addStretch();

  // The colours are handed over as functions, so the theme is read when they are called and not
  // while the page is built.
  const auto text = [] { return theme().onSurface; };
  const auto quiet = [] { return theme().onSurfaceVariant; };
  auto* title = newTextView(UiString::key(QStringLiteral("localStoreTitle")), appFont(22, 700), text, this);
  title->setWordWrap(true);
  column->addWidget(title);
  message_ = new TextView(this);
  message_->setFont(appFont(15));
  message_->setColor(text);
  message_->setWordWrap(true);
  column->addWidget(message_);
  detail_ = new TextView(this);
  detail_->setFont(appFont(13));
  detail_->setColor(quiet);
  detail_->setWordWrap(true);
  column->addWidget(detail_);
  unsent_ = new TextView(this);
  unsent_->setFont(appFont(15, 600));
  unsent_->setColor(text);
  unsent_->setWordWrap(true);
  column->addWidget(unsent_);
  help_ = newTextView(UiString::key(QStringLiteral("localStoreMoveAsideHelp")), appFont(14), quiet, this);
  help_->setWordWrap(true);
  column->addWidget(help_);
  failure_ = new TextView(this);
  failure_->setFont(appFont(14, 600));
  failure_->setColor([] { return theme().error; });
  failure_->setWordWrap(true);
  // Stays hidden until a move fails.
  failure_->hide();
  column->addWidget(failure_);
  column->addSpacing(12);

  // Capturing the page is sound because the button is its child and is destroyed with it.
  moveAside_ = new CraftedButton({.label = UiString::key(QStringLiteral("localStoreMoveAside")),
                                  .onPressed = [this] { moveAside(); },
                                  .backgroundColor = ColorRef([] { return theme().primary; }),
                                  .labelColor = ColorRef([] { return theme().onPrimary; }),
                                  .fontSize = 14,
                                  .fullWidth = true,
                                  .padding = QMargins(8, 12, 8, 12)},
                                 this);
  column->addWidget(moveAside_);
  quit_ = new CraftedButton({.label = UiString::key(QStringLiteral("localStoreQuit")),
                             .onPressed = [this] { actions_.quit(); },
                             .labelColor = ColorRef([] { return theme().primary; }),
                             .fontSize = 14,
                             .fullWidth = true,
                             .padding = QMargins(8, 12, 8, 12),
                             .transparent = true},
                            this);
  column->addWidget(quit_);
  // Comes last because present() writes to the widgets created above, whose pointers are null
  // until then.
  present(problem_);
}

void LocalStorePage::present(const LocalStoreProblem& problem) {
  // Stored so that moveAside() acts on the problem now on screen.
  problem_ = problem;
  const bool folder = problem.where == LocalStoreProblem::Where::productFolder;
  message_->setTextKey(messageKey(problem), {}, {{QStringLiteral("path"), problem.path}});
  detail_->setTextKey(QStringLiteral("localStoreDetail"), {},
                      {{QStringLiteral("detail"), QString::fromStdString(problem.detail)}});
  detail_->setVisible(!problem.detail.empty());
  // A count of 3 shows the text with "3". A queue file whose count is unknown shows the separate
  // "unknown" text. A count of 0, or an unknown count for another file or the folder, shows
  // nothing.
  if (problem.unsentWrites && *problem.unsentWrites > 0) {
    unsent_->setTextKey(QStringLiteral("localStoreUnsentWrites"), {},
                        {{QStringLiteral("count"), QString::number(*problem.unsentWrites)}});
    unsent_->show();
  } else if (problem.where == LocalStoreProblem::Where::queue && !problem.unsentWrites) {
    unsent_->setTextKey(QStringLiteral("localStoreUnsentUnknown"));
    unsent_->show();
  } else {
    unsent_->hide();
  }
  // A folder problem has no file to rename, so the help text and its button go and quitting
  // remains.
  help_->setVisible(!folder);
  moveAside_->setVisible(!folder);
  // Clears the message of an earlier failed attempt, which would not apply to the problem now
  // shown.
  failure_->hide();
}

void LocalStorePage::moveAside() {
  auto moved = moveStoreAside(problem_, clock_->now());
  if (!moved) {
    // The page and its stored problem stay as they are after a failure, so the user can press the
    // button again or quit.
    consoleLine("❌ " + moved.failure().message);
    failure_->setTextKey(QStringLiteral("localStoreMoveFailed"), {},
                         {{QStringLiteral("detail"), QString::fromStdString(moved.failure().message)}});
    failure_->show();
    return;
  }
  // One move can rename several files, and the log is where their new paths are recorded.
  for (const auto& path : moved.value()) consoleLine("✅ Moved aside: " + path.toStdString());
  // The other database may have its own problem: one page at a time, until none is left.
  if (auto next = findLocalStoreProblem()) {
    // The ready action is held back here: the page now shows the next problem, and the next press
    // moves that one.
    present(*next);
    return;
  }
  // Reached once a fresh search finds no problem, not merely because the rename succeeded.
  if (actions_.ready) actions_.ready();
}

}  // namespace tenvora
