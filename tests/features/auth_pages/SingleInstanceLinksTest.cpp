#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>

#include "app/links/SingleInstanceLinks.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

constexpr auto kInvite = "tenvora://invite?type=invite&access_token=a1&refresh_token=r1";

TEST(SingleInstanceLinks, TheStartLinkIsTheFirstAppLinkArgument) {
  const std::vector<std::pair<QStringList, std::optional<std::string>>> cases{
      {{"tenvora"}, std::nullopt},
      {{"tenvora", "--flag", "https://example.com"}, std::nullopt},
      {{"tenvora", "--flag", kInvite, "tenvora://other"}, std::string(kInvite)},
      {{"TENVORA://invite?type=invite"}, std::nullopt},  // the program's own name is no argument
      {{"tenvora", "TENVORA://invite?type=invite"}, std::string("TENVORA://invite?type=invite")},
      {{"tenvora", "tenvora://" + QString(9000, 'x')}, std::nullopt},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(SingleInstanceLinks::startLinkFrom(args), expected) << args.join(' ').toStdString();
}

TEST(SingleInstanceLinks, NamesDifferPerProductFolder) {
  EXPECT_NE(SingleInstanceLinks::serverName("/tmp/a"), SingleInstanceLinks::serverName("/tmp/b"));
  EXPECT_EQ(SingleInstanceLinks::serverName("/tmp/a"), SingleInstanceLinks::serverName("/tmp/a/"));
}

class RunningInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    name = SingleInstanceLinks::serverName(dir.path());
    SingleInstanceLinks::Role role{};
    first = SingleInstanceLinks::claim(name, std::nullopt, role);
    ASSERT_EQ(role, SingleInstanceLinks::Role::primary);
    ASSERT_TRUE(first->isListening());
    sub = first->listen([this](const std::string& link) { received.push_back(link); });
    first->setOnRaise([this] { ++raised; });
  }
  // Writes raw bytes as another program on this machine could.
  void sendRaw(const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
    waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 300);
  }

  QTemporaryDir dir;
  QString name;
  std::unique_ptr<SingleInstanceLinks> first;
  Subscription sub;
  std::vector<std::string> received;
  int raised = 0;
};

TEST_F(RunningInstance, ASecondStartForwardsItsLinkOrRaisesTheWindow) {
  SingleInstanceLinks::Role role{};
  EXPECT_EQ(SingleInstanceLinks::claim(name, std::string(kInvite), role), nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::forwarded);
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{kInvite});

  EXPECT_EQ(SingleInstanceLinks::claim(name, std::nullopt, role), nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::forwarded);
  EXPECT_TRUE(waitUntil([&] { return raised == 2; }));
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(RunningInstance, IgnoresAnythingButAnInvitation) {
  EXPECT_TRUE(SingleInstanceLinks::forward(name, std::string("tenvora://invite?type=other&refresh_token=r")));
  sendRaw("GARBAGE\n");
  sendRaw(QByteArray("LINK ") + QByteArray(SingleInstanceLinks::kMaxMessageBytes + 100, 'x'));
  sendRaw("\xff\xfe\x00\n");
  EXPECT_TRUE(SingleInstanceLinks::forward(name, std::string(kInvite)));
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  drainEvents();
  EXPECT_EQ(received, std::vector<std::string>{kInvite});
  EXPECT_EQ(raised, 1);
}

TEST(SingleInstanceLinks, AStaleSocketOfACrashedInstanceIsTakenOver) {
  QTemporaryDir dir;
  const QString name = SingleInstanceLinks::serverName(dir.path());
  SingleInstanceLinks::Role role{};
  auto first = SingleInstanceLinks::claim(name, std::nullopt, role);
  first.reset();  // gone without a trace
  auto second = SingleInstanceLinks::claim(name, std::string(kInvite), role);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::primary);
  EXPECT_TRUE(second->isListening());
  EXPECT_EQ(second->initialLink(), std::string(kInvite));
}

}  // namespace
}  // namespace tenvora::test
