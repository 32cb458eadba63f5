/*
 * Checks how a running build number and the newest version row become a status, and what is then
 * done with it. CheckAppVersionUseCase gets the row from a repository and the build from a
 * callback, both scripted here. Its result has two users with opposite interests: the check at
 * start blocks only on a kill switch, while the prompt after sign-in covers optional and forced
 * updates and ignores a kill switch. The last tests cover the download address filter and the
 * reading of a row from JSON.
 */
#include <gtest/gtest.h>

#include "core/foundation/CrashReport.h"
#include "features/version/domain/VersionGate.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingCrashReporter.h"

using namespace tenvora;

namespace {

class FixedRepository final : public AppVersionRepository {
 public:
  explicit FixedRepository(Result<AppVersion> answer) : answer_(std::move(answer)) {}
  QCoro::Task<Result<AppVersion>> getLatestVersion() override {
    const Result<AppVersion> copy = answer_;
    co_return copy;
  }

 private:
  Result<AppVersion> answer_;
};

// The defaults leave both flags off and the message out, so a case names only what it changes:
// row(60, 50) has newest build 60 and oldest supported build 50.
AppVersion row(std::int64_t code, std::int64_t min, bool force = false, bool kill = false,
               std::optional<std::string> message = std::nullopt) {
  return {"windows", code, "2.0.0", min, force, kill, std::move(message), "https://example.test/tenvora.msi"};
}

// The build is passed as text because turning it into a number is part of the rule under test. A
// Failure can be given in place of a row.
Result<VersionCheckResult> check(Result<AppVersion> latest, std::string build, std::string version = "1.5.0") {
  CheckAppVersionUseCase useCase(std::make_shared<FixedRepository>(std::move(latest)),
                                 [=] { return Result<RunningBuild>(RunningBuild{version, build}); });
  return test::runTask(useCase());
}

}  // namespace

TEST(VersionGate, StatusRule) {
  struct Case {
    std::string build;
    AppVersion latest;
    AppVersionStatus status;
    std::optional<std::string> message;
  };
  // With newest 60 and minimum 50, build 57 is optional, 45 is forced because it is under 50, and
  // 60 is current even with the force flag set. Text that is no whole number counts as 0: "1.2" is
  // under a minimum of 1 and so forced, yet "abc" passes against 0 and 0. A kill switch beats
  // everything, even build 99. A message in the row replaces the default text for the status.
  const std::vector<Case> cases{
      {"57", row(60, 50), AppVersionStatus::optionalUpdate, "A new version is available!"},
      {"45", row(60, 50), AppVersionStatus::forceUpdate, "You must update to continue using the app."},
      {"57", row(60, 50, true), AppVersionStatus::forceUpdate, "A critical update is available."},
      {"60", row(60, 50, true), AppVersionStatus::upToDate, std::nullopt},
      {"61", row(60, 50), AppVersionStatus::upToDate, std::nullopt},
      {"1.2", row(60, 1), AppVersionStatus::forceUpdate, "You must update to continue using the app."},
      {"", row(60, 1), AppVersionStatus::forceUpdate, "You must update to continue using the app."},
      {"abc", row(0, 0), AppVersionStatus::upToDate, std::nullopt},
      {"99", row(60, 50, false, true), AppVersionStatus::killSwitch, "This version of the app is no longer supported."},
      {"45", row(60, 50, true, false, "Please update"), AppVersionStatus::forceUpdate, "Please update"},
      {"57", row(60, 50, false, false, "Please update"), AppVersionStatus::optionalUpdate, "Please update"},
      {"57", row(60, 50, false, true, "Gone"), AppVersionStatus::killSwitch, "Gone"},
  };
  for (const auto& c : cases) {
    const auto result = check(c.latest, c.build);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().status, c.status) << c.build;
    EXPECT_EQ(result.value().message, c.message) << c.build;
  }
}

TEST(VersionGate, WhichFieldsAreFilled) {
  // An update carries both version names, a kill switch leaves them empty but keeps message and
  // address, and an up-to-date build gives a result with nothing filled in.
  EXPECT_EQ(check(row(60, 50), "57").value(),
            (VersionCheckResult{AppVersionStatus::optionalUpdate, "1.5.0", "2.0.0", "A new version is available!",
                                "https://example.test/tenvora.msi"}));
  EXPECT_EQ(check(row(60, 50, false, true), "57").value(),
            (VersionCheckResult{AppVersionStatus::killSwitch, std::nullopt, std::nullopt,
                                "This version of the app is no longer supported.",
                                "https://example.test/tenvora.msi"}));
  EXPECT_EQ(check(row(60, 50), "70").value(), VersionCheckResult{});
}

TEST(VersionGate, FailuresComeBackAsValues) {
  // A repository failure passes through unchanged, while a failure to read the local build gets a
  // prefix that tells the two apart.
  EXPECT_EQ(check(Failure::server("Database error: boom"), "57").failure().message, "Database error: boom");
  CheckAppVersionUseCase noBuild(std::make_shared<FixedRepository>(row(60, 50)),
                                 [] { return Result<RunningBuild>(Failure::server("no package")); });
  EXPECT_EQ(test::runTask(noBuild()).failure().message, "Could not read local app version: no package");
}

TEST(VersionGate, StartOnlyBlocksOnAKillSwitch) {
  // The check at start takes a function that makes the use case, not the use case itself, so an
  // error while making it falls inside the check as well. Build 10 is below the minimum of 50 used
  // here, which makes the row without a kill switch a forced update.
  auto useCaseFor = [](Result<AppVersion> latest) {
    return [latest] {
      return std::make_shared<CheckAppVersionUseCase>(std::make_shared<FixedRepository>(latest), [] {
        return Result<RunningBuild>(RunningBuild{"1.0.0", "10"});
      });
    };
  };
  EXPECT_EQ(test::runTask(checkVersionAtStart(useCaseFor(row(60, 50, false, true, "Stop")))),
            (VersionGateOutcome{true, "Stop", "https://example.test/tenvora.msi"}));
  EXPECT_EQ(test::runTask(checkVersionAtStart(useCaseFor(row(60, 50)))), VersionGateOutcome{});  // forced: not here

  auto reporter = std::make_shared<test::RecordingCrashReporter>();
  // The reporter is set for the whole process, so it has to be taken out again at the end of the
  // test.
  setCrashReporter(reporter);
  testing::internal::CaptureStderr();
  EXPECT_EQ(test::runTask(checkVersionAtStart(useCaseFor(Failure::server("An unexpected error occurred: offline")))),
            VersionGateOutcome{});
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "⚠️ CRITICAL: Version check failed on startup: An unexpected error occurred: offline"),
            std::string::npos);
  EXPECT_TRUE(reporter->exceptions.empty());  // a failure value is not reported

  testing::internal::CaptureStderr();
  // A throw while the use case is being made still ends in the default outcome, so the start goes
  // on. Unlike the failure value above, it also reaches the crash reporter, once and without a
  // hint.
  const auto thrown = test::runTask(checkVersionAtStart(
      []() -> std::shared_ptr<CheckAppVersionUseCase> { throw std::runtime_error("not registered"); }));
  EXPECT_EQ(thrown, VersionGateOutcome{});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("⚠️ Version check failed with exception: not registered"),
            std::string::npos);
  ASSERT_EQ(reporter->exceptions.size(), 1u);
  EXPECT_EQ(reporter->exceptions[0].exception.value, "not registered");
  EXPECT_TRUE(reporter->exceptions[0].hint.empty());
  setCrashReporter(nullptr);
}

TEST(VersionGate, AfterSignInPrompts) {
  const auto optional = updatePromptFor(check(row(60, 50), "57"));
  ASSERT_TRUE(optional);
  EXPECT_EQ(optional->title, "Update Available");
  EXPECT_FALSE(optional->forced);
  EXPECT_EQ(optional->dialogText(), "A new version is available!\n\nYour version: 1.5.0\nLatest version: 2.0.0");

  const auto forced = updatePromptFor(check(row(60, 50), "45"));
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->title, "Update Required");
  EXPECT_TRUE(forced->forced);

  // An empty prompt covers three different cases: nothing to update, a kill switch, and a check
  // that failed.
  EXPECT_FALSE(updatePromptFor(check(row(60, 50), "60")));
  EXPECT_FALSE(updatePromptFor(check(row(60, 50, false, true), "57")));  // a kill switch only counts at start
  EXPECT_FALSE(updatePromptFor(Result<VersionCheckResult>(Failure::server("offline"))));

  // The running version is absent here, so the version lines are dropped as a pair, although the
  // latest version is known.
  const UpdatePrompt noVersions{"Update Available", "A new version is available.", std::nullopt, "2.0.0", {}, false};
  EXPECT_EQ(noVersions.dialogText(), "A new version is available.");
}

TEST(VersionGate, OnlyHttpsDownloadAddressesOpen) {
  EXPECT_TRUE(isOpenableDownloadUrl("https://downloads.example.test/tenvora-2.0.msi"));
  // The refused values are a missing address, an empty one, plain http, other schemes, and https
  // with no host behind it. openDownloadUrl must refuse them itself and not rely on its caller
  // having asked first.
  for (const auto& url :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"http://x.test/a"},
        std::optional<std::string>{"file:///C:/Windows/System32/cmd.exe"},
        std::optional<std::string>{"javascript:alert(1)"}, std::optional<std::string>{"https://"},
        std::optional<std::string>{"ms-settings:"}}) {
    EXPECT_FALSE(isOpenableDownloadUrl(url)) << url.value_or("<none>");
    EXPECT_FALSE(openDownloadUrl(url));
  }
}

TEST(VersionGate, RowReading) {
  // A null flag reads as false, a null message as no message, and the extra created_at is ignored.
  const Json full = Json::parse(R"({"platform":"windows","version_code":60,"version_name":"2.0.0",
      "min_supported_version_code":50,"is_force_update":null,"is_kill_switch_active":true,
      "update_message":null,"download_url":"https://x.test/a","created_at":"2026-01-01T00:00:00Z"})");
  const auto read = AppVersionModel::fromJson(full);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), (AppVersion{"windows", 60, "2.0.0", 50, false, true, std::nullopt, "https://x.test/a"}));

  // Numbers are not converted: a code in quotes or with a fraction fails the row, as do a missing
  // minimum and a flag given as text.
  for (const char* broken : {R"({"platform":"windows","version_code":"60","version_name":"2","min_supported_version_code":1})",
                             R"({"platform":"windows","version_code":60,"version_name":"2"})",
                             R"({"platform":"windows","version_code":60,"version_name":"2","min_supported_version_code":1,"is_force_update":"yes"})",
                             R"({"platform":"windows","version_code":60.5,"version_name":"2","min_supported_version_code":1})"}) {
    EXPECT_FALSE(AppVersionModel::fromJson(Json::parse(broken)).ok()) << broken;
  }
}
