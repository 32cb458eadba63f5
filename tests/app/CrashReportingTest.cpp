/*
 * Checks what happens to a crash event before it is sent, and how log lines and bloc events turn
 * into breadcrumbs, messages or exceptions. The filter tests pass events straight to
 * filterCrashEvent. The log and observer tests install a recording reporter with setCrashReporter,
 * which is shared by the whole process, so each sets it back to null before its assertions can end
 * the test early.
 */
#include <gtest/gtest.h>

#include "app/crash/AppBlocObserver.h"
#include "app/crash/CrashReporting.h"
#include "core/foundation/AppLog.h"
#include "tests/support/RecordingCrashReporter.h"

using namespace tenvora;

namespace {
// Makes an event with one exception of type "Error"; the arguments left out stay unset, so a case
// can show which text the filter looks at.
CrashEvent withException(std::optional<std::string> value, std::optional<std::string> throwable = {},
                         std::optional<std::string> message = {}) {
  CrashEvent e;
  e.exceptions.push_back(CrashException{"Error", std::move(value), {}});
  e.throwable = std::move(throwable);
  e.message = std::move(message);
  return e;
}
}  // namespace

// The filter tests one text for noise: the first exception's value or, when that is missing, the
// throwable. "real error" is therefore kept although its message holds a noise text.
TEST(FilterCrashEvent, DropsExactlyTheNoiseTexts) {
  struct Case { CrashEvent event; bool dropped; const char* why; };
  CrashEvent plain;
  plain.message = "Something else";
  CrashEvent empty;
  std::vector<Case> cases = {
      {withException("A RenderFlex overflowed by 42 pixels on the right."), true, "second noise text"},
      {withException(std::nullopt, "at mouse_tracker.cpp:120"), true, "throwable when value missing"},
      {withException("#3 handler (mouse_tracker.cpp:88:12)"), true, "match anywhere"},
      {withException("a renderflex overflowed"), false, "case-sensitive"},
      {withException("real error", std::nullopt, "BoxConstraints forces an infinite width"), false,
       "only the first exception's value is tested"},
      {withException("!_debugDuringDeviceUpdate is not true"), true, "fifth text"},
      {plain, false, "no request, other message"},
      {empty, false, "nothing to test"},
  };
  // An empty result means the event was dropped. The reason is printed to tell the failing case.
  for (auto& c : cases) EXPECT_EQ(!filterCrashEvent(c.event, {}).has_value(), c.dropped) << c.why;
}

// Only the token's value is replaced: "abc.def" ends at the "&", so "&x=1" and "type=invite" stay
// readable in the report.
TEST(FilterCrashEvent, StripsSecretHeadersAndTokens) {
  CrashEvent e;
  e.message = "failed with refresh_token=abc.def&x=1";
  e.request = CrashRequest{"https://h/auth?access_token=SECRET&type=invite", "GET",
                           {{"Authorization", "Bearer T"}, {"apikey", "K"}, {"Cookie", "c"}, {"Accept", "*/*"}}};
  auto out = filterCrashEvent(e, {});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->request->headers, (std::map<std::string, std::string>{{"Accept", "*/*"}}));
  EXPECT_EQ(out->request->url, "https://h/auth?access_token=[Filtered]&type=invite");
  EXPECT_EQ(*out->message, "failed with refresh_token=[Filtered]&x=1");
  // In JSON the value ends at its closing quote, so the text still parses after scrubbing.
  EXPECT_EQ(scrubTokens(R"({"access_token": "abc"})"), R"({"access_token": "[Filtered]"})");
}

// Debug and default-level lines become breadcrumbs, a warning becomes a message and an error
// becomes an exception, so each line lands in exactly one list.
TEST(AppLog, RoutesLevelsToTheCrashReporter) {
  auto rec = std::make_shared<test::RecordingCrashReporter>();
  setCrashReporter(rec);
  appLog("d", LogLevel::debug);
  appLog("i");
  appLog("w", LogLevel::warning);
  appLog("Error in X: boom", LogLevel::error);
  setCrashReporter(nullptr);
  ASSERT_EQ(rec->breadcrumbs.size(), 2u);
  EXPECT_EQ(rec->breadcrumbs[0].level, CrashBreadcrumbLevel::debug);
  EXPECT_EQ(rec->breadcrumbs[1].message, "i");
  EXPECT_FALSE(rec->breadcrumbs[1].category);
  EXPECT_EQ(rec->messages, std::vector<std::string>{"w"});
  ASSERT_EQ(rec->exceptions.size(), 1u);
  EXPECT_EQ(rec->exceptions[0].exception.value, "Error in X: boom");
  // The hint repeats the whole log line.
  EXPECT_EQ(rec->exceptions[0].hint, (CrashHint{{"log_message", "Error in X: boom"}}));
}

TEST(AppBlocObserver, TransitionBreadcrumbAndErrorHint) {
  auto rec = std::make_shared<test::RecordingCrashReporter>();
  setCrashReporter(rec);
  AppBlocObserver observer;
  observer.onTransition("LeaseBloc", "RecordPayment", "LeaseSuccess");
  // The empty third argument adds nothing to the hint, which holds the bloc's name alone.
  observer.onError("LeaseBloc", "boom", "");
  setCrashReporter(nullptr);
  ASSERT_EQ(rec->breadcrumbs.size(), 1u);
  EXPECT_EQ(rec->breadcrumbs[0].message, "State Change: LeaseBloc");
  EXPECT_EQ(rec->breadcrumbs[0].category, "bloc");
  EXPECT_EQ(*rec->breadcrumbs[0].data, (Json{{"event", "RecordPayment"}, {"nextState", "LeaseSuccess"}}));
  ASSERT_EQ(rec->exceptions.size(), 1u);
  EXPECT_EQ(rec->exceptions[0].hint, (CrashHint{{"bloc", "LeaseBloc"}}));
}

// The key before "@" is left out and the last path part becomes the project: "/42" gives
// "/api/42/envelope/". An empty address or one without a key gives an empty string.
TEST(CrashReportSender, EnvelopeAddressFromDsn) {
  EXPECT_EQ(CrashReportSender::envelopeUrl("https://0123456789abcdef0123456789abcdef@o1.example.org/42"),
            "https://o1.example.org/api/42/envelope/");
  EXPECT_EQ(CrashReportSender::envelopeUrl(""), "");
  EXPECT_EQ(CrashReportSender::envelopeUrl("https://example.org/42"), "");
}
