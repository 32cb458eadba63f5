/*
 * Chooses the texts for the end of a sync. A finished action is looked up in a table of title keys
 * and icons and shown as a toast, while a failure is built into one string that the caller shows.
 * The tables hold keys, and uiText turns them into words at the time of use.
 */
#include "core/ui/messages/SyncResultToast.h"

#include <map>

#include "core/ui/messages/ToastView.h"
#include "core/ui/text/UiText.h"

namespace tenvora {

const SyncResultMessage& syncResultMessage(SyncAction action) {
  static const std::map<SyncAction, SyncResultMessage> messages{
      {SyncAction::fetch, {"fetchedSuccessfully", icons::check()}},
      {SyncAction::sync, {"syncedSuccessfully", icons::check()}},
      {SyncAction::clearQue, {"offlineQueueCleared", icons::deleteItem()}},
      {SyncAction::rebuildQue, {"queueRebuilt", icons::progress()}},
      {SyncAction::none, {"operationCompleted", icons::check()}},
  };
  const auto it = messages.find(action);
  // An action without a row falls back to the row for none, which must stay in the table because
  // at() throws when it is absent. The reference stays valid, as the map is static.
  return it != messages.end() ? it->second : messages.at(SyncAction::none);
}

ToastHandle showSyncResultToast(QWidget* context, SyncAction action) {
  const auto& message = syncResultMessage(action);
  // With no flag set the toast is of the success kind, and with no description it shows that
  // kind's default one.
  return showToast(context, uiText(message.titleKey), {.icon = message.icon});
}

}  // namespace tenvora

namespace tenvora {

QString syncFailureText(SyncOutcome kind, int total, int queued, int refused) {
  static const std::map<SyncOutcome, QString> heads{
      {SyncOutcome::incomplete, "syncIncomplete"},         {SyncOutcome::unreachable, "syncUnreachable"},
      {SyncOutcome::sessionRefused, "syncSessionRefused"}, {SyncOutcome::timedOut, "syncTimedOut"},
  };
  const auto head = heads.find(kind);
  QString text = uiText(head != heads.end() ? head->second : QStringLiteral("syncFailedGeneric"));
  const QMap<QString, QString> counts{{"total", QString::number(total)},
                                      {"queued", QString::number(queued)},
                                      {"refused", QString::number(refused)}};
  // A count of zero leaves its sentence out: 5 in total, 3 queued and 0 refused give the reason
  // and the queued sentence only.
  if (queued > 0) text += " " + uiText("syncStillQueued", {}, counts);
  if (refused > 0) text += " " + uiText("syncRefusedByServer", {}, counts);
  return text;
}

}  // namespace tenvora
