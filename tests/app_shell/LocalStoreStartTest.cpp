// Start-up on a local store it cannot open as it is: the page, the file left alone, and a fresh store once
// the file is moved aside. Also the modes of what the application keeps in its folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include "app/lifecycle/LocalStorePage.h"
#include "app/theme/AppTheme.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/LocalStoreProblem.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/l10n/LocaleController.h"
#include "core/platform/ProductFolder.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/ThemeColors.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

// Path of a name inside the harness's home folder, where the application looks for its store and
// its queue.
QString in(const test::AppHarness& app, const char* name) { return QDir(app.homePath()).filePath(name); }

// Replaces whatever the file held, since WriteOnly truncates. The ASSERT leaves only this helper,
// so a caller goes on after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
// A file that cannot be opened reads as empty, so a comparison of contents cannot tell it from a
// file of no bytes.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A store of this build with some rows, every page in the main file.
void makeDatabase(const QString& path, const std::function<void(sqlite::Database&)>& change = {}) {
  // Without WAL the committed rows go into the main file itself, so damage done to that one file
  // hits real data and no side file can make up for it.
  auto db = sqlite::Database::open(path.toStdString(), {.wal = false});
  ASSERT_TRUE(applyMigrations(*db, schemaMigrations()).ok());
  auto tx = db->transaction();
  // 400 rows of 200 characters are about 80,000 bytes of text, enough to spread over many pages,
  // so half the file cannot be cut off without losing some of them.
  for (int i = 0; i < 400; ++i)
    db->execute("INSERT INTO Tenant (tenant_id, tenant_first_name) VALUES (?, ?)",
                {"t-" + std::to_string(i), std::string(200, 'x')});
  tx.commit();
  // Runs after the commit, on a complete store, so a case can drop a table or add a version to
  // something that was valid until then.
  if (change) change(*db);
}

// Builds the offline queue by hand, with its HttpJobs table. A row sets only method and address
// and leaves the rest to the defaults; it stands for one write not yet sent, so rows is the count
// the page is expected to name.
void makeQueue(const QString& path, int rows) {
  auto db = sqlite::Database::open(path.toStdString(), {.wal = false});
  db->exec("CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, body TEXT, "
           "encoding TEXT, headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, updated_at INTEGER DEFAULT 0, "
           "url TEXT, created_at INTEGER DEFAULT 0)");
  for (int i = 0; i < rows; ++i)
    db->execute("INSERT INTO HttpJobs (request_method, url) VALUES ('DELETE', ?)",
                {"http://x/rest/v1/tenants?tenant_id=eq." + std::to_string(i)});
}

// One way to spoil a store before start-up, together with what the page must then report.
struct Damage {
  const char* name;
  const char* file;  // what is damaged, in the product folder
  // Receives the full path of the file above and creates it in its damaged state; nothing exists
  // there beforehand.
  std::function<void(const QString&)> make;
  StoreFileProblem problem;
  // Compared through value_or(0), so a page that names no count at all also matches zero.
  int unsent = 0;  // queued writes the page names
};

const std::vector<Damage>& damages() {
  static const std::vector<Damage> cases{
      {"random bytes", "tenvora.db",
       [](const QString& p) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         // bounded(256) yields 0 to 255, the full range of a byte.
         QByteArray noise(16384, '\0');
         QRandomGenerator gen(7);
         for (auto& c : noise) c = static_cast<char>(gen.bounded(256));
         writeBytes(p, noise);
       },
       StoreFileProblem::notADatabase},
      {"truncated", "tenvora.db",
       [](const QString& p) {
         // The cut comes after a complete store was written, so the SQLite header at the start
         // survives. The file is still recognised as a database but lacks pages, which makes it
         // damaged and not notADatabase.
         makeDatabase(p);
         QFile f(p);
         ASSERT_TRUE(f.resize(f.size() / 2));
       },
       StoreFileProblem::damaged},
      {"a folder in its place", "tenvora.db", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p + "/inside")); },
       StoreFileProblem::isDirectory},
      {"a table missing", "tenvora.db",
       [](const QString& p) { makeDatabase(p, [](sqlite::Database& db) { db.exec("DROP TABLE Tenant"); }); },
       StoreFileProblem::missingSchema},
      {"a newer schema version, with unsent writes in the queue", "tenvora.db",
       [](const QString& p) {
         // One above the newest version this build knows is the smallest step that counts as
         // newer. The schema itself stays intact, so the version alone causes the problem.
         makeDatabase(p, [](sqlite::Database& db) {
           db.execute("INSERT INTO MigrationVersions (version) VALUES (?)", {kNewestSchemaVersion + 1});
         });
         // The queue lies beside the store, so its path is taken from the store's folder. Its
         // three rows are the 3 expected as unsent below.
         makeQueue(QFileInfo(p).dir().filePath("offline_request_queue.sqlite"), 3);
       },
       StoreFileProblem::newerSchema, 3},
      {"a queue of random bytes", "offline_request_queue.sqlite",
       [](const QString& p) { writeBytes(p, QByteArray(9000, '\x5a')); }, StoreFileProblem::notADatabase},
  };
  return cases;
}

// Every file and folder directly in the product folder, with its bytes (folders: empty).
std::map<QString, QByteArray> folderContents(const QString& folder) {
  // Comparing two of these maps shows added, removed and changed files at once.
  std::map<QString, QByteArray> out;
  // Hidden entries are listed too, so a side file left by a check would show up as a difference.
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    out[info.fileName()] = info.isDir() ? QByteArray() : readBytes(info.filePath());
  return out;
}

}  // namespace

TEST(LocalStoreStart, ADamagedStoreGetsThePageAndStartsFreshOnceMovedAside) {
  for (const auto& damage : damages()) {
    SCOPED_TRACE(damage.name);
    test::AppHarness app;
    const QString damaged = in(app, damage.file);
    damage.make(damaged);
    // Taken after the damage and before the first start, so a difference found later can only come
    // from the application.
    const auto before = folderContents(app.homePath());

    EXPECT_FALSE(app.start());
    auto* page = app.storePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->problem().problem, damage.problem);
    EXPECT_EQ(page->problem().path, damaged);
    EXPECT_TRUE(page->messageView()->text().contains(damaged)) << page->messageView()->text().toStdString();
    EXPECT_TRUE(page->moveAsideButton()->isVisible());
    EXPECT_EQ(page->problem().unsentWrites.value_or(0), damage.unsent);
    // Looking is not touching: the check opened nothing for writing and made no file.
    EXPECT_EQ(folderContents(app.homePath()), before);
    // A second start without a choice must fail as well, as the problem is still there and nobody
    // has agreed to move the file.
    EXPECT_FALSE(app.start()) << "start-up waits for the choice";

    // Moving aside is only half of it: the press clears the way, and the start after it creates
    // the new store.
    page->moveAsideButton()->press();
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.storePage(), nullptr);
    // The old file beside the fresh one, unchanged, under a name that holds the time.
    const auto after = folderContents(app.homePath());
    int asideCount = 0;
    for (const auto& [name, bytes] : before) {
      // Left out of the search, as this file is not expected under an aside name.
      if (name == "preferences.json") continue;
      // Drops only the last suffix: "tenvora.db" gives "tenvora", so the moved file is looked for
      // as "tenvora.aside-" and so on.
      const QString stem = QFileInfo(name).completeBaseName();
      const auto it = std::find_if(after.begin(), after.end(), [&](const auto& entry) {
        // The part after the day is left open, and the bytes must match in full. For a folder both
        // sides are empty, so there the name alone decides. In the newer schema case store and
        // queue must both be found.
        return entry.first.startsWith(stem + ".aside-20260115-") && entry.second == bytes;
      });
      EXPECT_NE(it, after.end()) << name.toStdString();
      ++asideCount;
    }
    // Keeps the loop from passing without having looked for a single file.
    EXPECT_GE(asideCount, 1);
    auto fresh = sqlite::Database::open(in(app, "tenvora.db").toStdString(), {.readOnly = true});
    // The new store must be at this build's own version, also after the case that held a higher
    // one.
    EXPECT_EQ(fresh->queryOne("SELECT MAX(version) AS v FROM MigrationVersions")->integer("v"), kNewestSchemaVersion);
    // None of the 400 rows written by makeDatabase may have been carried over.
    EXPECT_EQ(fresh->queryOne("SELECT COUNT(*) AS n FROM Tenant")->integer("n"), 0);
    app.stop();
  }
}

TEST(LocalStoreStart, AProductFolderThatCannotBeMadeGetsThePageAndNothingIsWrittenElsewhere) {
  test::AppHarness app;
  const QString blocker = in(app, "blocked");
  // A path cannot lead through a regular file, so creating the folder below it fails even for
  // root, which a test by permissions could not achieve.
  writeBytes(blocker, "a file where a folder should be");
  const QString folder = blocker + "/Tenvora";
  const QByteArray previous = qgetenv("TENVORA_HOME");
  // The variable belongs to the whole process, so the old value is saved first and put back at the
  // end. It has to be set before the start that uses it.
  qputenv("TENVORA_HOME", folder.toUtf8());
  const QString cwd = QDir::currentPath();
  const auto cwdBefore = folderContents(cwd);

  EXPECT_FALSE(app.start());
  auto* page = app.storePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->problem().where, LocalStoreProblem::Where::productFolder);
  EXPECT_TRUE(page->messageView()->text().contains(folder));
  EXPECT_FALSE(page->detailView()->text().isEmpty());
  // The folder itself is missing, so there is no store file that could be moved and quitting is
  // what remains.
  EXPECT_FALSE(page->moveAsideButton()->isVisible());
  page->quitButton()->press();
  EXPECT_TRUE(app.quitRequested());
  // A fallback to the working directory would hide the problem and leave data where nobody looks
  // for it.
  EXPECT_FALSE(QFileInfo::exists(cwd + "/tenvora.db"));
  EXPECT_EQ(folderContents(cwd).count("tenvora.db"), cwdBefore.count("tenvora.db"));
  qputenv("TENVORA_HOME", previous);
}

TEST(LocalStoreStart, AReadOnlyProductFolderGetsThePage) {
  // Permission bits do not stop root, so the start would succeed and the test would fail for no
  // fault of the application.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  test::AppHarness app;
  // The owner may still list and enter the folder; only writing is taken away.
  ASSERT_TRUE(QFile::setPermissions(app.homePath(), QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_FALSE(app.start());
  ASSERT_NE(app.storePage(), nullptr);
  EXPECT_EQ(app.storePage()->problem().where, LocalStoreProblem::Where::productFolder);
  // Gives the write permission back, without which the files inside could not be deleted
  // afterwards.
  QFile::setPermissions(app.homePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(LocalStoreStart, WhatTheApplicationKeepsIsItsUsersAlone) {
  // Under this mask a file requested with 0666 would come out as 0644, so the 0600 expected below
  // shows that start-up really narrows the modes. The mask belongs to the process and is restored
  // at the end.
  const mode_t previous = ::umask(022);  // a usual desktop session; start-up narrows it as main does
  test::AppHarness app;
  // An earlier build's folder, open to every local user.
  ASSERT_TRUE(QFile::setPermissions(app.homePath(), QFile::Permissions(0x7755)));
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  // Permission bits of a path, or -1 when it cannot be read. As -1 has all bits set, such a
  // failure also fails the masked check at the end.
  auto modeOf = [](const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  };
  EXPECT_EQ(modeOf(app.homePath()), 0700);
  // The "-wal" and "-shm" files exist only while a WAL database is in use, so the modes are read
  // while the application is still running.
  for (const char* name : {"tenvora.db", "tenvora.db-wal", "tenvora.db-shm", "offline_request_queue.sqlite",
                           "offline_request_queue.sqlite-wal", "offline_request_queue.sqlite-shm"}) {
    ASSERT_TRUE(QFileInfo::exists(in(app, name))) << name;
    EXPECT_EQ(modeOf(in(app, name)), 0600) << name;
  }
  // Catches files the list above does not name: neither the group nor others may hold any right on
  // them.
  for (const QFileInfo& info : QDir(app.homePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
    EXPECT_EQ(modeOf(info.filePath()) & 0077, 0) << info.fileName().toStdString();
  // Comes after the checks, because SQLite normally removes both side files when the last
  // connection closes.
  app.stop();
  ::umask(previous);
}

// <build>/tests/app_shell/renders/local-store-<theme>-<language>.png for a reviewer to look at.
TEST(LocalStoreStart, PageRenders) {
  // Two languages, two themes and two problems give eight pictures. Language and theme are set
  // before a page is built, so it is created with them in force.
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      for (const auto& [name, problem, unsent] :
           std::vector<std::tuple<QString, StoreFileProblem, int>>{{"damaged", StoreFileProblem::damaged, 0},
                                                                   {"newer", StoreFileProblem::newerSchema, 12}}) {
        LocalStoreProblem p;
        p.path = "/home/abebe/Documents/Tenvora/tenvora.db";
        p.problem = problem;
        p.detail = problem == StoreFileProblem::damaged ? "database disk image is malformed" : "";
        // Zero leaves the optional unset, so the damaged page is drawn without a count, while the
        // newer one names 12.
        if (unsent) p.unsentWrites = unsent;
        LocalStorePage page(p, nullptr, {});
        page.resize(560, 640);
        const QString file = QStringLiteral("local-store-%1-%2-%3")
                                 .arg(name, light ? "light" : "dark", locale == AppLocale::am ? "am" : "en");
        // Checks only that a picture was produced; how it looks is left to the person who opens
        // it.
        EXPECT_FALSE(test::renderToPng(&page, file, theme().surface, 1.0).isNull());
      }
    }
  }
  // Language and theme are shared by the whole process, so tests that run later get English and
  // the light theme again.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}
