#include "library/core/LibraryWorkingCopy.h"
#include "LibraryTestSupport.h"
#include "library/core/DatabaseFiles.h"
#include "library/core/LibraryScan.h"
#include "library/core/SqliteDatabase.h"
#include "platform/core/FileCopy.h"
#include "platform/core/PhotosApplication.h"
#include "shell/core/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

QString databaseOf(const QString &library) {
    return library + QStringLiteral("/database/Photos.sqlite");
}

// A bound UPDATE of one title in the working copy, as the library edits write.
void retitle(const QString &workingCopy, int attributesKey, const QString &title) {
    SqliteDatabase db;
    QString why;
    ASSERT_TRUE(db.open(workingCopy, SqliteDatabase::Mode::ReadWrite, &why)) << why.toStdString();
    SqliteStatement *stmt = db.prepare(
        QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZTITLE = ?1 WHERE Z_PK = ?2"));
    ASSERT_TRUE(stmt) << db.lastError().toStdString();
    stmt->bind(1, title).bind(2, int64_t(attributesKey));
    EXPECT_FALSE(stmt->step());
    EXPECT_FALSE(stmt->failed()) << stmt->error().toStdString();
}

struct Opened {
    QTemporaryDir dir;
    QString library, original;
    FakePhotosApplication photos;
    std::unique_ptr<LibraryWorkingCopy> copy;
};

std::unique_ptr<Opened> openCopy(const QString &name, PhotosApplication *photos = nullptr) {
    auto o = std::make_unique<Opened>();
    o->library = copyLibrary(name, o->dir.path());
    o->original = databaseOf(o->library);
    o->copy = std::make_unique<LibraryWorkingCopy>(photos ? photos : &o->photos);
    const LibraryStepResult r = o->copy->open(o->original);
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    return o;
}

QString titleOf7(const QString &database) {
    return sqliteValue(
        database, QStringLiteral("SELECT ZTITLE FROM ZADDITIONALASSETATTRIBUTES WHERE Z_PK=7"));
}

// Another program commits a title to the library and is killed: its -wal stays behind.
void leaveForeignLog(const QString &database, const QString &title) {
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {database});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write(QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZTITLE='%1' WHERE Z_PK=7;"
                                "SELECT 'written';\n")
                     .arg(title)
                     .toUtf8());
    ASSERT_TRUE(writer.waitForReadyRead(10000));
    writer.kill();
    writer.waitForFinished(10000);
    ASSERT_GT(QFileInfo(database + QStringLiteral("-wal")).size(), 0);
}

// The log a copy of library `name` is left with by a program that wrote to it after its own
// log was folded in: titles changed, and rows enough to make the database grow.
QByteArray anotherLibrarysLog(const QString &dir, const QString &name) {
    const QString other = databaseOf(copyLibrary(name, dir));
    sqliteValue(other, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    SqliteDatabase db;
    QString why;
    if (!db.open(other, SqliteDatabase::Mode::ReadWrite, &why) ||
        !db.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")) ||
        !db.exec(QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZTITLE = 'other library "
                                "' || Z_PK")) ||
        !db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ZPKPAD (ZTEXT)")) ||
        !db.exec(QStringLiteral("INSERT INTO ZPKPAD SELECT hex(randomblob(300)) FROM (WITH "
                                "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                "i < 1500) SELECT i FROM n)"))) {
        ADD_FAILURE() << (why.isEmpty() ? db.lastError() : why).toStdString();
        return {};
    }
    // Taken while the writer still has the library open, as a crash or a copy would leave it.
    return fileBytes(other + QStringLiteral("-wal"));
}

} // namespace

TEST(LibraryWorkingCopy, AnotherLibrarysLogIsNeverFoldedIntoTheLibrary) {
    // Another copy of the same library gone its own way, and another library altogether.
    for (const char *source : {"Test-10.15.7", "Test-13.0.0"}) {
        SCOPED_TRACE(source);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("other")));
        const QByteArray foreign =
            anotherLibrarysLog(dir.filePath(QStringLiteral("other")), QLatin1String(source));
        ASSERT_FALSE(foreign.isEmpty());
        const QString library = copyLibrary(QStringLiteral("Test-10.15.7"), dir.path());
        const QString o = databaseOf(library);
        writeBytes(o + QStringLiteral("-wal"), foreign);
        ASSERT_TRUE(QFile::remove(o + QStringLiteral("-shm")));
        // Folded together, the two make no sound database.
        {
            QTemporaryDir probe;
            const QString folded = probe.filePath(QStringLiteral("Photos.sqlite"));
            ASSERT_TRUE(QFile::copy(o, folded) &&
                        QFile::copy(o + QStringLiteral("-wal"), folded + QStringLiteral("-wal")));
            EXPECT_NE(sqliteValue(folded, QStringLiteral("PRAGMA quick_check")),
                      QStringLiteral("ok"));
        }
        const QStringList before = treeListing(library);
        const QByteArray database = fileBytes(o);
        ASSERT_EQ(database.size(), 2957312);

        FakePhotosApplication photos;
        LibraryWorkingCopy copy(&photos);
        const LibraryStepResult opened = copy.open(o);
        EXPECT_FALSE(opened.ok);
        EXPECT_TRUE(opened.reason.contains(QStringLiteral("\"Photos.sqlite-wal\", does not fit")))
            << opened.reason.toStdString();
        EXPECT_TRUE(opened.reason.contains(QStringLiteral("Nothing in the library was changed")));
        // As it says: the database and the log are byte for byte as they were.
        EXPECT_EQ(treeListing(library), before);
        EXPECT_EQ(fileBytes(o), database);
        EXPECT_EQ(fileBytes(o + QStringLiteral("-wal")), foreign);
        // Nothing changed, so the open leaves no backup to stand for a way back.
        EXPECT_TRUE(
            QDir(libraryBackupFolderFor(o)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        // The scan that opens a library for the window says the same, and changes nothing.
        LibraryWorkingCopy again(&photos);
        const LibraryScanResult scan = ScanPhotoLibMetadata(library, again);
        EXPECT_FALSE(scan.ok);
        EXPECT_TRUE(scan.message.contains(QStringLiteral("does not fit")))
            << scan.message.toStdString();
        EXPECT_EQ(treeListing(library), before);
    }
}

TEST(LibraryWorkingCopy, ALogIsBackedUpWithItsDatabaseFoldedOnlyWithAChangeAndRestoredWithIt) {
    QTemporaryDir reference;
    const QString fixture =
        databaseOf(copyLibrary(QStringLiteral("Test-10.15.7"), reference.path()));
    const QByteArray database = fileBytes(fixture);
    const QByteArray log = fileBytes(fixture + QStringLiteral("-wal"));
    ASSERT_EQ(log.size(), 848752);
    // What the two hold together, read by sqlite3 from the reference copy.
    const QByteArray content = sqliteDump(fixture);
    const QString title = titleOf7(fixture);

    auto o = openCopy(QStringLiteral("Test-10.15.7"));
    const QString w = o->copy->currentPhotolibDatabasePath();
    // The open wrote nothing into the library: its log waits beside its database.
    EXPECT_EQ(fileBytes(o->original), database);
    EXPECT_EQ(fileBytes(o->original + QStringLiteral("-wal")), log);
    // The backup is the two as they were; the working copy the two folded together.
    const QString backup = o->copy->lastBackupPath();
    EXPECT_EQ(fileBytes(backup), database);
    EXPECT_EQ(fileBytes(backup + QStringLiteral("-wal")), log);
    EXPECT_EQ(sqliteDump(w), content);

    // A restore that finds no room to check the library's log against its database cannot
    // tell it from a stray one: it is refused, and the pair stays as it is.
    {
        QTemporaryDir small;
        QString why;
        if (mountScratch(small.path(), QStringLiteral("tmpfs"), QStringLiteral("size=64k"), &why)) {
            const QByteArray tmp = qgetenv("TMPDIR");
            qputenv("TMPDIR", small.path().toUtf8());
            const LibraryStepResult refused =
                restoreLibraryDatabase(o->original, backup, o->photos);
            qputenv("TMPDIR", tmp);
            unmountScratch(small.path());
            EXPECT_FALSE(refused.ok);
            EXPECT_TRUE(refused.reason.contains(QStringLiteral("could not be checked")))
                << refused.reason.toStdString();
            EXPECT_EQ(fileBytes(o->original), database);
            EXPECT_EQ(fileBytes(o->original + QStringLiteral("-wal")), log);
        }
    }

    // A change goes back as one database: the log folded in first, then the file replaced.
    retitle(w, 7, QStringLiteral("edited"));
    const LibraryStepResult back = o->copy->copyBack();
    ASSERT_TRUE(back.ok) << back.reason.toStdString();
    EXPECT_LE(QFileInfo(o->original + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(titleOf7(o->original), QStringLiteral("edited"));
    EXPECT_EQ(sqliteValue(o->original, QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
    // The backup was not touched by any of it.
    EXPECT_EQ(fileBytes(backup), database);
    EXPECT_EQ(fileBytes(backup + QStringLiteral("-wal")), log);

    // The restore brings the pair back, byte for byte, and the working copy follows.
    const LibraryStepResult restored = o->copy->restore();
    ASSERT_TRUE(restored.ok) << restored.reason.toStdString();
    EXPECT_EQ(fileBytes(o->original), database);
    EXPECT_EQ(fileBytes(o->original + QStringLiteral("-wal")), log);
    EXPECT_EQ(QDir(QFileInfo(o->original).absolutePath())
                  .entryList({QStringLiteral("*.pk-*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(sqliteDump(w), content);
    EXPECT_EQ(titleOf7(w), title);
    {
        // sqlite3 reads the restored pair as it read the fixture's (from a copy: it folds).
        QTemporaryDir probe;
        const QString pair = probe.filePath(QStringLiteral("Photos.sqlite"));
        ASSERT_TRUE(
            QFile::copy(o->original, pair) &&
            QFile::copy(o->original + QStringLiteral("-wal"), pair + QStringLiteral("-wal")));
        EXPECT_EQ(sqliteDump(pair), content);
    }

    // Edits go on from there: the restored log is folded in before the next change goes back.
    retitle(w, 7, QStringLiteral("again"));
    const LibraryStepResult again = o->copy->copyBack();
    ASSERT_TRUE(again.ok) << again.reason.toStdString();
    EXPECT_EQ(titleOf7(o->original), QStringLiteral("again"));
    EXPECT_EQ(sqliteValue(o->original, QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));

    // Another program that folds a log the library was opened with changes nothing it holds.
    ASSERT_TRUE(o->copy->restore().ok);
    EXPECT_EQ(titleOf7(o->original), title); // sqlite3 folds the log as it closes
    EXPECT_LE(QFileInfo(o->original + QStringLiteral("-wal")).size(), 0);
    retitle(w, 7, QStringLiteral("after another's fold"));
    const LibraryStepResult afterFold = o->copy->copyBack();
    ASSERT_TRUE(afterFold.ok) << afterFold.reason.toStdString();
    EXPECT_EQ(titleOf7(o->original), QStringLiteral("after another's fold"));
}

TEST(LibraryWorkingCopy, WorkingCopyHoldsWhatTheLibraryHolds) {
    QTemporaryDir reference;
    const QString fixtureCopy =
        databaseOf(copyLibrary(QStringLiteral("Test-10.15.7"), reference.path()));
    auto o = openCopy(QStringLiteral("Test-10.15.7"));
    const QString w = o->copy->currentPhotolibDatabasePath();
    EXPECT_TRUE(o->copy->photolibReadOnlyReason().isEmpty())
        << o->copy->photolibReadOnlyReason().toStdString();
    EXPECT_TRUE(w.startsWith(applicationSupportFolder()));
    EXPECT_EQ(o->copy->originalPhotolibDatabasePath(), o->original);
    // The log stays beside the library's own file until a change goes back; the working copy
    // holds the two folded together.
    EXPECT_GT(QFileInfo(o->original + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(sqliteDump(w), sqliteDump(fixtureCopy));
    EXPECT_TRUE(QFileInfo(o->copy->lastBackupPath()).isFile());
    EXPECT_TRUE(o->copy->lastBackupPath().startsWith(backupFolder()));
    EXPECT_TRUE(o->copy->lastBackupPath().contains(QStringLiteral("Test-10.15.7.photoslibrary")));
}

TEST(LibraryWorkingCopy, CopyBackCarriesABoundEditIntoTheLibrary) {
    auto o = openCopy(QStringLiteral("Test-10.15.7"));
    const QString w = o->copy->currentPhotolibDatabasePath();
    retitle(w, 7, QStringLiteral("Park's \"edge\"; DROP TABLE ZASSET"));
    // The lock of a process here that has ended is stale: the copy back takes it away.
    writeLibraryLock(o->original + QStringLiteral(".lock"), QHostInfo::localHostName(),
                     endedProcessId());
    const LibraryStepResult back = o->copy->copyBack();
    ASSERT_TRUE(back.ok) << back.reason.toStdString();
    EXPECT_EQ(
        sqliteValue(o->original,
                    QStringLiteral("SELECT ZTITLE FROM ZADDITIONALASSETATTRIBUTES WHERE Z_PK=7")),
        QStringLiteral("Park's \"edge\"; DROP TABLE ZASSET"));
    EXPECT_EQ(sqliteValue(o->original, QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(o->original + QStringLiteral(".lock")));
    // A second edit goes back too: the state after a copy back is the new baseline.
    retitle(w, 7, QStringLiteral("Second"));
    ASSERT_TRUE(o->copy->copyBack().ok);
    EXPECT_EQ(
        sqliteValue(o->original,
                    QStringLiteral("SELECT ZTITLE FROM ZADDITIONALASSETATTRIBUTES WHERE Z_PK=7")),
        QStringLiteral("Second"));
}

TEST(LibraryWorkingCopy, DamagedWorkingCopiesAreRefused) {
    const QList<std::pair<const char *, std::function<QByteArray(const QByteArray &)>>> damages = {
        {"truncated", [](const QByteArray &b) { return b.left(b.size() / 2); }},
        {"zeroed", [](const QByteArray &b) { return QByteArray(b.size(), '\0'); }},
        {"random",
         [](const QByteArray &b) {
             QByteArray r(b.size(), '\0');
             QRandomGenerator gen(7);
             for (char &c : r)
                 c = char(gen.generate());
             return r;
         }},
        {"random pages",
         [](const QByteArray &b) {
             QByteArray r = b;
             QRandomGenerator gen(11);
             for (int i = 4096; i < r.size(); ++i)
                 r[i] = char(gen.generate());
             return r;
         }},
        {"empty", [](const QByteArray &) { return QByteArray(); }},
    };
    for (const auto &[what, damage] : damages) {
        SCOPED_TRACE(what);
        auto o = openCopy(QStringLiteral("Test-13.0.0"));
        const QByteArray before = fileBytes(o->original);
        const QString w = o->copy->currentPhotolibDatabasePath();
        writeBytes(w, damage(fileBytes(w)));
        const LibraryStepResult back = o->copy->copyBack();
        EXPECT_FALSE(back.ok);
        // The user knows the library, not our copy of it.
        EXPECT_TRUE(back.reason.contains(o->library)) << back.reason.toStdString();
        EXPECT_FALSE(back.reason.contains(w)) << back.reason.toStdString();
        EXPECT_EQ(fileBytes(o->original), before);
    }
    // A damaged library says so at the open, with where its backups are.
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    QByteArray bytes = fileBytes(databaseOf(library));
    for (int i = 8192; i < bytes.size(); i += 4096)
        bytes[i + 100] = char(0x7f);
    writeBytes(databaseOf(library), bytes);
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    const LibraryStepResult opened = copy.open(databaseOf(library));
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(
        opened.reason.startsWith(QStringLiteral("The library \"%1\" is damaged").arg(library)))
        << opened.reason.toStdString();
    EXPECT_TRUE(opened.reason.contains(libraryBackupFolderFor(databaseOf(library))));
    EXPECT_FALSE(
        opened.reason.contains(applicationSupportFolder() + QStringLiteral("/Photos.sqlite")));
}

TEST(LibraryWorkingCopy, CopyReadBeforeItsChecksIsWrittenOnlyAfterThey) {
    // A copy back asked for before the checks have ended waits for them, then goes through.
    {
        QTemporaryDir dir;
        const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
        FakePhotosApplication nobody;
        LibraryWorkingCopy copy(&nobody);
        ASSERT_TRUE(copy.beginOpen(databaseOf(library)).ok);
        const LibraryStepResult first = copy.copyBack();
        EXPECT_TRUE(first.ok) << first.reason.toStdString();
        EXPECT_FALSE(copy.lastBackupPath().isEmpty());
        retitle(copy.currentPhotolibDatabasePath(), 7, QStringLiteral("after the checks"));
        const LibraryStepResult back = copy.copyBack();
        EXPECT_TRUE(back.ok) << back.reason.toStdString();
        EXPECT_EQ(titleOf7(databaseOf(library)), QStringLiteral("after the checks"));
        EXPECT_EQ(sqliteValue(databaseOf(library), QStringLiteral("PRAGMA integrity_check")),
                  QStringLiteral("ok"));
    }
    // Checks that fail leave the library read-only, as it was, and refuse the copy back:
    // damage deep in the file, which the open's fold does not read.
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    QByteArray bytes = fileBytes(databaseOf(library));
    for (qsizetype i = bytes.size() - 3 * 4096; i < bytes.size(); i += 4096)
        bytes[i] = char(0x7f);
    writeBytes(databaseOf(library), bytes);
    const QByteArray before = fileBytes(databaseOf(library));
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    ASSERT_TRUE(copy.beginOpen(databaseOf(library)).ok);
    const LibraryStepResult back = copy.copyBack();
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(back.reason.contains(QStringLiteral("is damaged"))) << back.reason.toStdString();
    EXPECT_FALSE(copy.finishOpen().ok);
    EXPECT_FALSE(copy.photolibReadOnlyReason().isEmpty());
    EXPECT_FALSE(copy.copyBack().ok);
    EXPECT_EQ(fileBytes(databaseOf(library)), before);
}

TEST(LibraryWorkingCopy, TheCheckBesideTheScanMeetsNoLockOfOurs) {
    // A connection of ours holds the copy's lock, as the scan's does for a moment when it
    // closes and removes its empty log: a second ordinary connection's first read fails
    // there, before any busy handler; the check beside the scan reads on.
    QTemporaryDir dir;
    const QString file = databaseOf(copyLibrary(QStringLiteral("Test-13.0.0"), dir.path()));
    ASSERT_TRUE(commitDB(file).ok);
    SqliteDatabase holder;
    QString why;
    ASSERT_TRUE(holder.open(file, SqliteDatabase::Mode::ReadWrite, &why)) << why.toStdString();
    ASSERT_TRUE(holder.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    ASSERT_TRUE(holder.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    EXPECT_TRUE(checkDatabaseFile(file).contains(QStringLiteral("locked")));
    EXPECT_EQ(checkDatabaseFile(file, true), QString());
}

TEST(LibraryWorkingCopy, LibraryWrittenAfterTheOpenIsNotOverwritten) {
    auto o = openCopy(QStringLiteral("Test-13.0.0"));
    sqliteRows(
        o->original,
        QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZTITLE='by Photos' WHERE Z_PK=2"));
    const QByteArray before = fileBytes(o->original);
    retitle(o->copy->currentPhotolibDatabasePath(), 2, QStringLiteral("by us"));
    const LibraryStepResult back = o->copy->copyBack();
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(back.reason.contains(QStringLiteral("changed")));
    EXPECT_EQ(fileBytes(o->original), before);
}

TEST(LibraryWorkingCopy, ALibraryHeldByAnotherProcessIsNotOverwritten) {
    LinuxPhotosApplication linux;
    auto o = std::make_unique<Opened>();
    o->library = copyLibrary(QStringLiteral("Test-10.15.7"), o->dir.path());
    o->original = databaseOf(o->library);
    // Not the lock the Mac left: a process here holds this library.
    ASSERT_TRUE(QFile::remove(o->original + QStringLiteral(".lock")));
    o->copy = std::make_unique<LibraryWorkingCopy>(&linux);
    ASSERT_TRUE(o->copy->open(o->original).ok);
    ASSERT_TRUE(o->copy->photolibReadOnlyReason().isEmpty());
    QProcess reader;
    reader.start(QStringLiteral("sqlite3"), {o->original});
    ASSERT_TRUE(reader.waitForStarted());
    reader.write("BEGIN; SELECT count(*) FROM ZGENERICASSET;\n");
    ASSERT_TRUE(reader.waitForReadyRead(10000));
    const QByteArray before = fileBytes(o->original);
    retitle(o->copy->currentPhotolibDatabasePath(), 7, QStringLiteral("not now"));

    const QList<DatabaseHolder> held = o->copy->holders();
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(held.first().pid, reader.processId());
    EXPECT_EQ(held.first().name, QStringLiteral("sqlite3"));
    const LibraryStepResult back = o->copy->copyBack();
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(back.reason.contains(QStringLiteral("sqlite3"))) << back.reason.toStdString();
    EXPECT_EQ(fileBytes(o->original), before);

    reader.write("COMMIT;\n.quit\n");
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_TRUE(o->copy->holders().isEmpty());
}

TEST(LibraryWorkingCopy, HeldLibraryOpensReadOnly) {
    FakePhotosApplication held;
    held.heldBy << DatabaseHolder{4242, QStringLiteral("Photos"), QStringLiteral("lock")};
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    const QStringList before = folderHashes(library);
    LibraryWorkingCopy copy(&held);
    ASSERT_TRUE(copy.open(databaseOf(library)).ok);
    EXPECT_TRUE(copy.photolibReadOnlyReason().contains(QStringLiteral("Photos (4242)")));
    EXPECT_EQ(folderHashes(library), before); // not even folded
    const LibraryStepResult back = copy.copyBack();
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(folderHashes(library), before);
}

// A read-only open copies the database and then its log; another run of ours that folds the
// log into the database between the two copies must not leave a snapshot without the log's
// changes, nor a failed open: the snapshot is taken once more, whole.
TEST(LibraryWorkingCopy, AReadOnlySnapshotTakenWhileTheLibraryIsFoldedIsTakenAgainWhole) {
    QTemporaryDir dir, reference;
    const QString library = copyLibrary(QStringLiteral("Test-10.15.7"), dir.path());
    const QString original = databaseOf(library);
    ASSERT_GT(QFileInfo(original + QStringLiteral("-wal")).size(), 0);
    const QByteArray whole =
        sqliteDump(databaseOf(copyLibrary(QStringLiteral("Test-10.15.7"), reference.path())));
    FakePhotosApplication held;
    held.heldBy << DatabaseHolder{4242, QStringLiteral("photokestry"), QStringLiteral("lock")};
    int folds = 0;
    setSnapshotStepHook([&] {
        if (folds++ > 0)
            return;
        EXPECT_EQ(sqliteValue(original, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")),
                  QStringLiteral("0"));
    });
    LibraryWorkingCopy copy(&held);
    const LibraryStepResult opened = copy.open(original);
    setSnapshotStepHook({});
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_EQ(folds, 2);
    EXPECT_FALSE(copy.photolibReadOnlyReason().isEmpty());
    EXPECT_EQ(sqliteDump(copy.currentPhotolibDatabasePath()), whole);
    EXPECT_EQ(
        sqliteValue(copy.currentPhotolibDatabasePath(), QStringLiteral("PRAGMA integrity_check")),
        QStringLiteral("ok"));
}

TEST(LibraryWorkingCopy, DeleteModeLibraryStaysInDeleteMode) {
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    const QString db = databaseOf(library);
    EXPECT_EQ(sqliteValue(db, QStringLiteral("PRAGMA journal_mode=DELETE")),
              QStringLiteral("delete"));
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    ASSERT_TRUE(copy.open(db).ok);
    retitle(copy.currentPhotolibDatabasePath(), 2, QStringLiteral("delete mode"));
    ASSERT_TRUE(copy.copyBack().ok);
    EXPECT_EQ(sqliteValue(db, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(sqliteValue(
                  db, QStringLiteral("SELECT ZTITLE FROM ZADDITIONALASSETATTRIBUTES WHERE Z_PK=2")),
              QStringLiteral("delete mode"));
}

TEST(LibraryWorkingCopy, RestorePutsThisLibrarysNewestSoundBackupBack) {
    auto o = openCopy(QStringLiteral("Test-10.15.7"));
    const QByteArray backupDump = sqliteDump(o->copy->lastBackupPath());
    retitle(o->copy->currentPhotolibDatabasePath(), 7, QStringLiteral("to be undone"));
    ASSERT_TRUE(o->copy->copyBack().ok);
    ASSERT_NE(sqliteDump(o->original), backupDump);
    o->photos.heldBy << DatabaseHolder{4242, QStringLiteral("sqlite3"), QStringLiteral("lock")};
    const QByteArray edited = fileBytes(o->original);
    const LibraryStepResult refused = o->copy->restore();
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("sqlite3 (4242)")));
    EXPECT_EQ(fileBytes(o->original), edited);
    o->photos.heldBy.clear();
    const LibraryStepResult restored = o->copy->restore();
    ASSERT_TRUE(restored.ok) << restored.reason.toStdString();
    EXPECT_EQ(sqliteDump(o->original), backupDump);
    EXPECT_EQ(sqliteDump(o->copy->currentPhotolibDatabasePath()), backupDump);
    // After a restore, edits go on from the restored state.
    retitle(o->copy->currentPhotolibDatabasePath(), 7, QStringLiteral("again"));
    EXPECT_TRUE(o->copy->copyBack().ok);
}

TEST(LibraryWorkingCopy, ReadersAreNotWritersButWritersAreSeen) {
    auto o = openCopy(QStringLiteral("Test-13.0.0"));
    const QString w = o->copy->currentPhotolibDatabasePath();
    for (const char *title : {"first", "second"}) {
        // A reader leaves an empty -wal and -shm behind; it wrote nothing.
        QProcess reader;
        reader.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-readonly"), o->original, QStringLiteral("SELECT 1")});
        ASSERT_TRUE(reader.waitForFinished(10000));
        retitle(w, 2, QLatin1String(title));
        const LibraryStepResult back = o->copy->copyBack();
        ASSERT_TRUE(back.ok) << back.reason.toStdString();
        EXPECT_EQ(
            sqliteValue(o->original, QStringLiteral("SELECT ZTITLE FROM "
                                                    "ZADDITIONALASSETATTRIBUTES WHERE Z_PK=2")),
            QLatin1String(title));
    }
    // A writer that folded its own log leaves the header as it was; the bytes tell.
    sqliteRows(
        o->original,
        QStringLiteral("UPDATE ZADDITIONALASSETATTRIBUTES SET ZTITLE='by another' WHERE Z_PK=2"));
    retitle(w, 2, QStringLiteral("by us"));
    const LibraryStepResult back = o->copy->copyBack();
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(back.reason.contains(QStringLiteral("changed by another program")));
    EXPECT_TRUE(back.reason.contains(QStringLiteral("Test-13.0.0.photoslibrary")));
    EXPECT_EQ(sqliteValue(o->original, QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
}

TEST(LibraryWorkingCopy, RestoreKilledAtEveryStepLeavesTheOldOrTheRestoredLibrary) {
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        auto o = openCopy(QStringLiteral("Test-10.15.7"));
        // The Mac's lock would keep the restoring program away: taken over.
        ASSERT_TRUE(QFile::remove(o->original + QStringLiteral(".lock")));
        const QString restored = titleOf7(o->copy->lastBackupPath());
        retitle(o->copy->currentPhotolibDatabasePath(), 7, QStringLiteral("edited"));
        ASSERT_TRUE(o->copy->copyBack().ok);
        o->copy->close();
        leaveForeignLog(o->original, QStringLiteral("foreign"));

        const QByteArray child = QByteArrayLiteral(PK_RESTORE_CHILD);
        const QByteArray path = QFile::encodeName(o->original), stop = QByteArray::number(step);
        char *argv[] = {const_cast<char *>(child.constData()), const_cast<char *>(path.constData()),
                        const_cast<char *>(stop.constData()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, child.constData(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        if (step <= 5) {
            ASSERT_TRUE(WIFSTOPPED(status));
            kill(pid, SIGKILL);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // What the next program to open the library sees: the old one with the foreign
        // transaction, or the restored one; never a mix.
        EXPECT_EQ(sqliteValue(o->original, QStringLiteral("PRAGMA integrity_check")),
                  QStringLiteral("ok"));
        const QString title = titleOf7(o->original);
        if (step <= 4)
            EXPECT_EQ(title, QStringLiteral("foreign"));
        else
            EXPECT_EQ(title, restored);
        // The killed run's copy beside the database goes when the library is next opened.
        const QDir folder = QFileInfo(o->original).absoluteDir();
        const auto copies = [&] {
            return folder.entryList({QStringLiteral("*.pk-*")}, QDir::Files | QDir::Hidden);
        };
        EXPECT_EQ(copies().size(), step == 4 ? 1 : 0);
        LibraryWorkingCopy again(&o->photos);
        ASSERT_TRUE(again.open(o->original).ok);
        EXPECT_TRUE(copies().isEmpty());
    }
}

namespace {

// Runs the kill-test child with `args`, stopped at `step` and killed there; a step it never
// reaches lets it run to its end, which must be a success. False when it did neither.
bool runChildKilledAt(const QStringList &args, int step, bool *killed) {
    QList<QByteArray> owned{QByteArrayLiteral(PK_RESTORE_CHILD)};
    for (const QString &a : args)
        owned << QFile::encodeName(a);
    owned.insert(2, QByteArray::number(step));
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid)
        return false;
    *killed = WIFSTOPPED(status);
    if (*killed) {
        kill(pid, SIGKILL);
        return waitpid(pid, &status, 0) == pid;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct PairFields {
    QString title, caption;
    bool operator==(const PairFields &) const = default;
};

// Version 26's name in the catalogue and its caption's text in the properties, after both
// files pass integrity_check.
PairFields pairFields(const QString &package) {
    const QString apdb = package + QStringLiteral("/Database/apdb/");
    EXPECT_EQ(sqliteValue(apdb + "Library.apdb", QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
    EXPECT_EQ(sqliteValue(apdb + "Properties.apdb", QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
    return {sqliteValue(apdb + "Library.apdb",
                        QStringLiteral("SELECT name FROM RKVersion WHERE modelId = 26")),
            sqliteValue(apdb + "Properties.apdb",
                        QStringLiteral("SELECT stringProperty FROM RKUniqueString WHERE "
                                       "modelId = 185"))};
}

// What the program's next open of the library makes of it: both databases opened, and
// nothing of an unfinished change left beside them.
void openIPhotoAgain(const QString &package) {
    FakePhotosApplication nobody;
    LibraryWorkingCopy again(&nobody);
    const QString catalogue = package + QStringLiteral("/Database/apdb/Library.apdb");
    LibraryStepResult r = again.open(catalogue);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    r = again.openCompanion(package + QStringLiteral("/Database/apdb/Properties.apdb"));
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(again.photolibReadOnlyReason().isEmpty())
        << again.photolibReadOnlyReason().toStdString();
    const QStringList left = QDir(QFileInfo(catalogue).absolutePath())
                                 .entryList({QStringLiteral("*.pk-*"), QStringLiteral(".pk-*")},
                                            QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

} // namespace

// An iPhoto library keeps a photo's name in Library.apdb and its caption in Properties.apdb:
// an edit of both is one change, and so is a restore, wherever a kill cuts them short.
TEST(LibraryWorkingCopy, IPhotosTwoDatabasesChangeTogetherWhereverAKillFalls) {
    for (const bool restore : {false, true}) {
        for (int step = 1; step <= 5; ++step) {
            SCOPED_TRACE(std::string(restore ? "restore, step " : "edit, step ") +
                         std::to_string(step));
            QTemporaryDir dir;
            const QString package = copyLibrary(QStringLiteral("Test-iPhoto-9.6.1"), dir.path());
            const PairFields before = pairFields(package);
            const PairFields edited{QStringLiteral("Paired title"),
                                    QStringLiteral("Paired caption")};
            ASSERT_NE(before.title, edited.title);
            bool killed = false;
            if (restore) {
                // The edit goes through whole first; the restore then puts the backup of the
                // first open back.
                ASSERT_TRUE(runChildKilledAt({package, QStringLiteral("edit-pair")}, 99, &killed));
                ASSERT_EQ(pairFields(package), edited);
                // Both backups of that open are named by its time and kept as the way back
                // from the change.
                QStringList opens;
                for (const char *name : {"Library.apdb", "Properties.apdb"}) {
                    const QString folder = libraryBackupFolderFor(
                        package + QStringLiteral("/Database/apdb/") + QLatin1String(name));
                    const QStringList stamps =
                        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
                    ASSERT_FALSE(stamps.isEmpty()) << name;
                    opens << stamps.last();
                    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + stamps.last() +
                                                  QStringLiteral("/before-change")))
                        << name;
                }
                EXPECT_EQ(opens.first(), opens.last());
            }
            ASSERT_TRUE(runChildKilledAt(
                {package, restore ? QStringLiteral("restore-pair") : QStringLiteral("edit-pair")},
                step, &killed));
            EXPECT_EQ(killed, step <= 4);
            openIPhotoAgain(package);
            const PairFields now = pairFields(package);
            // Killed before the intent was recorded: as it was; after: done.
            const PairFields expected = restore == (step == 1) ? edited : before;
            EXPECT_EQ(now.title, expected.title);
            EXPECT_EQ(now.caption, expected.caption);
        }
    }
}

TEST(LibraryWorkingCopy, OnlyOurLeftoversOfEndedRunsGoAtTheOpen) {
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    const QString db = databaseOf(library);
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const QString deadPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    const QString gone[] = {db + QStringLiteral(".pk-%1-a1B2c3").arg(deadPid),
                            db + QStringLiteral(".pk-Ab12Cd"), // before copies named their run
                            applicationSupportFolder() +
                                QStringLiteral("/Photos.sqlite.pk-%1-x9Y8z7").arg(deadPid)};
    const QString stay[] = {
        db + QStringLiteral(".pk-1-a1B2c3"), // a live process's
        db + QStringLiteral(".pk-notes.txt"), db + QStringLiteral(".pk-%1-a1B2c3.jpg").arg(deadPid),
        library + QStringLiteral("/database/other.pk-Ab12Cd"),
        // an edit's snapshot of the working copy
        applicationSupportFolder() + QStringLiteral("/Photos.sqlite.pk-before")};
    QDir().mkpath(applicationSupportFolder());
    for (const QString &path : gone)
        writeBytes(path, "x");
    for (const QString &path : stay)
        writeBytes(path, "x");
    // A backup that a killed open left unfinished.
    const QString unfinished = libraryBackupFolderFor(db) + QStringLiteral("/20200101-000000000");
    QDir().mkpath(unfinished);
    writeBytes(unfinished + QStringLiteral("/Photos.sqlite.pk-%1-q1w2e3").arg(deadPid), "x");
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    ASSERT_TRUE(copy.open(db).ok);
    for (const QString &path : gone)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : stay)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_EQ(sqliteValue(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(LibraryWorkingCopy, RestoreNeverUsesAnotherLibrarysBackup) {
    auto first = openCopy(QStringLiteral("Test-10.15.7"));
    ASSERT_TRUE(QFileInfo(first->copy->lastBackupPath()).isFile());
    first->copy->close();
    // Same name, other folder: its own backups, and a damaged one is passed over.
    auto second = openCopy(QStringLiteral("Test-10.15.7"));
    EXPECT_NE(second->copy->libraryBackupFolder(), libraryBackupFolderFor(first->original));
    writeBytes(second->copy->lastBackupPath(), QByteArray("damaged"));
    const QByteArray before = fileBytes(second->original);
    const LibraryStepResult r = second->copy->restore();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.isEmpty());
    EXPECT_EQ(fileBytes(second->original), before);
}

// Opens of a library as its newest backup holds it make no backup; five are kept of those
// that differ, and beside them, for thirty days, the way back from a deletion.
TEST(LibraryWorkingCopy, FiveBackupsKeptPerLibraryBesideTheWayBackFromADeletion) {
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    const QString original = databaseOf(library);
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    const auto stamps = [&] {
        return QDir(libraryBackupFolderFor(original))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    };
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(copy.open(original).ok);
    ASSERT_EQ(stamps().size(), 1);
    const QString first = copy.lastBackupPath();
    EXPECT_EQ(sqliteDump(first), sqliteDump(original));

    // Each open after a change of ours backs the library up anew.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(copy.open(original).ok);
        retitle(copy.currentPhotolibDatabasePath(), 2, QStringLiteral("round %1").arg(i));
        ASSERT_TRUE(copy.copyBack().ok);
    }
    ASSERT_TRUE(copy.open(original).ok);
    EXPECT_EQ(stamps().size(), LibraryWorkingCopy::kBackupsKept);
    EXPECT_FALSE(QFileInfo::exists(first));

    // Two backups from before deletions, made ten and forty days ago: the young one stays
    // beside the five, however many opens come after it; the old one goes.
    const QString folder = libraryBackupFolderFor(original);
    const auto olderBackup = [&](int days) {
        const QString stamp = QDateTime::currentDateTimeUtc().addDays(-days).toString(
            QStringLiteral("yyyyMMdd-HHmmsszzz"));
        const QString made = folder + QLatin1Char('/') + stamp;
        EXPECT_TRUE(QDir().mkpath(made));
        EXPECT_TRUE(QFile::copy(copy.lastBackupPath(), made + QStringLiteral("/Photos.sqlite")));
        writeBytes(made + QStringLiteral("/before-deletion"), QByteArray());
        return stamp;
    };
    const QString young = olderBackup(10), old = olderBackup(40);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(copy.open(original).ok);
        retitle(copy.currentPhotolibDatabasePath(), 2, QStringLiteral("again %1").arg(i));
        ASSERT_TRUE(copy.copyBack().ok);
    }
    ASSERT_TRUE(copy.open(original).ok);
    const QStringList kept = stamps();
    EXPECT_EQ(kept.size(), LibraryWorkingCopy::kBackupsKept + 1) << kept.join(' ').toStdString();
    EXPECT_TRUE(kept.contains(young));
    EXPECT_FALSE(kept.contains(old));
    EXPECT_EQ(copy.backups().size(), LibraryWorkingCopy::kBackupsKept + 1);
}

TEST(LibraryWorkingCopy, SecondOpenOfTheWorkingCopyIsToldItIsInUse) {
    auto o = openCopy(QStringLiteral("Test-13.0.0"));
    QTemporaryDir dir;
    const QString other = databaseOf(copyLibrary(QStringLiteral("Test-13.0.0"), dir.path()));
    FakePhotosApplication nobody;
    LibraryWorkingCopy second(&nobody);
    ASSERT_TRUE(second.open(other).ok);
    EXPECT_FALSE(second.photolibReadOnlyReason().isEmpty());
    EXPECT_NE(second.currentPhotolibDatabasePath(), o->copy->currentPhotolibDatabasePath());
    EXPECT_FALSE(second.copyBack().ok);
    const QString privateCopy = second.currentPhotolibDatabasePath();
    second.close();
    EXPECT_FALSE(QFileInfo::exists(privateCopy));
}

TEST(PhotosApplication, EndProcessTermsThenKills) {
    LinuxPhotosApplication linux;
    linux.graceMilliseconds = 300;
    QProcess polite;
    polite.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(polite.waitForStarted());
    QProcess stubborn;
    stubborn.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("trap '' TERM; sleep 30 & wait; sleep 30")});
    ASSERT_TRUE(stubborn.waitForStarted());
    QString why;
    EXPECT_TRUE(linux.endProcess(polite.processId(), &why)) << why.toStdString();
    EXPECT_TRUE(linux.endProcess(stubborn.processId(), &why)) << why.toStdString();
    EXPECT_TRUE(polite.waitForFinished(5000));
    EXPECT_TRUE(stubborn.waitForFinished(5000));
    EXPECT_FALSE(linux.endProcess(0, &why));
}

TEST(PhotosApplication, AProcessHoldingIPhotosLockFileHoldsTheCatalogue) {
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-iPhoto-9.6.1"), dir.path());
    const QString catalogue = library + QStringLiteral("/Database/apdb/Library.apdb");
    LinuxPhotosApplication linux;
    EXPECT_TRUE(linux.holders(catalogue).isEmpty());
    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo ready; exec sleep 60"),
                  library + QStringLiteral("/iPhotoLock.data")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const QList<DatabaseHolder> held = linux.holders(catalogue);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().pid, holder.processId());
    holder.kill();
    holder.waitForFinished(10000);
}

// The lock a Mac left names that Mac: the library may be open there over a shared disk, and
// its process cannot be asked from here, so the lock holds the library until the user takes
// it over. This computer's lock holds it while its process lives.
TEST(PhotosApplication, ALockNamesItsComputerAndHoldsUntilTakenOver) {
    QTemporaryDir dir;
    const QString database = databaseOf(copyLibrary(QStringLiteral("Test-13.0.0"), dir.path()));
    const QString lock = database + QStringLiteral(".lock");
    LinuxPhotosApplication linux;
    const QList<DatabaseHolder> held = linux.holders(database);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].host, QStringLiteral("Mac-mini.local"));
    EXPECT_EQ(held[0].pid, 61681);
    EXPECT_EQ(held[0].name, QStringLiteral("photolibraryd"));
    EXPECT_EQ(held[0].lockFile, lock);
    EXPECT_FALSE(isPhotosApplication(held[0])); // never ours to end
    EXPECT_EQ(describeHolders(held),
              QStringLiteral("photolibraryd (61681) on the computer \"Mac-mini.local\""));
    EXPECT_TRUE(lockFileStands(lock));
    // A lock that changed since it was shown is not taken over.
    DatabaseHolder other = held[0];
    other.pid = 61682;
    QString why;
    EXPECT_FALSE(takeOverLockFile(other, &why));
    EXPECT_TRUE(why.contains(lock)) << why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));
    ASSERT_TRUE(takeOverLockFile(held[0], &why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_TRUE(linux.holders(database).isEmpty());

    QProcess living;
    living.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(living.waitForStarted());
    writeLibraryLock(lock, QHostInfo::localHostName(), living.processId());
    const QList<DatabaseHolder> here = linux.holders(database);
    ASSERT_EQ(here.size(), 1);
    EXPECT_EQ(here[0].pid, living.processId());
    EXPECT_FALSE(here[0].onAnotherComputer());
    EXPECT_TRUE(lockFileStands(lock));
    living.kill();
    living.waitForFinished(10000);
    EXPECT_TRUE(linux.holders(database).isEmpty());
    EXPECT_FALSE(lockFileStands(lock));
    // A lock naming no computer holds nothing either.
    writeBytes(lock, "not a property list");
    EXPECT_TRUE(linux.holders(database).isEmpty());
}

// Opened while a Mac's lock names it, a library is only read: nothing is folded into it, no
// write reaches it and its lock stays. Taken over, it opens writable; a lock another computer
// leaves after that open refuses the copy back, naming that computer.
TEST(LibraryWorkingCopy, AnotherComputersLockKeepsTheLibraryUntilTakenOver) {
    LinuxPhotosApplication linux;
    QTemporaryDir dir;
    const QString library = copyLibrary(QStringLiteral("Test-10.15.7"), dir.path());
    const QString original = databaseOf(library), lock = original + QStringLiteral(".lock");
    const QStringList before = folderHashes(library + QStringLiteral("/database"));
    LibraryWorkingCopy copy(&linux);
    ASSERT_TRUE(copy.open(original).ok);
    EXPECT_TRUE(copy.photolibReadOnlyReason().contains(
        QStringLiteral("on the computer \"Rhets-MacBook-Pro.local\"")))
        << copy.photolibReadOnlyReason().toStdString();
    retitle(copy.currentPhotolibDatabasePath(), 7, QStringLiteral("not there"));
    EXPECT_FALSE(copy.copyBack().ok);
    EXPECT_EQ(folderHashes(library + QStringLiteral("/database")), before);

    const QList<DatabaseHolder> held = copy.holders();
    ASSERT_EQ(held.size(), 1);
    QString why;
    ASSERT_TRUE(takeOverLockFile(held[0], &why)) << why.toStdString();
    ASSERT_TRUE(copy.open(original).ok);
    EXPECT_TRUE(copy.photolibReadOnlyReason().isEmpty())
        << copy.photolibReadOnlyReason().toStdString();
    retitle(copy.currentPhotolibDatabasePath(), 7, QStringLiteral("taken over"));
    ASSERT_TRUE(copy.copyBack().ok);
    EXPECT_EQ(titleOf7(original), QStringLiteral("taken over"));

    writeLibraryLock(lock, QStringLiteral("Studio-iMac.local"), 512);
    const QByteArray bytes = fileBytes(original);
    retitle(copy.currentPhotolibDatabasePath(), 7, QStringLiteral("refused"));
    const LibraryStepResult back = copy.copyBack();
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(back.reason.contains(QStringLiteral("\"Studio-iMac.local\"")))
        << back.reason.toStdString();
    const LibraryStepResult restored = copy.restore();
    EXPECT_FALSE(restored.ok);
    EXPECT_TRUE(restored.reason.contains(QStringLiteral("\"Studio-iMac.local\"")))
        << restored.reason.toStdString();
    EXPECT_EQ(fileBytes(original), bytes);
    EXPECT_TRUE(QFileInfo::exists(lock));
    EXPECT_EQ(sqliteValue(original, QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
}

TEST(LibraryWorkingCopy, FullDiskLeavesTheLibraryAsItWas) {
    auto o = openCopy(QStringLiteral("Test-13.0.0"));
    retitle(o->copy->currentPhotolibDatabasePath(), 2, QStringLiteral("no room"));
    const QByteArray before = fileBytes(o->original);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1 << 20; // smaller than the database
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const LibraryStepResult back = o->copy->copyBack();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(back.ok);
    EXPECT_FALSE(back.reason.isEmpty());
    EXPECT_EQ(fileBytes(o->original), before);
    const QStringList left = QDir(QFileInfo(o->original).absolutePath())
                                 .entryList({QStringLiteral("*.pk-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    // With room again, the same copy back goes through.
    EXPECT_TRUE(o->copy->copyBack().ok);
}

// A large database is copied in windows at once: sparse, so that the test writes little;
// marks at the windows' edges and at its end find a window copied wrong or not at all.
TEST(LibraryWorkingCopy, ALargeDatabaseIsCopiedWholeInWindows) {
    QTemporaryDir dir;
    if (QStorageInfo(dir.path()).bytesAvailable() < (qint64(1) << 30))
        GTEST_SKIP() << "less than 1 GB free for the copy";
    const QString source = dir.filePath(QStringLiteral("large.sqlite"));
    const qint64 window = qint64(16) << 20;
    const qint64 size = 6 * window + 123;
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
        for (const qint64 at : {qint64(0), window - 1, window, 3 * window + 4095, size - 8}) {
            f.seek(at);
            f.write(QByteArray::number(at).rightJustified(8, 'x', true));
        }
    }
    const QString target = dir.filePath(QStringLiteral("copy.sqlite"));
    QString why;
    // Once out of the page cache (read past it), once in it (copied by the kernel from there).
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "not cached");
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (cached)
            while (!f.read(1 << 20).isEmpty()) {
            }
        else
            ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
        ASSERT_TRUE(copyFileQuickly(source, target, &why)) << why.toStdString();
        EXPECT_EQ(QFileInfo(target).size(), size);
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), source, target}),
                  0);
    }

    // A copy that cannot be written whole says so and leaves nothing behind.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1 << 20;
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = copyFileQuickly(source, target, &why);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A write through a mapping that the file cannot take ends that copy, not the program: on any
// thread, and as often as it happens. Within the file the same copy goes through, also from
// a source read past the page cache.
TEST(LibraryWorkingCopy, ACopyIntoAMappingPastTheFilesEndFailsAndTheProgramGoesOn) {
    QTemporaryDir dir;
    const size_t mb = size_t(1) << 20;
    QByteArray bytes(int(3 * mb), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7) ^ (i >> 12));
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    {
        QFile s(source), t(target);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        ASSERT_EQ(s.write(bytes), bytes.size());
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        ASSERT_TRUE(t.resize(qint64(mb) + 5)); // the mapping's last 2 MB lie past its end
    }
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    EXPECT_FALSE(copyIntoMapping(in, false, out, 0, 3 * mb));
    EXPECT_FALSE(copyIntoMapping(in, false, out, 0, 3 * mb));
    bool elsewhere = true;
    std::thread([&] { elsewhere = copyIntoMapping(in, false, out, 0, 3 * mb); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(copyIntoMapping(in, false, out, 0, mb));
    EXPECT_EQ(fileBytes(target).left(int(mb)), bytes.left(int(mb)));
    EXPECT_EQ(QFileInfo(target).size(), qint64(mb) + 5);

    // From a source read past the page cache (where its file system allows it), a whole
    // window after the first.
    QFile(target).resize(0);
    QFile(target).resize(qint64(3 * mb));
    if (const int direct =
            ::open(QFile::encodeName(source).constData(), O_RDONLY | O_DIRECT | O_CLOEXEC);
        direct >= 0) {
        EXPECT_TRUE(copyIntoMapping(direct, true, out, off_t(mb), 2 * mb));
        ::close(direct);
        EXPECT_EQ(fileBytes(target).mid(int(mb)), bytes.mid(int(mb)));
    }
    ::close(in);
    ::close(out);
}

// A real library of a few hundred megabytes, out of the page cache: its working copy is read
// past the cache in windows, and must be the library's database page for page.
TEST(LibraryWorkingCopy, ALargeLibraryFromAColdDiskOpensIntoASoundCopy) {
    QTemporaryDir dir;
    if (QStorageInfo(dir.path()).bytesAvailable() < (qint64(2) << 30))
        GTEST_SKIP() << "less than 2 GB free for the library and its copies";
    const QString library = copyLibrary(QStringLiteral("Test-13.0.0"), dir.path());
    const QString db = databaseOf(library);
    EXPECT_EQ(sqliteValue(db, QStringLiteral("CREATE TABLE PKBulk(b); INSERT INTO PKBulk "
                                             "SELECT randomblob(1 << 20) FROM generate_series(1, "
                                             "200); SELECT count(*) FROM PKBulk")),
              QStringLiteral("200"));
    ASSERT_GT(QFileInfo(db).size(), qint64(128) << 20);
    const QString assets = sqliteValue(db, QStringLiteral("SELECT count(*) FROM ZASSET"));
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ::fdatasync(f.handle());
        ::posix_fadvise(f.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    const LibraryStepResult opened = copy.open(db);
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_TRUE(copy.photolibReadOnlyReason().isEmpty())
        << copy.photolibReadOnlyReason().toStdString();
    const QString working = copy.currentPhotolibDatabasePath();
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), db, working}), 0);
    EXPECT_EQ(sqliteValue(working, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(sqliteValue(working, QStringLiteral("SELECT count(*) FROM ZASSET")), assets);
}

TEST(LibraryWorkingCopy, ABusyFoldOpensReadOnly) {
    // A library whose log holds nothing more is folded at the open; one whose log still holds
    // transactions is left as it is until a change goes back, and the fold is then refused.
    for (const bool pendingLog : {false, true}) {
        SCOPED_TRACE(pendingLog ? "log pending" : "log folded");
        QTemporaryDir dir;
        const QString library = copyLibrary(QStringLiteral("Test-10.15.7"), dir.path());
        const QString db = databaseOf(library);
        if (!pendingLog)
            sqliteValue(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QProcess reader; // unknown to the holder check: only the fold finds it
        reader.start(QStringLiteral("sqlite3"), {db});
        ASSERT_TRUE(reader.waitForStarted());
        // Without a log to read from, only a writer keeps the fold from its end.
        reader.write(pendingLog ? "BEGIN; SELECT count(*) FROM ZGENERICASSET;\n"
                                : "BEGIN IMMEDIATE; SELECT count(*) FROM ZGENERICASSET;\n");
        ASSERT_TRUE(reader.waitForReadyRead(10000));
        const QByteArray log = fileBytes(db + QStringLiteral("-wal"));
        FakePhotosApplication nobody;
        LibraryWorkingCopy copy(&nobody);
        const LibraryStepResult opened = copy.open(db);
        EXPECT_TRUE(opened.ok) << opened.reason.toStdString();
        EXPECT_EQ(copy.photolibReadOnlyReason().contains(QStringLiteral("in use")), !pendingLog)
            << copy.photolibReadOnlyReason().toStdString();
        EXPECT_EQ(sqliteValue(copy.currentPhotolibDatabasePath(),
                              QStringLiteral("SELECT count(*) FROM ZGENERICASSET")),
                  QStringLiteral("29"));
        if (pendingLog)
            retitle(copy.currentPhotolibDatabasePath(), 7, QStringLiteral("not while read"));
        const LibraryStepResult back = copy.copyBack();
        EXPECT_FALSE(back.ok);
        if (pendingLog) {
            EXPECT_TRUE(back.reason.contains(QStringLiteral("in use")))
                << back.reason.toStdString();
            EXPECT_EQ(fileBytes(db + QStringLiteral("-wal")), log);
        }
        reader.write("COMMIT;\n.quit\n");
        reader.closeWriteChannel();
        reader.waitForFinished(10000);
    }
}

TEST(LibraryWorkingCopy, UpdatesThatFireThePhotoApplicationsTriggersWork) {
    for (const char *name : {"Test-13.0.0", "Test-10.15.7"}) {
        SCOPED_TRACE(name);
        auto o = openCopy(QLatin1String(name));
        const QString table = QLatin1String(name) == QLatin1String("Test-13.0.0")
                                  ? QStringLiteral("ZASSET")
                                  : QStringLiteral("ZGENERICASSET");
        // Without stand-ins this fails with "no such function: NSCoreData...".
        SqliteDatabase db;
        QString why;
        ASSERT_TRUE(
            db.open(o->copy->currentPhotolibDatabasePath(), SqliteDatabase::Mode::ReadWrite, &why));
        SqliteStatement *stmt = db.prepare(
            QStringLiteral("UPDATE %1 SET ZTRASHEDSTATE = ?1 WHERE Z_PK = ?2").arg(table));
        ASSERT_TRUE(stmt) << db.lastError().toStdString();
        stmt->bind(1, int64_t(1)).bind(2, int64_t(2));
        stmt->step();
        EXPECT_FALSE(stmt->failed()) << stmt->error().toStdString();
        db.close();
        ASSERT_TRUE(o->copy->copyBack().ok);
        EXPECT_EQ(
            sqliteValue(o->original,
                        QStringLiteral("SELECT ZTRASHEDSTATE FROM %1 WHERE Z_PK = 2").arg(table)),
            QStringLiteral("1"));
    }
}

// The record a killed change leaves names the files beside it; one that names a path out of
// its folder (a library from elsewhere, or one tampered with) moves nothing.
TEST(LibraryWorkingCopy, AnUnfinishedChangesRecordNeverReachesOutOfItsFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Database/apdb"));
    const QString folder = dir.filePath("Database/apdb");
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString victim = dir.filePath("Database/outside.apdb");
    ASSERT_TRUE(write(victim, "the user's own file"));
    ASSERT_TRUE(write(victim + ".pk-pending", "what would replace it"));
    for (const QByteArray &name :
         {QByteArray("..%2Foutside.apdb"), QByteArray("../outside.apdb"), QByteArray("%2E%2E")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(write(folder + "/Library.apdb.pk-together", name + "\n"));
        QString why;
        EXPECT_FALSE(completeInterruptedReplacement(folder, &why));
        EXPECT_TRUE(why.contains("outside its folder")) << why.toStdString();
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
        EXPECT_TRUE(QFile::exists(victim + ".pk-pending"));
    }
}

// Each open of an iPhoto library backs up both its databases, changed or not, so that the
// newest backup, the restore sheet's choice, always has its partner.
TEST(LibraryWorkingCopy, AnIPhotoLibraryRestoresItsNewestBackupAfterOneOfItsFilesChanged) {
    QTemporaryDir dir;
    const QString package = copyLibrary(QStringLiteral("Test-iPhoto-9.6.1"), dir.path());
    const QString apdb = package + QStringLiteral("/Database/apdb/");
    for (int i = 0; i < 2; ++i)
        openIPhotoAgain(package);
    // A change of the catalogue alone between two opens.
    sqliteValue(apdb + "Library.apdb",
                QStringLiteral("UPDATE RKVersion SET name = 'Renamed' WHERE modelId = 26"));
    openIPhotoAgain(package);
    const PairFields before = pairFields(package);
    ASSERT_EQ(before.title, QStringLiteral("Renamed"));
    FakePhotosApplication nobody;
    LibraryWorkingCopy copy(&nobody);
    ASSERT_TRUE(copy.open(apdb + "Library.apdb").ok);
    ASSERT_TRUE(copy.openCompanion(apdb + "Properties.apdb").ok);
    const QList<LibraryBackup> backups = copy.backups();
    ASSERT_FALSE(backups.isEmpty());
    const LibraryStepResult r = copy.restore(backups.first().path);
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(pairFields(package), before);
}
