#include "library/core/DatabaseLog.h"

#include "library/core/LibrarySchema.h"
#include "library/core/LibraryWorkingCopy.h"
#include "library/core/SqliteDatabase.h"
#include "platform/core/FileCopy.h"
#include "platform/core/PrivateFolder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

QString logOf(const QString &database) {
    return database + QStringLiteral("-wal");
}

// The log's own time of writing: a writer that appends and then folds leaves the database's
// state as it was, but not this.
qint64 writtenAt(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0
               ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
               : qint64(-1);
}

bool sameState(const DatabaseContentState &a, const DatabaseContentState &b) {
    return a.file == b.file && a.wal == b.wal;
}

} // namespace

bool hasPendingLog(const QString &database) {
    return walContent(logOf(database), true).frames > 0;
}

QString databaseIdentity(const QString &database) {
    SqliteDatabase db;
    if (!db.open(database, SqliteDatabase::Mode::Immutable, nullptr))
        return {};
    if (hasTable(db, QStringLiteral("Z_METADATA")) &&
        tableHasColumn(db, QStringLiteral("Z_METADATA"), QStringLiteral("Z_UUID")))
        return db.scalar(QStringLiteral("SELECT Z_UUID FROM Z_METADATA LIMIT 1"));
    if (hasTable(db, QStringLiteral("RKAdminData")))
        return db.scalar(QStringLiteral("SELECT propertyValue FROM RKAdminData WHERE "
                                        "propertyName = 'databaseUuid' LIMIT 1"));
    return {};
}

bool copyDatabaseWithLog(const QString &database, const QString &target,
                         DatabaseContentState *state, QString *why) {
    const auto removeCopies = [&] {
        for (const char *suffix : {"", "-wal", "-shm"})
            removeIfPresent(target + QLatin1String(suffix), nullptr);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DatabaseContentState before = databaseContentState(database);
        const qint64 logWritten = writtenAt(logOf(database));
        removeCopies();
        bool copied = copyFileSafely(database, target, why);
        // The index is SQLite's own and rebuilt from the log; it goes with them all the same.
        for (const char *suffix : {"-wal", "-shm"}) {
            const QString companion = database + QLatin1String(suffix);
            if (copied && QFileInfo(companion).isFile())
                copied = copyFileSafely(companion, target + QLatin1String(suffix), why);
        }
        if (!copied) {
            removeCopies();
            return false;
        }
        if (sameState(databaseContentState(database), before) &&
            writtenAt(logOf(database)) == logWritten) {
            if (state)
                *state = before;
            return true;
        }
    }
    removeCopies();
    if (why)
        *why = QStringLiteral("the library was written while it was copied");
    return false;
}

FoldedCopy foldedCopyOf(const QString &database, const QString &log, const QString &target,
                        bool catalogue) {
    FoldedCopy out;
    for (const char *suffix : {"-wal", "-shm"})
        removeIfPresent(target + QLatin1String(suffix), nullptr);
    if (!copyFileQuickly(database, target, &out.problem))
        return out;
    const QString identity = databaseIdentity(target);
    if (QFileInfo(log).isFile() && !copyFileQuickly(log, logOf(target), &out.problem))
        return out;
    out.copied = true;
    const FoldResult fold = commitDB(target);
    if (!fold.ok) {
        out.problem = fold.reason;
        return out;
    }
    if (databaseFileState(target).walSize > 0) {
        out.problem = QStringLiteral("its log could not be folded in whole");
        return out;
    }
    out.problem = checkDatabaseFile(target, false, catalogue);
    if (out.problem.isEmpty() && !identity.isEmpty() && databaseIdentity(target) != identity)
        out.problem = QStringLiteral("it has become another library's database");
    return out;
}

QString checkDatabaseWithLog(const QString &database, bool catalogue, bool *checked) {
    if (checked)
        *checked = true;
    if (!hasPendingLog(database))
        return checkDatabaseFile(database);
    QTemporaryDir scratch(PrivateFolder::temporaryTemplate(QStringLiteral("check")));
    if (!scratch.isValid()) {
        if (checked)
            *checked = false;
        return QStringLiteral("no private folder to check \"%1\" in: %2")
            .arg(database, scratch.errorString());
    }
    const QString copy = scratch.filePath(QFileInfo(database).fileName());
    const FoldedCopy folded = foldedCopyOf(database, logOf(database), copy, catalogue);
    if (checked)
        *checked = folded.copied;
    QString problem = folded.problem;
    // The copy stands for the file it was made of.
    return problem.isEmpty() ? QString()
                             : QStringLiteral("\"%1\" with its log: %2")
                                   .arg(database, problem.replace(copy, database));
}
