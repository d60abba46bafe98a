// The end of a library action: what the library did not take, the working copy does not
// keep either.
#include "LibraryEditTestSupport.h"
#include "LibraryTestSupport.h"
#include "library/LibraryDatabase.h"
#include "library/core/LibraryEditSession.h"
#include "library/core/LibraryStore.h"
#include "library/core/LibraryWorkingCopy.h"
#include "library/core/SqliteDatabase.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

namespace {
class LibraryEditEnd : public LibraryEditTest {};
} // namespace

TEST_F(LibraryEditEnd, ARefusedCopyBackTakesTheChangeOutOfTheWorkingCopyToo) {
    ASSERT_TRUE(openLibrary(QStringLiteral("Test-13.0.0")));
    const QString w = d->library().currentPhotolibDatabasePath;
    const PRPicFileInfo &park = record(QStringLiteral("St James Park.jpg"));
    const QByteArray before = sqliteDump(w);

    QString why;
    ASSERT_TRUE(d->libraryDatabase().session().begin(&why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(w + QStringLiteral(".pk-before")));
    ASSERT_TRUE(d->libraryDatabase()
                    .session()
                    .UpdatePhotoLibrayTitlewithTitleStr(QStringLiteral("Never kept"), park.photoID)
                    .ok);
    // Another program writes the library meanwhile: the copy back must refuse.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"),
                                {database(), QStringLiteral("PRAGMA user_version = 7")}),
              0);
    const LibraryStepResult end = d->libraryDatabase().session().end();
    EXPECT_FALSE(end.ok);
    EXPECT_TRUE(end.reason.contains(QStringLiteral("changed by another program")))
        << end.reason.toStdString();
    EXPECT_EQ(sqliteDump(w), before);
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral(".pk-before")));
    EXPECT_NE(libraryTitle(park), QStringLiteral("Never kept"));

    // An action that reaches the library leaves no snapshot behind.
    ASSERT_TRUE(openLibrary(QStringLiteral("Test-13.0.0")));
    const QString w2 = d->library().currentPhotolibDatabasePath;
    const PRPicFileInfo &park2 = record(QStringLiteral("St James Park.jpg"));
    ASSERT_TRUE(d->libraryDatabase().session().begin(&why)) << why.toStdString();
    ASSERT_TRUE(d->libraryDatabase()
                    .session()
                    .UpdatePhotoLibrayTitlewithTitleStr(QStringLiteral("Kept"), park2.photoID)
                    .ok);
    const LibraryStepResult kept = d->libraryDatabase().session().end();
    ASSERT_TRUE(kept.ok) << kept.reason.toStdString();
    EXPECT_EQ(libraryTitle(park2), QStringLiteral("Kept"));
    EXPECT_FALSE(QFileInfo::exists(w2 + QStringLiteral(".pk-before")));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

TEST_F(LibraryEditEnd, TheWorkingCopyKeepsTheLibrarysLogModeThroughEveryEnd) {
    ASSERT_TRUE(openLibrary(QStringLiteral("Test-13.0.0")));
    const QString w = d->library().currentPhotolibDatabasePath;
    ASSERT_TRUE(SqliteDatabase::isWriteAheadFile(database()));
    LibraryEditSession &session = d->libraryDatabase().session();
    const PRPicFileInfo &park = record(QStringLiteral("St James Park.jpg"));
    const auto retitle = [&](const QString &title) {
        QString why;
        EXPECT_TRUE(session.begin(&why)) << why.toStdString();
        EXPECT_TRUE(session.UpdatePhotoLibrayTitlewithTitleStr(title, park.photoID).ok);
    };

    // Kept, abandoned, and kept with a reader of the copy open beside the change (which then
    // keeps its log as it goes): the copy and the library say write-ahead log all along.
    retitle(QStringLiteral("First"));
    ASSERT_TRUE(session.end().ok);
    retitle(QStringLiteral("Never"));
    session.abandon();
    EXPECT_TRUE(SqliteDatabase::isWriteAheadFile(w));
    {
        SqliteDatabase reader;
        QString why;
        ASSERT_TRUE(reader.open(w, SqliteDatabase::Mode::ReadOnly, &why)) << why.toStdString();
        EXPECT_FALSE(reader.scalar(QStringLiteral("SELECT count(*) FROM ZASSET")).isEmpty());
        retitle(QStringLiteral("Second"));
        const LibraryStepResult end = session.end();
        EXPECT_TRUE(end.ok) << end.reason.toStdString();
    }
    EXPECT_TRUE(SqliteDatabase::isWriteAheadFile(w));
    EXPECT_TRUE(SqliteDatabase::isWriteAheadFile(database()));
    EXPECT_EQ(libraryTitle(park), QStringLiteral("Second"));
    EXPECT_EQ(sqliteValue(database(), QStringLiteral("PRAGMA journal_mode")),
              QStringLiteral("wal"));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));

    // A copy that lost the log mode never reaches the library.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"),
                                {w, QStringLiteral("PRAGMA journal_mode = DELETE")}),
              0);
    const QByteArray library = fileBytes(database());
    retitle(QStringLiteral("Third"));
    const LibraryStepResult refused = session.end();
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("log mode")))
        << refused.reason.toStdString();
    EXPECT_EQ(fileBytes(database()), library);
    EXPECT_EQ(libraryTitle(park), QStringLiteral("Second"));
}
