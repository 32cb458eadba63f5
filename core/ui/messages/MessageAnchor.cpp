/*
 * Keeps two lists shared by the whole program, page headers and the messages on show, from which a
 * message works out where to stand. messageTop gives the start of the area below the headers and
 * topMessageOffset adds the bands of earlier messages in the same window. Joining and leaving go
 * through addTopMessage and removeTopMessage, and leaving calls the place callbacks of the
 * messages that remain.
 */
#include "core/ui/messages/MessageAnchor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tenvora {
namespace {
QList<QPointer<QWidget>>& anchors() {
  static QList<QPointer<QWidget>> list;
  return list;
}

struct TopMessage {
  const QWidget* message;
  QPointer<QWidget> window;
  std::function<int()> bandHeight;
  std::function<void()> place;
};

std::vector<TopMessage>& topMessages() {
  static std::vector<TopMessage> list;
  return list;
}
}  // namespace

void setMessageAnchor(QWidget* header) {
  if (!header) return;
  auto& list = anchors();
  // A deleted header leaves a null QPointer behind; these are cleared here, whenever another
  // header registers.
  list.removeAll(nullptr);
  if (!list.contains(header)) list.append(header);
}

int messageTop(const QWidget* window) {
  int top = 0;
  if (!window) return top;
  // Only visible headers of this window count, so pages out of view do not push messages down.
  // With header bottoms at 56 and 96 the result is 96.
  for (const QPointer<QWidget>& header : anchors())
    if (header && header->isVisible() && header->window() == window)
      top = std::max(top, header->mapTo(window, QPoint(0, header->height())).y());
  return top;
}

void addTopMessage(QWidget* message, QWidget* window, std::function<int()> bandHeight, std::function<void()> place) {
  if (!message) return;
  // A message that joins again goes to the end of the stack, so its band is never counted twice.
  removeTopMessage(message);
  topMessages().push_back({message, window, std::move(bandHeight), std::move(place)});
  // The captured pointer serves only as a key to compare, so it may be used while the message is
  // being destroyed.
  QObject::connect(message, &QObject::destroyed, [message] { removeTopMessage(message); });
}

void removeTopMessage(const QWidget* message) {
  auto& list = topMessages();
  const auto it = std::find_if(list.begin(), list.end(), [message](const TopMessage& m) { return m.message == message; });
  if (it == list.end()) return;
  const QWidget* window = it->window.data();
  // Erased before the callbacks run, so the offsets they ask for no longer include this band.
  list.erase(it);
  // Copied first: placing one may add or remove another.
  std::vector<std::function<void()>> places;
  for (const TopMessage& m : list)
    if (m.window.data() == window && m.place) places.push_back(m.place);
  for (const auto& place : places) place();
}

int topMessageOffset(const QWidget* message) {
  const auto& list = topMessages();
  const auto it = std::find_if(list.begin(), list.end(), [message](const TopMessage& m) { return m.message == message; });
  // A message that has not joined has no place in the order and gets 0.
  if (it == list.end()) return 0;
  int offset = 0;
  // Earlier bands add up: with bands of 64 and 75 before it, a third message starts 139 lower.
  for (auto m = list.begin(); m != it; ++m)
    if (m->window.data() == it->window.data() && m->bandHeight) offset += m->bandHeight();
  return offset;
}

}  // namespace tenvora
