/*
 * Turns the text of a socket message into typed values in two stages. The first stage checks the
 * nesting, parses the text and splits it into topic, event, refs and payload. The other two
 * decoders take such a payload and read either a join's answer or a row change from it. They share
 * two lenient lookups, so a field of the wrong kind becomes a default instead of an exception.
 */
#include "core/backend/realtime/RealtimeFrame.h"

#include "core/foundation/AppLog.h"
#include "core/foundation/ValueBounds.h"

namespace tenvora {
namespace {

// A row sits four levels into a frame (frame, "payload", "data", "record"); its values keep the rows' bound.
constexpr std::size_t kMaxFrameDepth = kMaxJsonDepth + 4;

// The kind counts as well as the presence: a "ref" sent as the number 5 reads as the fallback, not
// as "5".
std::string textAt(const Json& object, const char* key, std::string fallback = {}) {
  if (!object.is_object()) return fallback;
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

Json objectAt(const Json& object, const char* key) {
  if (!object.is_object()) return Json::object();
  const auto it = object.find(key);
  return it != object.end() && it->is_object() ? *it : Json::object();
}

// An unknown type counts as an update, so the change is still delivered.
RowChangeEvent eventFromText(const std::string& text) {
  if (text == "INSERT") return RowChangeEvent::insert;
  if (text == "DELETE") return RowChangeEvent::remove;
  return RowChangeEvent::update;
}

}  // namespace

std::optional<RealtimeFrame> decodeRealtimeFrame(std::string_view text) {
  // Measured on the raw text, so an overly deep message is dropped before the parser builds
  // anything from it.
  if (jsonTextDeeperThan(text, kMaxFrameDepth)) {
    appLog("⚠️ Ignored a realtime frame nested deeper than " + std::to_string(kMaxFrameDepth) + " levels",
           LogLevel::warning);
    return std::nullopt;
  }
  // With exceptions off, broken text parses to a discarded value, which is not an object and so
  // ends in the next check.
  const Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  RealtimeFrame frame;
  frame.topic = textAt(message, "topic");
  frame.event = textAt(message, "event");
  frame.ref = textAt(message, "ref");
  frame.joinRef = textAt(message, "join_ref");
  frame.payload = objectAt(message, "payload");
  return frame;
}

JoinReply decodeJoinReply(const Json& payload) {
  JoinReply reply;
  const Json response = objectAt(payload, "response");
  reply.ok = textAt(payload, "status") == "ok";
  if (!reply.ok) {
    reply.reason = textAt(response, "reason", "join refused");
    return reply;
  }
  if (const auto it = response.find("postgres_changes"); it != response.end() && it->is_array()) {
    // An entry without an integer id still takes its place as none, because position ties an id to
    // the requested binding: [{"id":7},{}] gives 7 and none.
    for (const auto& binding : *it) {
      const auto id = binding.is_object() ? binding.find("id") : binding.end();
      reply.bindingIds.push_back(binding.is_object() && id != binding.end() && id->is_number_integer()
                                     ? std::optional<std::int64_t>(id->get<std::int64_t>())
                                     : std::nullopt);
    }
  }
  return reply;
}

// Ids that are not integers are dropped here, since their position carries no meaning: [3,"x",9]
// gives 3 and 9.
ChangeDelivery decodeChangeDelivery(const Json& payload) {
  ChangeDelivery delivery;
  const Json data = objectAt(payload, "data");
  RowChange& change = delivery.change;
  change.type = eventFromText(textAt(data, "type", "UPDATE"));
  change.schema = textAt(data, "schema");
  change.table = textAt(data, "table");
  change.record = objectAt(data, "record");
  change.oldRecord = objectAt(data, "old_record");
  change.commitTimestamp = textAt(data, "commit_timestamp");
  if (payload.is_object())
    if (const auto it = payload.find("ids"); it != payload.end() && it->is_array())
      for (const auto& id : *it)
        if (id.is_number_integer()) delivery.bindingIds.push_back(id.get<std::int64_t>());
  return delivery;
}

}  // namespace tenvora
