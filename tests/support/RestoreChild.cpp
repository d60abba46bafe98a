// A stand-in for our program in the kill tests: stops itself (SIGSTOP) at the step given so
// the test can kill it there.
//   pk_restore_child DATABASE STEP: restores the newest backup of the library database.
//   pk_restore_child PACKAGE STEP edit-pair: opens an iPhoto library, gives version 26 a new
//     name in Library.apdb and its caption's text a new value in Properties.apdb, and copies
//     both back as one change.
//   pk_restore_child PACKAGE STEP restore-pair: opens an iPhoto library and restores its
//     oldest backup.
#include "library/core/LibraryCatalogue.h"
#include "library/core/LibraryWorkingCopy.h"
#include "library/core/SqliteDatabase.h"
#include "platform/core/PhotosApplication.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {

bool write(const QString &database, const QString &sql, const QString &value) {
    SqliteDatabase db;
    QString why;
    if (!db.open(database, SqliteDatabase::Mode::ReadWrite, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    SqliteStatement *stmt = db.prepare(sql);
    if (!stmt)
        return false;
    stmt->bind(1, value);
    stmt->step();
    return !stmt->failed();
}

int pair(const QString &package, bool restore) {
    LinuxPhotosApplication photos;
    LibraryWorkingCopy copy(&photos);
    QString why;
    const QString catalogue = catalogueDatabasePath(package, &why);
    LibraryStepResult r = copy.open(catalogue);
    if (r.ok)
        r = copy.openCompanion(cataloguePropertiesPath(package, catalogue));
    if (r.ok && restore) {
        const QList<LibraryBackup> kept = copy.backups();
        r = kept.isEmpty() ? LibraryStepResult{false, QStringLiteral("no backup")}
                           : copy.restore(kept.last().path);
    } else if (r.ok) {
        if (!write(copy.currentPhotolibDatabasePath(),
                   QStringLiteral("UPDATE RKVersion SET name = ?1 WHERE modelId = 26"),
                   QStringLiteral("Paired title")) ||
            !write(copy.companionWorkingPath(),
                   QStringLiteral("UPDATE RKUniqueString SET stringProperty = ?1 WHERE "
                                  "modelId = 185"),
                   QStringLiteral("Paired caption")))
            return 1;
        r = copy.copyBack();
    }
    if (!r.ok)
        std::fprintf(stderr, "%s\n", qPrintable(r.reason));
    return r.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const QString original = QString::fromLocal8Bit(argv[1]);
    const int stopAt = QByteArray(argv[2]).toInt();
    const auto stop = [stopAt](int step) {
        if (step == stopAt)
            std::raise(SIGSTOP);
    };
    if (argc == 4) {
        setPairedReplacementStepHook(stop);
        return pair(original, QByteArray(argv[3]) == "restore-pair");
    }
    setRestoreStepHook(stop);
    LinuxPhotosApplication photos;
    const LibraryStepResult r =
        restoreLibraryDatabase(original, newestSoundBackup(original), photos);
    if (!r.ok)
        std::fprintf(stderr, "%s\n", qPrintable(r.reason));
    return r.ok ? 0 : 1;
}
