/*
 * Feeds hand-written JSON to the realtime decoders and checks that input of an odd shape gives
 * empty or default fields, or no frame at all, instead of an exception. Raw text goes through
 * decodeRealtimeFrame first; the payload of a frame is what decodeJoinReply and
 * decodeChangeDelivery take. No server or event loop is involved.
 */
#include <gtest/gtest.h>

#include "core/backend/realtime/RealtimeFrame.h"

using namespace tenvora;

// Frames whose fields are of another kind than the service's once ended the app (an exception out of the
// socket's message handler); they now read as empty fields.
TEST(RealtimeFrame, FieldsOfAnotherKindReadAsEmpty) {
  const struct {
    const char* text;
    const char* topic;
    const char* event;
  } cases[] = {
      {R"({"topic":1,"event":"phx_reply"})", "", "phx_reply"},
      {R"({"topic":"realtime:u","event":["x"],"ref":7,"join_ref":null})", "realtime:u", ""},
      {R"({"topic":"realtime:u","event":"postgres_changes","payload":"text"})", "realtime:u", "postgres_changes"},
      {R"({"topic":"realtime:u","event":"postgres_changes","payload":[1,2]})", "realtime:u", "postgres_changes"},
  };
  for (const auto& c : cases) {
    const auto frame = decodeRealtimeFrame(c.text);
    ASSERT_TRUE(frame) << c.text;
    EXPECT_EQ(frame->topic, c.topic) << c.text;
    EXPECT_EQ(frame->event, c.event) << c.text;
    EXPECT_EQ(frame->ref, "") << c.text;
    EXPECT_EQ(frame->joinRef, "") << c.text;
    // A payload that is text, an array or absent is replaced by an object, so code after the
    // decoder can look up keys without checking its kind.
    EXPECT_TRUE(frame->payload.is_object()) << c.text;
  }
  // Text that is not a complete JSON object gives no frame: empty, an array, a bare string and an
  // object cut off.
  for (const char* text : {"", "[1]", "\"frame\"", "{\"topic\":"}) EXPECT_FALSE(decodeRealtimeFrame(text)) << text;
}

TEST(RealtimeFrame, JoinReplyOfAnOddShapeIsARefusalOrHasNoIds) {
  const auto reply = [](const char* payload) { return decodeJoinReply(Json::parse(payload)); };
  EXPECT_FALSE(reply(R"({"status":1})").ok);
  // A refusal without a readable reason gets this fixed text, whether the response is not an
  // object or its reason is not text.
  EXPECT_EQ(reply(R"({"status":"error","response":"nope"})").reason, "join refused");
  EXPECT_EQ(reply(R"({"status":"error","response":{"reason":5}})").reason, "join refused");
  EXPECT_EQ(reply(R"({"status":"error","response":{"reason":"unauthorized"}})").reason, "unauthorized");
  EXPECT_TRUE(reply(R"({"status":"ok","response":"x"})").bindingIds.empty());
  const JoinReply mixed = reply(R"({"status":"ok","response":{"postgres_changes":[{"id":7},3,{"id":"8"},{"id":9}]}})");
  ASSERT_TRUE(mixed.ok);
  // Unreadable entries keep their place as nullopt. The second is no object and the third has its
  // id as text; dropping them would move 9 from index 3 to index 1.
  EXPECT_EQ(mixed.bindingIds, (std::vector<std::optional<std::int64_t>>{7, std::nullopt, std::nullopt, 9}));
}

TEST(RealtimeFrame, RowChangeOfAnOddShapeKeepsWhatItCanRead) {
  const ChangeDelivery odd = decodeChangeDelivery(
      Json::parse(R"({"data":{"type":3,"table":"users","record":[1],"old_record":"x","commit_timestamp":1},
                      "ids":[1,"2",3.5,4]})"));
  // A type that is not text falls back to update.
  EXPECT_EQ(odd.change.type, RowChangeEvent::update);
  EXPECT_EQ(odd.change.table, "users");
  EXPECT_EQ(odd.change.record, Json::object());
  EXPECT_EQ(odd.change.oldRecord, Json::object());
  EXPECT_EQ(odd.change.commitTimestamp, "");
  // Here unreadable ids are dropped, unlike in a join reply: "2" is text and 3.5 is no integer,
  // which leaves 1 and 4.
  EXPECT_EQ(odd.bindingIds, (std::vector<std::int64_t>{1, 4}));
  for (const char* payload : {R"({"data":"x"})", R"({"data":null,"ids":{}})"}) {
    const ChangeDelivery d = decodeChangeDelivery(Json::parse(payload));
    EXPECT_EQ(d.change.table, "") << payload;
    EXPECT_TRUE(d.bindingIds.empty()) << payload;
  }
}

// A frame 20,000 levels deep once overflowed the stack in the decoder; a row's value nests as deep as rows may.
TEST(RealtimeFrame, AFrameNestedDeeperThanARowMayBeIsRefusedBeforeDecoding) {
  // Wraps the value 1 in the given number of brackets and puts it in a row's owners field. The
  // brackets in name are part of a string, not nesting, and the final four braces close record,
  // data, payload and frame.
  const auto frameAround = [](std::size_t levels, const std::string& open, const std::string& close) {
    std::string value;
    for (std::size_t i = 0; i < levels; ++i) value += open;
    value += "1";
    for (std::size_t i = 0; i < levels; ++i) value += close;
    return R"({"topic":"realtime:u","event":"postgres_changes","payload":{"data":{"record":{"owners":)" + value +
           R"(, "name":"[[[[{{{{"}}}})";
  };
  // The boundary is tried for arrays and objects alike: 32 levels around the value pass and 33 do
  // not. With the frame's own four levels that is 36 against 37.
  const struct {
    std::size_t levels;
    const char* open;
    const char* close;
    bool decoded;
  } cases[] = {
      {0, "", "", true},          {31, "[", "]", true},       {32, "[", "]", true},          {33, "[", "]", false},
      {32, "{\"a\":", "}", true}, {33, "{\"a\":", "}", false}, {20'000, "[", "]", false}, {20'000, "{\"k\":", "}", false},
  };
  for (const auto& c : cases) {
    const auto frame = decodeRealtimeFrame(frameAround(c.levels, c.open, c.close));
    EXPECT_EQ(frame.has_value(), c.decoded) << c.levels << c.open;
    if (frame) {
      EXPECT_TRUE(decodeChangeDelivery(frame->payload).change.record.contains("owners")) << c.levels;
    }
  }
}
