/*
 * Exercises SingleInstanceLinks end to end over real local sockets: the socket paths are worked
 * out from a product and a runtime folder, the first claim on them becomes primary, and a later
 * claim hands its link to that instance and returns null. The fixture keeps one primary alive in
 * the test's own process, so sender and receiver share a thread and links show up only while
 * events run; hence the waits before the expectations. The tests about foreign accounts fork a
 * child that changes its user id and talks to the parent through two pipes. Folder modes are part
 * of the setup, so tests that change them set them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/links/SingleInstanceLinks.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

constexpr auto kInvite = "tenvora://invite?type=invite&access_token=a1&refresh_token=r1";

TEST(SingleInstanceLinks, TheStartLinkIsTheFirstAppLinkArgument) {
  // The last case is 9010 characters long (10 for the scheme and 9000 of filler) and yields no
  // link at all rather than a shortened one. The third shows that a later app link does not
  // replace the first.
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
  // Two folders must not share a name, while a trailing slash must not split one folder into two
  // instances.
  EXPECT_NE(SingleInstanceLinks::serverName("/tmp/a"), SingleInstanceLinks::serverName("/tmp/b"));
  EXPECT_EQ(SingleInstanceLinks::serverName("/tmp/a"), SingleInstanceLinks::serverName("/tmp/a/"));
}

// The socket lives only in folders no other user can open: the runtime folder when it is private,
// else (and after it) a private folder in the product folder.
TEST(SingleInstanceLinks, TheSocketFoldersAreThisUsersAlone) {
  QTemporaryDir product;
  QTemporaryDir runtime;
  const QString own = QDir(product.path()).filePath(".instance");
  const QString leaf = SingleInstanceLinks::serverName(product.path());
  const struct {
    const char* what;
    QString runtimeFolder;
    mode_t mode;
    QStringList expected;
  } cases[] = {
      {"a private runtime folder", runtime.path(), 0700, {runtime.path() + "/" + leaf, own + "/" + leaf}},
      {"a runtime folder others may open", runtime.path(), 0755, {own + "/" + leaf}},
      {"no runtime folder", QString(), 0700, {own + "/" + leaf}},
      {"a runtime folder that is not there", runtime.path() + "/gone", 0700, {own + "/" + leaf}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set afresh for every case because the runtime folder is shared and keeps the mode of the
    // case before: without it the 0755 of the second case would still hold in the third.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), c.mode), 0);
    EXPECT_EQ(SingleInstanceLinks::socketPaths(product.path(), c.runtimeFolder), c.expected);
    // Checked after socketPaths has run. Masking leaves just the group and other bits for reading
    // and entering, so the owner's own bits do not matter.
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
  }
}

// Members are destroyed in reverse order: the subscription ends before the instance, and the
// instance goes before the temporary folders that hold its socket.
class RunningInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    name = SingleInstanceLinks::socketPaths(dir.path(), runtime.path());
    SingleInstanceLinks::Role role{};
    first = SingleInstanceLinks::claim(name, std::nullopt, role);
    // A fatal failure here keeps the test body from running, so the tests may use the instance
    // without checking it for null.
    ASSERT_EQ(role, SingleInstanceLinks::Role::primary);
    ASSERT_TRUE(first->isListening());
    sub = first->listen([this](const std::string& link) { received.push_back(link); });
    first->setOnRaise([this] { ++raised; });
  }
  // Writes raw bytes as another program on this machine could.
  void sendRaw(const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(first->listeningPath());
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
    // Gives the instance time to read and hang up. The result is not checked: a connection left
    // open costs 300 ms and does not fail the test.
    waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 300);
  }

  QTemporaryDir dir;
  QTemporaryDir runtime;
  QStringList name;
  std::unique_ptr<SingleInstanceLinks> first;
  Subscription sub;
  std::vector<std::string> received;
  int raised = 0;
};

TEST_F(RunningInstance, ASecondStartForwardsItsLinkOrRaisesTheWindow) {
  SingleInstanceLinks::Role role{};
  EXPECT_EQ(SingleInstanceLinks::claim(name, std::string(kInvite), role), nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::forwarded);
  // The forwarding start is already done here, but the handler runs from this process's own event
  // loop, so the link has to be waited for.
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{kInvite});

  EXPECT_EQ(SingleInstanceLinks::claim(name, std::nullopt, role), nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::forwarded);
  // Two, not one: the forwarded link raised the window the first time, and this start without a
  // link the second.
  EXPECT_TRUE(waitUntil([&] { return raised == 2; }));
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(RunningInstance, IgnoresAnythingButAnInvitation) {
  // True although the link is then ignored: the result speaks of handing the message over, not of
  // its being accepted.
  EXPECT_TRUE(SingleInstanceLinks::forward(name, std::string("tenvora://invite?type=other&refresh_token=r")));
  sendRaw("GARBAGE\n");
  // Five bytes of prefix plus the limit plus 100, and no line end, so the message is over the
  // limit before it could be complete.
  sendRaw(QByteArray("LINK ") + QByteArray(SingleInstanceLinks::kMaxMessageBytes + 100, 'x'));
  sendRaw("\xff\xfe\x00\n");
  // A good invitation goes last as a marker: once it has arrived and the events are drained,
  // anything wrongly accepted before it would be in the list too.
  EXPECT_TRUE(SingleInstanceLinks::forward(name, std::string(kInvite)));
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  drainEvents();
  EXPECT_EQ(received, std::vector<std::string>{kInvite});
  EXPECT_EQ(raised, 1);
}

TEST_F(RunningInstance, ALinkArrivesWhileTheSocketFolderIsUnwritable) {
  const QByteArray folder = QFile::encodeName(runtime.path());
  ASSERT_EQ(first->listeningPath(), name.front());
  // Without write permission entries can be neither added to nor removed from the folder, but a
  // socket already in it can still be reached.
  ASSERT_EQ(chmod(folder.constData(), 0500), 0);
  SingleInstanceLinks::Role role{};
  EXPECT_EQ(SingleInstanceLinks::claim(name, std::string(kInvite), role), nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::forwarded);
  EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
  EXPECT_TRUE(QFileInfo::exists(name.front())) << "the running instance's socket stays";
  // Writable again before the instance is dropped and the next paths are worked out.
  ASSERT_EQ(chmod(folder.constData(), 0700), 0);

  // A start that finds the folder unwritable and no instance listens where it may; a link still reaches it.
  first.reset();
  // A new product folder gives a new socket name, so nothing of the first instance can answer for
  // the second.
  QTemporaryDir product;
  const QStringList paths = SingleInstanceLinks::socketPaths(product.path(), runtime.path());
  ASSERT_EQ(chmod(folder.constData(), 0500), 0);
  auto second = SingleInstanceLinks::claim(paths, std::nullopt, role);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isListening());
  std::vector<std::string> links;
  auto s = second->listen([&](const std::string& link) { links.push_back(link); });
  EXPECT_TRUE(SingleInstanceLinks::forward(paths, std::string(kInvite)));
  EXPECT_TRUE(waitUntil([&] { return links.size() == 1; }));
  // The temporary folder can be emptied at the end only while it is writable.
  ASSERT_EQ(chmod(folder.constData(), 0700), 0);
}

TEST(SingleInstanceLinks, AStaleSocketOfACrashedInstanceIsTakenOver) {
  QTemporaryDir dir;
  // With no runtime folder the list holds a single path, so both claims compete for the same name.
  const QStringList name = SingleInstanceLinks::socketPaths(dir.path(), QString());
  SingleInstanceLinks::Role role{};
  auto first = SingleInstanceLinks::claim(name, std::nullopt, role);
  first.reset();  // gone without a trace
  auto second = SingleInstanceLinks::claim(name, std::string(kInvite), role);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(role, SingleInstanceLinks::Role::primary);
  EXPECT_TRUE(second->isListening());
  // A primary has nobody to forward to, so the link it was started with is kept for it to pick up.
  EXPECT_EQ(second->initialLink(), std::string(kInvite));
}

// Another account of the machine, played by a child of this root-run test: it listens at a path (or leaves a
// plain file of its own there), or connects to one and writes, as that account; it reports whether any byte
// reached it.
class OtherAccount {
 public:
  // Serves as user id and group id alike, and is the owner the tests look for on the entry.
  static constexpr uid_t kUid = 65534;
  enum class Does { listens, leavesAFile, connectsAndWrites };

  OtherAccount(const QString& path, Does does, const QByteArray& bytes = {}) {
    const QByteArray where = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and the copy stops one byte short of the field, so the path stays
    // terminated; a longer path would be cut.
    std::memcpy(address.sun_path, where.constData(), std::min<size_t>(where.size(), sizeof address.sun_path - 1));
    if (pipe(control_) != 0 || pipe(report_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) run(address, does, bytes);
    close(control_[0]);
    // The parent must give up its copy of the writing end: otherwise the read below would wait
    // forever for a child that exited before reporting.
    close(report_[1]);
    char ready = 0;
    // Blocks until the child has finished its setup, so the entry exists, or the bytes are
    // written, once the constructor returns. End of file means the setup failed.
    ready_ = read(report_[0], &ready, 1) == 1 && ready == 'R';
  }
  ~OtherAccount() { received(); }
  bool ready() const { return ready_; }
  // Ends the other account's process; true when any byte reached it.
  bool received() {
    // Only the first call asks the child; after it the process id is -1, so the destructor's call
    // does nothing.
    if (pid_ <= 0) return false;
    char answer = 0;
    if (write(control_[1], "q", 1) == 1 && read(report_[0], &answer, 1) != 1) answer = 0;
    // Reaps the child, so that no zombie is left behind.
    waitpid(pid_, nullptr, 0);
    close(control_[1]);
    close(report_[0]);
    pid_ = -1;
    got_ = answer == 'Y';
    return got_;
  }

 private:
  // Only async-signal-safe calls from here on: the parent has threads.
  [[noreturn]] void run(const sockaddr_un& address, Does does, const QByteArray& bytes) {
    close(control_[1]);
    close(report_[0]);
    int fd = -1;
    if (does == Does::listens) {
      fd = socket(AF_UNIX, SOCK_STREAM, 0);
      // Bound while still root, since the other account may not enter the private folder; the
      // ownership is handed over next.
      if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(1);
      if (chown(address.sun_path, kUid, kUid) != 0) _exit(1);
    } else if (does == Does::leavesAFile) {
      const int file = open(address.sun_path, O_CREAT | O_WRONLY, 0600);
      if (file < 0 || fchown(file, kUid, kUid) != 0) _exit(1);
      close(file);
    }
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (setgid(kUid) != 0 || setuid(kUid) != 0) _exit(1);
    // Listening starts after the switch, so on Linux the kernel records the other account as the
    // peer that a connecting process sees.
    if (does == Does::listens && listen(fd, 8) != 0) _exit(1);
    if (does == Does::connectsAndWrites) {
      fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(1);
      if (write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) _exit(1);
      close(fd);
      // Marks that there is no listener, so the poll below watches just the control pipe.
      fd = -1;
    }
    if (write(report_[1], "R", 1) != 1) _exit(1);
    bool got = false;
    // Slot 0 is the control pipe, slot 1 the listener if there is one, and the rest accepted
    // connections, up to 14 of them.
    pollfd fds[16]{};
    nfds_t count = 1;
    fds[0] = {control_[0], POLLIN, 0};
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    while (poll(fds, count, -1) > 0 && !(fds[0].revents & POLLIN)) {
      // The count may grow inside this loop; a slot just added has no events yet and is passed
      // over until the next poll.
      for (nfds_t i = 1; i < count; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        if (fds[i].fd == fd) {
          const int connection = accept(fd, nullptr, nullptr);
          if (connection >= 0 && count < 16) fds[count++] = {connection, POLLIN, 0};
        } else {
          char buffer[256];
          const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
          if (n > 0) got = true;
          // poll skips negative descriptors, so a finished connection keeps its slot without
          // waking the loop again. A connection closed without data does not count as a byte
          // received.
          if (n <= 0) fds[i].fd = -1;
        }
      }
    }
    if (write(report_[1], got ? "Y" : "N", 1) != 1) _exit(1);
    // Leaves without running the exit handlers and destructors copied from the parent.
    _exit(0);
  }

  pid_t pid_ = -1;
  int control_[2]{-1, -1};
  int report_[2]{-1, -1};
  bool ready_ = false;
  bool got_ = false;
};

// What another account leaves at the socket's name is not the running instance: the start goes on and listens in
// the next private folder, no link reaches the other account, and a later start of this user's finds this one.
TEST(SingleInstanceLinks, AnotherAccountsEntryAtTheNameGetsNoLinkAndStopsNoStart) {
  if (geteuid() != 0) GTEST_SKIP() << "plays another account: needs root";
  for (const auto does : {OtherAccount::Does::listens, OtherAccount::Does::leavesAFile}) {
    SCOPED_TRACE(does == OtherAccount::Does::listens ? "listening socket" : "plain file");
    QTemporaryDir product;
    QTemporaryDir runtime;
    const QStringList paths = SingleInstanceLinks::socketPaths(product.path(), runtime.path());
    // Temporary folders are created private, so both candidates are offered and there is a second
    // one to fall back on.
    ASSERT_EQ(paths.size(), 2);
    OtherAccount other(paths.front(), does);
    ASSERT_TRUE(other.ready());

    SingleInstanceLinks::Role role{};
    auto mine = SingleInstanceLinks::claim(paths, std::string(kInvite), role);
    ASSERT_NE(mine, nullptr) << "the start goes on";
    EXPECT_EQ(role, SingleInstanceLinks::Role::primary);
    EXPECT_EQ(mine->listeningPath(), paths.back());
    EXPECT_EQ(mine->initialLink(), std::string(kInvite));
    // The owner tells whether the entry was replaced: one created by this test would belong to
    // root.
    EXPECT_EQ(QFileInfo(paths.front()).ownerId(), OtherAccount::kUid) << "another user's entry is left alone";

    std::vector<std::string> links;
    auto sub = mine->listen([&](const std::string& link) { links.push_back(link); });
    EXPECT_EQ(SingleInstanceLinks::claim(paths, std::string(kInvite), role), nullptr);
    EXPECT_EQ(role, SingleInstanceLinks::Role::forwarded);
    EXPECT_TRUE(waitUntil([&] { return links.size() == 1; }));
    // Asked last, so the answer covers the first start as well as the later one that forwards.
    EXPECT_FALSE(other.received()) << "not one byte went to the other account";
  }
}

// A process of another account that reaches the running instance's socket is not heard.
TEST_F(RunningInstance, ALinkFromAnotherAccountIsDroppedUnread) {
  if (geteuid() != 0) GTEST_SKIP() << "plays another account: needs root";
  // Opened up for the other account to get as far as the socket at all.
  ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0711), 0);
  // Connecting to a socket needs write permission on it, besides the right to pass through the
  // folder.
  ASSERT_EQ(chmod(QFile::encodeName(first->listeningPath()).constData(), 0777), 0);
  // A well-formed invitation, so the sender's account is the one reason left to drop it.
  const std::string stolen = "tenvora://invite?type=invite&access_token=other&refresh_token=other";
  {
    OtherAccount other(first->listeningPath(), OtherAccount::Does::connectsAndWrites,
                       QByteArray("LINK ") + QByteArray::fromStdString(stolen) + "\n");
    // Ready means that the whole message was written and the connection closed, so it is queued
    // ahead of the user's own link below.
    ASSERT_TRUE(other.ready());
  }
  ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
  EXPECT_TRUE(SingleInstanceLinks::forward(name, std::string(kInvite)));
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  drainEvents();
  EXPECT_EQ(received, std::vector<std::string>{kInvite});
  // One raise, from the user's own link: the foreign message did not bring the window up either.
  EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace tenvora::test
