#include "library/core/LibraryWorkingCopy.h"

#include "base/DataFolders.h"
#include "library/core/DatabaseLog.h"
#include "library/core/LibraryCatalogue.h"
#include "library/core/LibrarySchema.h"
#include "library/core/SqliteDatabase.h"
#include "platform/core/FileCopy.h"
#include "platform/core/JobRunner.h"
#include "platform/core/PhotosApplication.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SafeWrite.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <limits>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kCompanions[] = {"-wal", "-shm"};
// What a restore removes before the restored file takes the name: a log or journal of the
// old file must never be applied to the new one.
const char *const kJournals[] = {"-wal", "-shm", "-journal"};
const char *const kLockAndAside[] = {".lock", ".aside", ".aside-shm", ".aside-wal"};

std::function<void(int)> restoreStepHook;
std::function<void()> snapshotStepHook;

void snapshotStep() {
    if (snapshotStepHook)
        snapshotStepHook();
}

std::function<void(int)> pairedStepHook;

// A checked copy waiting to take its target's name, and the record that it must. Neither
// ends like an unfinished copy of ours (removeStaleTemporaries): what they are for is decided
// at the next open.
const char kPendingSuffix[] = ".pk-pending";
const char kTogetherSuffix[] = ".pk-together";

void pairedStep(int step) {
    if (pairedStepHook)
        pairedStepHook(step);
}

void restoreStep(int step) {
    if (restoreStepHook)
        restoreStepHook(step);
}

// Fold on an open connection; leaves it open so the caller can read a consistent file.
FoldResult foldOpen(SqliteDatabase &db) {
    FoldResult r;
    const QString mode = db.scalar(QStringLiteral("PRAGMA journal_mode")).toLower();
    if (mode.isNull()) {
        r.reason = db.lastError();
        r.busy = db.lastError().contains(QLatin1String("locked"));
        return r;
    }
    r.wal = mode == QLatin1String("wal");
    if (r.wal) {
        int log = -1, done = -1;
        const int rc = sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                                 &log, &done);
        if ((rc & 0xff) == SQLITE_BUSY || (rc == SQLITE_OK && log != done)) {
            r.busy = true;
            r.reason = QStringLiteral("\"%1\" is in use by another program").arg(db.path());
            return r;
        }
        if (rc != SQLITE_OK) {
            r.reason = db.errorFor(QStringLiteral("checkpoint"));
            return r;
        }
    } else {
        // No log to fold; a writer elsewhere would still make our copy stale.
        if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            r.busy = true;
            r.reason = QStringLiteral("\"%1\" is in use by another program").arg(db.path());
            return r;
        }
        db.exec(QStringLiteral("ROLLBACK"));
    }
    r.ok = true;
    return r;
}

QString joinedFile(const QString &path, const char *suffix) {
    return path + QLatin1String(suffix);
}

// Before a restore the old file takes in its log, so that it stays whole until the restored
// file takes its name. A log that does not fold into a copy of it into a sound database (one
// of another library) holds nothing of it: it is never folded in, and goes with the old file.
// A log that could not be checked at all (no room for the copy) is none of these: `unchecked`
// says so, and the restore must not go on.
FoldResult foldBeforeRestore(const QString &original, bool catalogue, QString *unchecked) {
    FoldResult fold;
    if (hasPendingLog(original)) {
        bool checked = true;
        const QString problem = checkDatabaseWithLog(original, catalogue, &checked);
        if (!checked) {
            *unchecked = problem;
            return fold;
        }
        if (!problem.isEmpty())
            return fold;
    }
    SqliteDatabase db;
    QString why;
    if (!db.open(original, SqliteDatabase::Mode::ReadWrite, &why))
        fold.busy = why.contains(QLatin1String("locked")) || why.contains(QLatin1String("busy"));
    else
        fold = foldOpen(db);
    return fold;
}

// Whether two databases hold the same bytes, each with the same log or neither with one
// that holds anything.
bool sameDatabaseAndLog(const QString &a, const QString &b) {
    if (QFileInfo(a).size() != QFileInfo(b).size() || !sameFileContents(a, b))
        return false;
    if (!hasPendingLog(a) && !hasPendingLog(b))
        return true;
    const QString logA = joinedFile(a, "-wal"), logB = joinedFile(b, "-wal");
    return QFileInfo(logA).size() == QFileInfo(logB).size() && sameFileContents(logA, logB);
}

QString inUseBy(const QString &original, const QList<DatabaseHolder> &held) {
    if (std::all_of(held.begin(), held.end(),
                    [](const DatabaseHolder &h) { return h.onAnotherComputer(); }))
        return QStringLiteral("The library \"%1\" is open on another computer: its lock names "
                              "%2. Photo Kestry does not write a library that may be written "
                              "there.")
            .arg(libraryPackageOf(original), describeHolders(held));
    return QStringLiteral("The library \"%1\" is in use by %2. Close it and try again.")
        .arg(libraryPackageOf(original), describeHolders(held));
}

QString unwritableLibrary(const QString &original) {
    return QStringLiteral("The folder of the library \"%1\" cannot be written, so Photo Kestry "
                          "can show the library but not change it. Copy the library to a "
                          "folder you may write to edit it.")
        .arg(libraryPackageOf(original));
}

QString changedByAnother(const QString &original, const QString &how) {
    return QStringLiteral("The library \"%1\" was changed by another program after Photo "
                          "Kestry opened it (%2). Nothing was written to it; open it again to "
                          "edit it as it is now.")
        .arg(libraryPackageOf(original), how);
}

QString notWritten(const QString &original, const QString &what) {
    return QStringLiteral("The change was not written to the library \"%1\": %2. The library "
                          "is as it was; open it again to edit it.")
        .arg(libraryPackageOf(original), what);
}

// A restore refused before anything moved, because the library's own log could not be
// told from a stray one.
QString logNotChecked(const QString &original, const QString &why) {
    return QStringLiteral("The library \"%1\" was not restored: the log beside its database "
                          "could not be checked (%2). The library is as it was.")
        .arg(libraryPackageOf(original), why);
}

QString damagedLibrary(const QString &original, const QString &detail) {
    return QStringLiteral("The library \"%1\" is damaged: %2. Nothing in it was changed. Photo "
                          "Kestry's backups of its database from earlier opens are in \"%3\"; "
                          "the photo application may also repair it.")
        .arg(libraryPackageOf(original), detail, libraryBackupFolderFor(original));
}

// A log whose frames, folded into a copy of the database, do not leave a sound database.
QString logDoesNotFit(const QString &original, const QString &detail) {
    return QStringLiteral("The library \"%1\" was not opened: the log beside its database, "
                          "\"%2\", does not fit it. Folded into a copy of the database, it "
                          "gives a damaged one (%3); it may be another library's log. Nothing "
                          "in the library was changed: the log went only into Photo Kestry's "
                          "copy, and the database and its log are as they were.")
        .arg(libraryPackageOf(original), QFileInfo(original).fileName() + QStringLiteral("-wal"),
             detail);
}

QString copyDamaged(const QString &original, const QString &detail) {
    return notWritten(
        original,
        QStringLiteral("Photo Kestry's copy of its database is damaged (%1)").arg(detail));
}

} // namespace

FoldResult commitDB(const QString &path) {
    SqliteDatabase db;
    FoldResult r;
    if (!QFileInfo(path).isFile()) {
        r.reason = QStringLiteral("\"%1\" does not exist").arg(path);
        return r;
    }
    if (!db.open(path, SqliteDatabase::Mode::ReadWrite, &r.reason))
        return r;
    return foldOpen(db);
}

QString checkDatabaseFile(const QString &path, bool heldStill, bool catalogue) {
    QString why;
    if (!looksLikeSqliteFile(path, &why))
        return why;
    SqliteDatabase db;
    if (!db.open(path,
                 heldStill ? SqliteDatabase::Mode::Immutable : SqliteDatabase::Mode::ReadWrite,
                 &why))
        return why;
    SqliteStatement *check = db.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check)
        return db.lastError();
    QStringList problems;
    while (check->step())
        problems << check->string(0);
    if (check->failed())
        return check->error();
    check->reset();
    if (problems != QStringList{QStringLiteral("ok")})
        return QStringLiteral("\"%1\" fails its check: %2")
            .arg(path, problems.mid(0, 3).join(QStringLiteral("; ")));
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const DatabaseFileState state = databaseFileState(path);
    if (state.walSize <= 0 && pages * pageSize != state.size)
        return QStringLiteral("\"%1\" is cut short or damaged").arg(path);
    if (catalogue && !LibrarySchema::read(db).isValid())
        return QStringLiteral("it holds no photo library catalogue");
    return QString();
}

QString libraryBackupFolderFor(const QString &originalPath) {
    const QFileInfo info(originalPath);
    const QString package = libraryPackageOf(info.absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    return backupFolder() + QLatin1Char('/') + QFileInfo(package).fileName() + QLatin1Char('-') +
           QString::fromLatin1(hash);
}

QString libraryPackageOf(const QString &originalPath) {
    QDir dir = QFileInfo(originalPath).absoluteDir();
    const QString databaseFolder = dir.absolutePath();
    // Photos keeps "database/Photos.sqlite", iPhoto and Aperture "Database/apdb/Library.apdb".
    for (int up = 0; up < 3 && !dir.isRoot(); ++up) {
        const QString name = dir.dirName();
        if (name.endsWith(QLatin1String("library"), Qt::CaseInsensitive) && name.contains('.'))
            return dir.absolutePath();
        dir.cdUp();
    }
    // A package under another name: the folder that holds "database" or "Database/apdb".
    QDir folder(databaseFolder);
    if (folder.dirName() == QLatin1String("apdb"))
        folder.cdUp();
    folder.cdUp();
    return folder.absolutePath();
}

QString namingTheLibrary(QString text, const QString &working, const QString &original) {
    if (working.isEmpty() || original.isEmpty())
        return text;
    const QString copy =
        QStringLiteral("Photo Kestry's copy of the library \"%1\"").arg(libraryPackageOf(original));
    return text.replace(QLatin1Char('"') + working + QLatin1Char('"'), copy).replace(working, copy);
}

QString LibraryWorkingCopy::libraryMessage(const QString &text) const {
    return namingTheLibrary(text, current_, original_);
}

void removeLibraryLeftovers(const QString &originalPath) {
    using SafeWrite::EarlierCopies;
    SafeWrite::removeStaleTemporaries(QFileInfo(originalPath).absolutePath(),
                                      EarlierCopies::NumberedAndUnnumbered);
    SafeWrite::removeStaleTemporaries(applicationSupportFolder(), EarlierCopies::Numbered);
    const QString folder = libraryBackupFolderFor(originalPath);
    for (const QString &stamp : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SafeWrite::removeStaleTemporaries(folder + QLatin1Char('/') + stamp,
                                          EarlierCopies::Numbered);
        QDir(folder).rmdir(stamp); // only when the killed backup left it empty
    }
}

QString newestSoundBackup(const QString &originalPath) {
    const QString folder = libraryBackupFolderFor(originalPath);
    const QString name = QFileInfo(originalPath).fileName();
    const QStringList stamps =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = stamps.crbegin(); it != stamps.crend(); ++it) {
        const QString candidate = folder + QLatin1Char('/') + *it + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isFile() && checkDatabaseWithLog(candidate, false).isEmpty())
            return candidate;
    }
    return {};
}

QDateTime libraryBackupTime(const QString &path) {
    // The folder is named "yyyyMMdd-HHmmsszzz" in UTC, with "-N" after it when two backups
    // fell in one millisecond.
    const QString stamp = QFileInfo(QFileInfo(path).absolutePath()).fileName();
    const QDate date = QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(stamp.mid(9, 9), QStringLiteral("HHmmsszzz"));
    if (stamp.size() < 18 || stamp.at(8) != QLatin1Char('-') || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

QString libraryBackupTimeText(const QString &path) {
    return libraryBackupTime(path).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void setPairedReplacementStepHook(std::function<void(int)> hook) {
    pairedStepHook = std::move(hook);
}

namespace {

// Gives every pending copy that `record` names its target's name, then removes the record.
// `recovering`: a crash cut the change short, and a copy that is gone has taken its name;
// otherwise every copy must still be there, or something else removed it meanwhile.
bool finishTogether(const QString &record, QString *why, bool recovering) {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("\"%1\" cannot be read: %2").arg(record, file.errorString());
        return false;
    }
    const QString folder = QFileInfo(record).absolutePath();
    QStringList targets;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // The record names files beside it, never a path: a name that climbs out of the folder
        // or into another is no record of ours.
        const QString name = QUrl::fromPercentEncoding(line);
        if (name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('/')) || name.contains(QChar(0))) {
            *why = QStringLiteral("\"%1\" names a file outside its folder").arg(record);
            return false;
        }
        targets << folder + QLatin1Char('/') + name;
    }
    file.close();
    int step = 3;
    for (const QString &target : targets) {
        const QString pending = target + QLatin1String(kPendingSuffix);
        if (!recovering && !RegularFile::isRegular(pending)) {
            *why = QStringLiteral("the checked copy of \"%1\" is gone").arg(target);
            return false;
        }
        // Gone: it has taken its name already.
        if (RegularFile::isRegular(pending)) {
            // The old file's log and index must never meet the new file.
            for (const char *suffix : kJournals)
                if (!removeIfPresent(joinedFile(target, suffix), why))
                    return false;
            if (const int rc = SafeWrite::renameKeepingTimes(QFile::encodeName(pending),
                                                             QFile::encodeName(target))) {
                *why = QStringLiteral("\"%1\" could not be replaced: %2")
                           .arg(target, SafeWrite::systemError(rc));
                return false;
            }
        }
        pairedStep(step++);
    }
    if (!SafeWrite::syncFolder(folder, why) || !removeIfPresent(record, why))
        return false;
    SafeWrite::syncFolder(folder, nullptr);
    return true;
}

} // namespace

LibraryStepResult replaceDatabasesTogether(const QStringList &sources, const QStringList &targets,
                                           const std::function<bool(QString *)> &stillOurs) {
    LibraryStepResult result;
    QStringList pendings;
    const auto refuse = [&](const QString &why) {
        for (const QString &pending : pendings)
            removeIfPresent(pending, nullptr);
        result.reason = why;
        return result;
    };
    if (targets.isEmpty() || sources.size() != targets.size())
        return refuse(QStringLiteral("Nothing to write."));
    const QString folder = QFileInfo(targets.first()).absolutePath();
    const QString record = targets.first() + QLatin1String(kTogetherSuffix);
    QString why;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString &target = targets[i];
        if (QFileInfo(target).absolutePath() != folder || !RegularFile::isRegular(target))
            return refuse(
                QStringLiteral("\"%1\" is no database file beside \"%2\"").arg(target, folder));
        const QString pending = target + QLatin1String(kPendingSuffix);
        pendings << pending;
        if (!removeIfPresent(pending, &why) || !copyFileSafely(sources[i], pending, &why))
            return refuse(why);
        QFile::setPermissions(pending, QFileInfo(target).permissions());
    }
    if (stillOurs && !stillOurs(&why))
        return refuse(why);
    pairedStep(1);
    QByteArray names;
    for (const QString &target : targets)
        names += QUrl::toPercentEncoding(QFileInfo(target).fileName()) + '\n';
    if (!SafeWrite::replaceFileContents(record, names, &why)) {
        removeIfPresent(record, nullptr);
        return refuse(why);
    }
    pairedStep(2);
    // From here on the change is made: what a crash interrupts, the next open finishes.
    if (!finishTogether(record, &why, false)) {
        result.reason = QStringLiteral("The change was written only in part (%1); the library is "
                                       "completed when it is next opened.")
                            .arg(why);
        return result;
    }
    result.ok = true;
    return result;
}

bool completeInterruptedReplacement(const QString &folder, QString *why) {
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QLatin1Char('*') + QLatin1String(kTogetherSuffix)}, QDir::Files))
        if (!finishTogether(dir.filePath(name), why, true))
            return false;
    // Copies of a change that was never recorded: it did not happen.
    for (const QString &name :
         dir.entryList({QLatin1Char('*') + QLatin1String(kPendingSuffix)}, QDir::Files))
        removeIfPresent(dir.filePath(name), nullptr);
    return true;
}

void setRestoreStepHook(std::function<void(int)> hook) {
    restoreStepHook = std::move(hook);
}

void setSnapshotStepHook(std::function<void()> hook) {
    snapshotStepHook = std::move(hook);
}

LibraryStepResult restoreLibraryDatabase(const QString &original, const QString &backup,
                                         PhotosApplication &photos) {
    LibraryStepResult result;
    const auto refuse = [&](const QString &why) {
        result.reason = why;
        return result;
    };
    const auto held = [&](QString *why) {
        const QList<DatabaseHolder> holders = photos.holders(original);
        if (holders.isEmpty())
            return false;
        *why = inUseBy(original, holders);
        return true;
    };
    QString why;
    if (held(&why))
        return refuse(why);
    QString unchecked;
    const FoldResult fold = foldBeforeRestore(original, false, &unchecked);
    if (!unchecked.isEmpty())
        return refuse(logNotChecked(original, unchecked));
    if (fold.busy)
        return refuse(QStringLiteral("The library \"%1\" is in use by another program.")
                          .arg(libraryPackageOf(original)));
    const bool oldFileReadable = fold.ok;
    restoreStep(1);
    if (held(&why))
        return refuse(why);
    // Frames that came after the fold belong to a writer we did not see; a damaged old file
    // cannot take them in, and nothing of it can be lost any more.
    if (oldFileReadable && hasPendingLog(original))
        return refuse(changedByAnother(original, QStringLiteral("its log was written")));
    for (int i = 0; i < 3; ++i) {
        if (!removeIfPresent(joinedFile(original, kJournals[i]), &why))
            return refuse(why);
        if (i < 2)
            restoreStep(2 + i);
    }
    const auto stillAlone = [&](QString *veto) {
        restoreStep(4);
        if (held(veto))
            return false;
        if (hasPendingLog(original)) {
            *veto = changedByAnother(original, QStringLiteral("its log was written"));
            return false;
        }
        return true;
    };
    if (!copyFileSafely(backup, original, &why, stillAlone))
        return refuse(why);
    restoreStep(5);
    // A reader between the removal and the rename leaves an empty log; it holds nothing.
    for (const char *suffix : kCompanions)
        if (!hasPendingLog(original))
            removeIfPresent(joinedFile(original, suffix), nullptr);
    result.ok = true;
    return result;
}

LibraryWorkingCopy::LibraryWorkingCopy(PhotosApplication *photos)
    : photos_(photos ? *photos : photosApplication()) {}

LibraryWorkingCopy::~LibraryWorkingCopy() {
    close();
}

void LibraryWorkingCopy::close() {
    // The checks beside the scan read our copy and write a backup: they end first.
    if (verifying_.valid())
        verifying_.wait();
    verifying_ = {};
    openProblem_.clear();
    companion_.reset();
    companionProblem_.clear();
    if (workingLockFd_ >= 0)
        ::close(workingLockFd_);
    workingLockFd_ = -1;
    if (!privateFolder_.isEmpty())
        QDir(privateFolder_).removeRecursively();
    privateFolder_.clear();
    original_.clear();
    current_.clear();
    readOnlyReason_.clear();
    backup_.clear();
    restored_.clear();
    baseline_ = {};
    baselineFile_.clear();
    foldedDigest_.clear();
}

QString LibraryWorkingCopy::libraryBackupFolder() const {
    return original_.isEmpty() ? QString() : libraryBackupFolderFor(original_);
}

bool LibraryWorkingCopy::libraryWritable() const {
    if (original_.isEmpty())
        return false;
    // access() answers for the file system as well: a read-only mount refuses even root.
    return ::access(QFile::encodeName(QFileInfo(original_).absolutePath()).constData(), W_OK) ==
               0 &&
           ::access(QFile::encodeName(original_).constData(), W_OK) == 0;
}

QList<DatabaseHolder> LibraryWorkingCopy::holders() const {
    return original_.isEmpty() ? QList<DatabaseHolder>() : photos_.holders(original_);
}

bool LibraryWorkingCopy::lockWorkingCopy(const QString &path) {
    const int fd = ::open(QFile::encodeName(path + QStringLiteral(".pklock")).constData(),
                          O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    workingLockFd_ = fd;
    return true;
}

namespace {

// A dated backup of `original` in its library's backup folder: its path, or empty with
// *why set.
QString backupStampNow() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
}

// The backup goes in a folder named `stamp`, the time of the open that makes it. `withLog`:
// the database's log and index go with it, copied as one state, which it is given.
QString makeBackupOf(const QString &original, QString *why, const QString &stamp,
                     DatabaseContentState *withLog = nullptr) {
    const QString folder = libraryBackupFolderFor(original);
    QString target = folder + QLatin1Char('/') + stamp;
    for (int i = 1; QFileInfo::exists(target); ++i)
        target = folder + QLatin1Char('/') + stamp + QStringLiteral("-%1").arg(i);
    if (!QDir().mkpath(target)) {
        *why = QStringLiteral("No backup could be made in \"%1\".").arg(target);
        return {};
    }
    const QString name = QFileInfo(original).fileName();
    QString failed;
    const QString copy = target + QLatin1Char('/') + name;
    if (withLog ? !copyDatabaseWithLog(original, copy, withLog, &failed)
                : !copyFileSafely(original, copy, &failed)) {
        QDir(target).removeRecursively();
        *why = QStringLiteral("No backup could be made: %1").arg(failed);
        return {};
    }
    // The photo application's aside files go with the copy back; keep them here.
    for (const char *suffix : {".aside", ".aside-shm", ".aside-wal"}) {
        const QString aside = joinedFile(original, suffix);
        if (QFileInfo(aside).isFile())
            copyFileSafely(aside, target + QLatin1Char('/') + name + QLatin1String(suffix),
                           &failed);
    }
    return target + QLatin1Char('/') + name;
}

void removeBackup(const QString &backup) {
    if (!backup.isEmpty())
        QDir(QFileInfo(backup).absolutePath()).removeRecursively();
}

// The note beside a backup that a change followed it: "change" for any change we wrote,
// "deletion" for one that moved photos' files to the Trash.
QString backupMark(const QString &backupFolder, const char *kind) {
    return backupFolder + QStringLiteral("/before-") + QLatin1String(kind);
}

// The five newest stay; of the older ones, those that came just before a change we wrote
// stay while they are young enough to be wanted back: the newest before any change, and
// every one before a deletion, whose photos' files wait in the Trash for it.
void pruneBackups(const QString &original) {
    const QString folder = libraryBackupFolderFor(original);
    const QStringList stamps =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    const QDateTime youngest =
        QDateTime::currentDateTimeUtc().addDays(-LibraryWorkingCopy::kBackupsBeforeChangeDays);
    bool newestBeforeChange = true;
    for (int i = 0; i < stamps.size(); ++i) {
        const QString stamp = folder + QLatin1Char('/') + stamps[i];
        const bool beforeChange = QFileInfo::exists(backupMark(stamp, "change"));
        const bool beforeDeletion = QFileInfo::exists(backupMark(stamp, "deletion"));
        const QDateTime made = libraryBackupTime(stamp + QStringLiteral("/x"));
        const bool young = made.isValid() && made >= youngest;
        bool keep = i < LibraryWorkingCopy::kBackupsKept;
        if (!keep && young && (beforeDeletion || (beforeChange && newestBeforeChange)))
            keep = true;
        if (beforeChange)
            newestBeforeChange = false;
        if (!keep)
            QDir(stamp).removeRecursively();
    }
}

void markBackup(const QString &backup, const char *kind) {
    if (backup.isEmpty() || !QFileInfo(backup).isFile())
        return;
    QFile mark(backupMark(QFileInfo(backup).absolutePath(), kind));
    if (!mark.exists() && mark.open(QIODevice::WriteOnly))
        mark.close();
}

// The newest backup of `original` when it holds the very bytes of `original`; else empty.
QString newestBackupAlike(const QString &original) {
    const QString folder = libraryBackupFolderFor(original);
    const QString name = QFileInfo(original).fileName();
    // An iPhoto or Aperture catalogue and its properties are restored as a pair, found by the
    // time of the open that backed both up: each open backs up both, alike or not.
    if (name == QLatin1String("Library.apdb") || name == QLatin1String("Properties.apdb"))
        return {};
    const QStringList stamps =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &stamp : stamps) {
        const QString candidate = folder + QLatin1Char('/') + stamp + QLatin1Char('/') + name;
        if (!libraryBackupTime(candidate).isValid() || !QFileInfo(candidate).isFile())
            continue;
        // Only the newest counts: an older one alike is a way back, not the same state.
        return sameDatabaseAndLog(candidate, original) ? candidate : QString();
    }
    return {};
}

} // namespace

void LibraryWorkingCopy::markBackupBeforeDeletion() {
    markBackup(backup_, "deletion");
}

LibraryWorkingCopy::Verification
LibraryWorkingCopy::verifyWorkingCopy(const QString &original, const QString &working,
                                      const DatabaseContentState &baseline, bool backUp,
                                      const QString &stamp) {
    Verification v;
    QString why;
    bool madeNow = false;
    if (backUp) {
        // An open of a library as its newest backup holds it takes that backup as its own:
        // a copy alike would push a way back out of the five for nothing.
        v.backup = newestBackupAlike(original);
        if (v.backup.isEmpty()) {
            v.backup = makeBackupOf(original, &why, stamp);
            madeNow = !v.backup.isEmpty();
        }
        if (v.backup.isEmpty())
            v.readOnly = why;
    }
    const auto dropBackup = [&] {
        if (madeNow)
            removeBackup(v.backup);
        v.backup.clear();
    };
    QString how;
    if (!databaseContentUnchanged(original, baseline, working, &how)) {
        // Read-only, and no backup of a file that moved under us.
        dropBackup();
        v.readOnly = QStringLiteral("The library \"%1\" was changed by another program while it "
                                    "was opened (%2).")
                         .arg(libraryPackageOf(original), how);
    } else if (!sameFileContents(original, working)) {
        dropBackup();
        v.problem = QStringLiteral("The library \"%1\" could not be opened: the copy of its "
                                   "database does not read back as written.")
                        .arg(libraryPackageOf(original));
        return v;
    }
    // The scan reads the copy meanwhile. A second ordinary connection would meet its
    // locks and log recovery as SQLITE_BUSY (even at its first read, before any busy
    // handler) and take them for damage; the copy has no log and nothing writes it yet.
    QString problem = checkDatabaseFile(working, true);
    if (!problem.isEmpty()) {
        // Our copy holds the library's bytes: the damage is the library's. A copy of a
        // damaged library must not push a sound backup out of the five.
        v.problem = damagedLibrary(original, problem.replace(working, original));
        dropBackup();
        return v;
    }
    if (madeNow)
        pruneBackups(original);
    return v;
}

LibraryStepResult LibraryWorkingCopy::open(const QString &originalDatabasePath) {
    const LibraryStepResult begun = beginOpen(originalDatabasePath);
    return begun.ok ? finishOpen() : begun;
}

LibraryStepResult LibraryWorkingCopy::finishOpen() {
    LibraryStepResult result;
    if (!verifying_.valid()) {
        result.ok = !current_.isEmpty() && openProblem_.isEmpty();
        if (!result.ok)
            result.reason =
                openProblem_.isEmpty() ? QStringLiteral("No library is open.") : openProblem_;
        return result;
    }
    const Verification v = verifying_.get();
    backup_ = baselineFile_ = v.backup;
    if (!v.readOnly.isEmpty() && readOnlyReason_.isEmpty())
        readOnlyReason_ = v.readOnly;
    if (!v.problem.isEmpty()) {
        readOnlyReason_ = openProblem_ = v.problem;
        result.reason = v.problem;
        return result;
    }
    result.ok = true;
    return result;
}

LibraryStepResult LibraryWorkingCopy::beginOpen(const QString &originalDatabasePath) {
    close();
    backupStamp_ = pairedStamp_.isEmpty() ? backupStampNow() : pairedStamp_;
    LibraryStepResult result;
    const QFileInfo info(originalDatabasePath);
    if (!info.isFile()) {
        result.reason = QStringLiteral("\"%1\" does not exist.").arg(originalDatabasePath);
        return result;
    }
    QString why;
    if (!looksLikeSqliteFile(info.absoluteFilePath(), &why)) {
        result.reason = why;
        return result;
    }
    original_ = info.absoluteFilePath();
    const QString name = info.fileName();
    QString working = applicationSupportFolder() + QLatin1Char('/') + name;
    QDir().mkpath(applicationSupportFolder());
    const bool alone = lockWorkingCopy(working);
    // A change of two databases that a crash cut short is finished (or, unrecorded, dropped)
    // before anything reads either of them; only by a run that holds the working copy's lock,
    // never beside another Photo Kestry whose change may be under way.
    QString unfinished;
    if (alone && photos_.holders(original_).isEmpty() &&
        !completeInterruptedReplacement(info.absolutePath(), &unfinished))
        unfinished = QStringLiteral("An earlier change of the library \"%1\" could not be "
                                    "finished (%2); it is opened read-only.")
                         .arg(libraryPackageOf(original_), unfinished);
    else
        unfinished.clear();
    removeLibraryLeftovers(original_);

    if (!alone) {
        // Another Photo Kestry works on that copy: leave it alone and read a private one.
        // Named so that a start after a crash knows it as ours and removes it.
        QByteArray folder =
            QFile::encodeName(PrivateFolder::temporaryTemplate(QStringLiteral("library")));
        privateFolder_ = ::mkdtemp(folder.data()) ? QFile::decodeName(folder) : QString();
        if (privateFolder_.isEmpty()) {
            result.reason = QStringLiteral("No private folder for a copy of the library \"%1\".")
                                .arg(libraryPackageOf(original_));
            original_.clear();
            return result;
        }
        working = privateFolder_ + QLatin1Char('/') + name;
        readOnlyReason_ = QStringLiteral("Another Photo Kestry has a library open; this one "
                                         "is opened read-only.");
    }
    const auto prepareWorking = [&](const QString &w) {
        QDir().mkpath(QFileInfo(w).absolutePath());
        for (const char *suffix : kCompanions)
            removeIfPresent(joinedFile(w, suffix), nullptr);
    };
    prepareWorking(working);
    if (!unfinished.isEmpty() && readOnlyReason_.isEmpty())
        readOnlyReason_ = unfinished;

    const QList<DatabaseHolder> held = photos_.holders(original_);
    const bool writable = libraryWritable();
    // A folder nobody may write says so first: no lock, taken over or not, would change that.
    if (!writable && readOnlyReason_.isEmpty())
        readOnlyReason_ = unwritableLibrary(original_);
    else if (!held.isEmpty() && readOnlyReason_.isEmpty())
        readOnlyReason_ = inUseBy(original_, held);

    // A log that holds transactions is never folded into O at the open: O stays as it is, and
    // the log goes into our copy alone (openWithLog, or the read-only snapshot below).
    const bool pendingLog = hasPendingLog(original_);
    if (pendingLog && held.isEmpty() && writable && readOnlyReason_.isEmpty())
        if (std::optional<LibraryStepResult> opened = openWithLog(working))
            return *opened;
    bool copied = false;
    if (held.isEmpty() && writable && !pendingLog) {
        FoldResult fold;
        {
            SqliteDatabase db;
            if (!db.open(original_, SqliteDatabase::Mode::ReadWrite, &why)) {
                // A drive SQLite cannot write there says nothing of the database itself: it is
                // read from a copy, and checked there.
                if (why.contains(QLatin1String("I/O error"))) {
                    fold.reason =
                        QStringLiteral("its drive does not let it be written in place (%1)")
                            .arg(why);
                } else if (!why.contains(QLatin1String("locked")) &&
                           !why.contains(QLatin1String("busy"))) {
                    result.reason = damagedLibrary(original_, why);
                    original_.clear();
                    return result;
                } else {
                    fold.busy = true;
                }
            } else {
                fold = foldOpen(db);
                if (!fold.ok && fold.reason.isEmpty())
                    fold.reason = db.lastError();
            }
        }
        // The connection is closed before we read the file ourselves: closing any other
        // descriptor of it would drop SQLite's POSIX locks. Instead the file must look the
        // same before and after the copies.
        if (fold.ok) {
            baseline_ = databaseContentState(original_);
            // A plain copy to read at once: its byte check, the backup, the check that O held
            // still and the database check run beside the scan (finishOpen), and nothing is
            // written to or copied back from it before they have passed.
            copied = copyFileQuickly(original_, working, &why);
            if (!copied) {
                const QString fallback = QDir::tempPath() + QStringLiteral("/PhotoKestry/") + name;
                prepareWorking(fallback);
                copied = copyFileQuickly(original_, fallback, &why);
                if (copied)
                    working = fallback;
            }
            if (copied) {
                current_ = working;
                verifying_ =
                    JobRunner::later([original = original_, working, baseline = baseline_,
                                      backUp = readOnlyReason_.isEmpty(), stamp = backupStamp_] {
                        return verifyWorkingCopy(original, working, baseline, backUp, stamp);
                    });
                result.ok = true;
                return result;
            }
        } else if (readOnlyReason_.isEmpty()) {
            readOnlyReason_ =
                fold.busy ? QStringLiteral("The library \"%1\" is in use by another program.")
                                .arg(libraryPackageOf(original_))
                          : QStringLiteral("The library \"%1\" could not be prepared: %2")
                                .arg(libraryPackageOf(original_), fold.reason);
        }
    }
    if (!copied) {
        // Read-only: a snapshot of O and its log, folded in our copy only. The two files go
        // together or not at all: another run of ours, or another program, may fold the log
        // into O while we copy them, and then the snapshot is taken once more.
        const QString wal = joinedFile(original_, "-wal");
        const auto walWritten = [&wal] {
            struct stat st {};
            return ::stat(QFile::encodeName(wal).constData(), &st) == 0
                       ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                       : qint64(-1);
        };
        for (int attempt = 0; attempt < 2 && !copied; ++attempt) {
            const DatabaseFileState before = databaseFileState(original_);
            const qint64 walBefore = walWritten();
            removeIfPresent(joinedFile(working, "-wal"), nullptr);
            copied = copyFileSafely(original_, working, &why);
            snapshotStep();
            if (copied && QFileInfo(wal).isFile())
                copied = copyFileSafely(wal, joinedFile(working, "-wal"), &why);
            if (copied && (databaseFileState(original_) != before || walWritten() != walBefore)) {
                copied = false;
                why = QStringLiteral("the library was written while it was copied");
            }
        }
        if (copied)
            commitDB(working);
    }
    if (!copied) {
        result.reason = QStringLiteral("The library \"%1\" could not be opened: no copy of its "
                                       "database could be made (%2).")
                            .arg(libraryPackageOf(original_), why);
        original_.clear();
        return result;
    }
    current_ = working;
    QString problem = checkDatabaseFile(current_);
    if (!problem.isEmpty()) {
        // Our copy holds the library's bytes: the damage is the library's, or its log's.
        problem.replace(current_, original_);
        problem =
            pendingLog ? logDoesNotFit(original_, problem) : damagedLibrary(original_, problem);
        // A copy of a damaged library must not push a sound backup out of the five.
        if (!backup_.isEmpty())
            QDir(QFileInfo(backup_).absolutePath()).removeRecursively();
        backup_.clear();
        result.reason = problem;
        readOnlyReason_ = problem;
        return result;
    }
    if (!backup_.isEmpty())
        pruneBackups(original_);
    result.ok = true;
    return result;
}

std::optional<LibraryStepResult> LibraryWorkingCopy::openWithLog(QString working) {
    LibraryStepResult result;
    // Nothing opens O to write before the backup of it and its log, as they are, exists: an
    // open of an unchanged library takes the newest backup, made so, as its own.
    DatabaseContentState state = databaseContentState(original_);
    QString why, backup = newestBackupAlike(original_);
    DatabaseContentState now = databaseContentState(original_);
    const bool madeNow = backup.isEmpty() || !(now.file == state.file) || !(now.wal == state.wal);
    if (madeNow)
        backup = makeBackupOf(original_, &why, backupStamp_, &state);
    if (backup.isEmpty()) {
        readOnlyReason_ = QStringLiteral("The library \"%1\" could not be backed up with its "
                                         "log (%2), so Photo Kestry does not change it: it is "
                                         "opened read-only.")
                              .arg(libraryPackageOf(original_), why);
        return std::nullopt;
    }
    // The working copy is the backup's two files folded together, and checked, in our folder.
    const QString log = joinedFile(backup, "-wal");
    FoldedCopy folded = foldedCopyOf(backup, log, working, holdsCatalogue_);
    if (!folded.copied) {
        const QString fallback =
            QDir::tempPath() + QStringLiteral("/PhotoKestry/") + QFileInfo(original_).fileName();
        QDir().mkpath(QFileInfo(fallback).absolutePath());
        folded = foldedCopyOf(backup, log, fallback, holdsCatalogue_);
        if (folded.copied)
            working = fallback;
    }
    const auto removeWorking = [&] {
        for (const char *suffix : {"", "-wal", "-shm"})
            removeIfPresent(joinedFile(working, suffix), nullptr);
    };
    if (!folded.copied || !folded.problem.isEmpty()) {
        // O was not touched: the backup of this open is no way back from anything.
        if (madeNow)
            removeBackup(backup);
        removeWorking();
        result.reason =
            !folded.copied
                ? QStringLiteral("The library \"%1\" could not be opened: no copy of its "
                                 "database could be made (%2).")
                      .arg(libraryPackageOf(original_), folded.problem)
                : logDoesNotFit(
                      original_,
                      folded.problem.replace(working, original_).replace(backup, original_));
        original_.clear();
        return result;
    }
    current_ = working;
    backup_ = baselineFile_ = backup;
    baseline_ = state;
    foldedDigest_ = fileDigest(working);
    if (madeNow)
        pruneBackups(original_);
    result.ok = true;
    return result;
}

QString LibraryWorkingCopy::originalChange() const {
    QString how;
    if (databaseContentUnchanged(original_, baseline_, baselineFile_, &how))
        return {};
    // The log O was opened with, folded in by another program: what O holds is unchanged.
    if (baseline_.wal.frames > 0 && !foldedDigest_.isEmpty() && !hasPendingLog(original_) &&
        fileDigest(original_) == foldedDigest_)
        return {};
    return changedByAnother(original_, how);
}

bool LibraryWorkingCopy::foldKnownLog(QString *why) {
    if (baseline_.wal.frames == 0)
        return true;
    *why = originalChange();
    if (!why->isEmpty())
        return false;
    if (hasPendingLog(original_)) {
        const FoldResult fold = commitDB(original_);
        if (!fold.ok) {
            *why = fold.busy ? QStringLiteral("The library \"%1\" is in use by another program.")
                                   .arg(libraryPackageOf(original_))
                             : notWritten(original_,
                                          QStringLiteral("its log could not be folded into it (%1)")
                                              .arg(fold.reason));
            return false;
        }
    }
    const DatabaseContentState folded = databaseContentState(original_);
    if (folded.wal.frames > 0 || fileDigest(original_) != foldedDigest_) {
        *why = changedByAnother(original_,
                                QStringLiteral("its log no longer held what it held when the "
                                               "library was opened"));
        return false;
    }
    baseline_ = folded;
    baseline_.digest = foldedDigest_;
    baselineFile_.clear();
    return true;
}

LibraryStepResult LibraryWorkingCopy::replaceOriginal(const QString &source, bool requireUnchanged,
                                                      const std::function<bool(QString *)> &check) {
    LibraryStepResult result;
    QString why;
    const auto stillOurs = [&](QString *veto) {
        const QList<DatabaseHolder> held = photos_.holders(original_);
        if (!held.isEmpty()) {
            *veto = inUseBy(original_, held);
            return false;
        }
        if (requireUnchanged) {
            *veto = originalChange();
            return veto->isEmpty();
        }
        return true;
    };
    const auto beforeRename = [&](QString *veto) {
        return (!check || check(veto)) && (!requireUnchanged || foldKnownLog(veto)) &&
               stillOurs(veto);
    };
    if (!stillOurs(&why) || !copyFileSafely(source, original_, &why, beforeRename)) {
        result.reason = why;
        return result;
    }
    // The old log and index describe the file we just replaced; they hold no frame (the file
    // was unchanged), so they may go after the rename.
    QStringList leftovers;
    for (const char *suffix : kCompanions)
        if (!removeIfPresent(joinedFile(original_, suffix), &why))
            leftovers << why;
    // A lock of another computer, or of a live process here, that came after the check
    // stays: only a stale one goes.
    for (const char *suffix : kLockAndAside)
        if (qstrcmp(suffix, ".lock") != 0 || !lockFileStands(joinedFile(original_, suffix)))
            removeIfPresent(joinedFile(original_, suffix), nullptr);
    baseline_ = databaseContentState(original_);
    result.ok = true;
    result.reason = leftovers.join(QLatin1Char('\n'));
    return result;
}

LibraryStepResult LibraryWorkingCopy::copyBack() {
    // Never a copy back of a copy whose checks have not passed.
    if (verifying_.valid())
        if (const LibraryStepResult checked = finishOpen(); !checked.ok)
            return checked;
    LibraryStepResult result;
    if (original_.isEmpty() || current_.isEmpty()) {
        result.reason = QStringLiteral("No library is open.");
        return result;
    }
    if (!readOnlyReason_.isEmpty()) {
        result.reason = readOnlyReason_;
        return result;
    }
    if (const LibraryStepResult ready = companionReady(); !ready.ok)
        return ready;
    const QList<DatabaseHolder> held = photos_.holders(original_);
    if (!held.isEmpty()) {
        result.reason = inUseBy(original_, held);
        return result;
    }
    result.reason = originalChange();
    if (!result.reason.isEmpty())
        return result;
    QString why;
    if (!looksLikeSqliteFile(current_, &why)) {
        result.reason = copyDamaged(original_, libraryMessage(why));
        return result;
    }
    const FoldResult fold = commitDB(current_);
    if (!fold.ok) {
        result.reason = notWritten(
            original_,
            QStringLiteral("Photo Kestry's copy of its database could not be completed (%1)")
                .arg(libraryMessage(fold.reason)));
        return result;
    }
    if (databaseFileState(current_).walSize > 0) {
        result.reason =
            notWritten(original_, QStringLiteral("Photo Kestry's copy of its database is in use"));
        return result;
    }
    // The library's own log mode, or none: a file that came back otherwise would change how
    // every program opens the library.
    if (SqliteDatabase::isWriteAheadFile(current_) != SqliteDatabase::isWriteAheadFile(original_)) {
        result.reason = notWritten(
            original_,
            QStringLiteral("Photo Kestry's copy of its database no longer keeps its log mode"));
        return result;
    }
    // Two databases of one library change together or not at all.
    if (companionChanged())
        return copyBackPair();
    // The check reads the working copy while the copy beside the library is written; the
    // copy replaces the library's database only once the check has passed. The digest is
    // what the library holds afterwards, to know our own write from another program's.
    auto checked = JobRunner::later([path = current_, catalogue = holdsCatalogue_] {
        return checkDatabaseFile(path, false, catalogue);
    });
    // Beside the check: nothing writes the copy until the copy back ends.
    auto digest = JobRunner::later([path = current_] { return fileDigest(path); });
    QString problem;
    QByteArray digestNow;
    bool checkedAlready = false;
    const auto passes = [&](QString *veto) {
        if (!checkedAlready) {
            problem = checked.get();
            digestNow = digest.get();
            checkedAlready = true;
        }
        if (problem.isEmpty())
            return true;
        *veto = copyDamaged(original_, libraryMessage(problem));
        return false;
    };
    result = replaceOriginal(current_, true, passes);
    if (result.ok) {
        baseline_.digest = digestNow;
        baselineFile_.clear();
        // The way back from this change.
        markBackup(backup_, "change");
    }
    if (!result.ok && !checkedAlready) {
        // Refused before the check was asked: a damaged copy still says so first.
        QString veto;
        if (!passes(&veto))
            result.reason = veto;
    }
    return result;
}

namespace {

// The backups of the database `original` kept in `folder`, newest first.
QList<LibraryBackup> libraryBackupsIn(const QString &folder, const QString &original) {
    QList<LibraryBackup> out;
    const QString name = QFileInfo(original).fileName();
    const QStringList stamps =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = stamps.crbegin(); it != stamps.crend(); ++it) {
        LibraryBackup b;
        b.path = folder + QLatin1Char('/') + *it + QLatin1Char('/') + name;
        b.made = libraryBackupTime(b.path);
        if (b.made.isValid() && QFileInfo(b.path).isFile())
            out << b;
    }
    return out;
}

} // namespace

QList<LibraryBackup> LibraryWorkingCopy::backups() const {
    if (original_.isEmpty())
        return {};
    QList<LibraryBackup> out = libraryBackupsIn(libraryBackupFolder(), original_);
    for (LibraryBackup &b : out)
        b.asNow = sameDatabaseAndLog(b.path, original_);
    return out;
}

QString LibraryWorkingCopy::companionBackupBeside(const QString &backup) const {
    const QDateTime made = libraryBackupTime(backup);
    if (!companion_ || !made.isValid())
        return {};
    // The companion's backup of one open is named by the same time as the catalogue's.
    const QString twin = libraryBackupFolderFor(companion_->original_) + QLatin1Char('/') +
                         QFileInfo(QFileInfo(backup).absolutePath()).fileName() + QLatin1Char('/') +
                         QFileInfo(companion_->original_).fileName();
    if (QFileInfo(twin).isFile())
        return twin;
    // Backups of before: the companion's nearest in time.
    QList<QDateTime> opens;
    for (const LibraryBackup &b : libraryBackupsIn(libraryBackupFolderFor(original_), original_))
        opens << b.made;
    // Each open backs up both files, a moment apart: the companion's backup of that open is
    // the one nearest to O's, and no other backup of O lies nearer to it.
    QString best;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (const LibraryBackup &c :
         libraryBackupsIn(libraryBackupFolderFor(companion_->original_), companion_->original_)) {
        const qint64 gap = std::abs(c.made.msecsTo(made));
        const bool sameOpen = std::none_of(opens.begin(), opens.end(), [&](const QDateTime &o) {
            return std::abs(c.made.msecsTo(o)) < gap;
        });
        if (sameOpen && gap < bestGap) {
            best = c.path;
            bestGap = gap;
        }
    }
    return best;
}

LibraryStepResult LibraryWorkingCopy::restore(const QString &backup) {
    if (verifying_.valid())
        finishOpen(); // its backup may be the one to restore
    LibraryStepResult result;
    if (original_.isEmpty()) {
        result.reason = QStringLiteral("No library is open.");
        return result;
    }
    const QString package = libraryPackageOf(original_);
    QString chosen = backup;
    if (chosen.isEmpty()) {
        chosen = newestSoundBackup(original_);
        if (chosen.isEmpty()) {
            result.reason =
                QStringLiteral("There is no sound backup of the library \"%1\" in \"%2\".")
                    .arg(package, libraryBackupFolder());
            return result;
        }
    } else {
        // Only a backup of this very library, and only a whole one.
        const QFileInfo info(chosen);
        if (!info.isFile() || info.fileName() != QFileInfo(original_).fileName() ||
            QFileInfo(info.absolutePath()).absolutePath() != libraryBackupFolder() ||
            !libraryBackupTime(chosen).isValid()) {
            result.reason =
                QStringLiteral("\"%1\" is no backup of the library \"%2\".").arg(chosen, package);
            return result;
        }
        if (const QString problem = checkDatabaseWithLog(chosen, holdsCatalogue_);
            !problem.isEmpty()) {
            result.reason = QStringLiteral("The backup of %1 of the library \"%2\" is damaged: "
                                           "%3")
                                .arg(libraryBackupTimeText(chosen), package, problem);
            return result;
        }
    }
    // Both files of a library go back to the same open, or neither does.
    QString companionBackup;
    if (companion_) {
        companionBackup = companionBackupBeside(chosen);
        const QString problem = companionBackup.isEmpty()
                                    ? QStringLiteral("none was made")
                                    : checkDatabaseWithLog(companionBackup, false);
        if (!problem.isEmpty()) {
            result.reason = QStringLiteral("The library \"%1\" was not restored: its backup of "
                                           "\"%2\" from %3 cannot be used (%4).")
                                .arg(package, QFileInfo(companion_->original_).fileName(),
                                     libraryBackupTimeText(chosen), problem);
            return result;
        }
    }
    // A backup with a log comes back as the two files it is, as one change.
    if (companion_ || hasPendingLog(chosen))
        return restorePair(chosen, companionBackup);
    result = restoreLibraryDatabase(original_, chosen, photos_);
    if (result.ok)
        followRestore(chosen);
    return result;
}

void LibraryWorkingCopy::followRestore(const QString &backup) {
    baseline_ = databaseContentState(original_);
    baselineFile_ = restored_ = backup;
    QString why;
    if (!current_.isEmpty()) {
        for (const char *suffix : kCompanions)
            removeIfPresent(joinedFile(current_, suffix), nullptr);
        bool followed = false;
        if (hasPendingLog(backup)) {
            // O is back with its log beside it, as when it was opened so: W is the two folded.
            const FoldedCopy folded =
                foldedCopyOf(backup, joinedFile(backup, "-wal"), current_, holdsCatalogue_);
            why = folded.problem;
            followed = folded.copied && folded.problem.isEmpty();
            foldedDigest_ = followed ? fileDigest(current_) : QByteArray();
        } else {
            followed = copyFileSafely(backup, current_, &why);
            foldedDigest_.clear();
        }
        if (!followed)
            readOnlyReason_ = QStringLiteral("The library \"%1\" was restored, but Photo Kestry's "
                                             "copy of it could not follow (%2): open the library "
                                             "again before editing it.")
                                  .arg(libraryPackageOf(original_), why);
    }
}

LibraryStepResult LibraryWorkingCopy::copyBackPair() {
    LibraryWorkingCopy &c = *companion_;
    LibraryStepResult result;
    QString problem = checkDatabaseFile(current_, false, true);
    if (!problem.isEmpty()) {
        result.reason = copyDamaged(original_, libraryMessage(problem));
        return result;
    }
    const FoldResult fold = commitDB(c.current_);
    if (!fold.ok)
        problem = fold.reason;
    else if (databaseFileState(c.current_).walSize > 0)
        problem = QStringLiteral("it is in use");
    else
        problem = checkDatabaseFile(c.current_);
    if (!problem.isEmpty()) {
        result.reason = QStringLiteral("\"%1\" was not written: %2")
                            .arg(QFileInfo(c.original_).fileName(),
                                 copyDamaged(c.original_, c.libraryMessage(problem)));
        return result;
    }
    const auto stillOurs = [&](QString *veto) {
        for (LibraryWorkingCopy *w : {this, &c}) {
            const QList<DatabaseHolder> held = photos_.holders(w->original_);
            if (!held.isEmpty()) {
                *veto = inUseBy(original_, held);
                return false;
            }
            if (!w->foldKnownLog(veto))
                return false;
            *veto = w->originalChange();
            if (!veto->isEmpty())
                return false;
        }
        return true;
    };
    result = replaceDatabasesTogether({current_, c.current_}, {original_, c.original_}, stillOurs);
    if (!result.ok)
        return result;
    for (LibraryWorkingCopy *w : {this, &c}) {
        // A lock of another computer, or of a live process here, that came after the check
        // stays: only a stale one goes.
        for (const char *suffix : kLockAndAside)
            if (qstrcmp(suffix, ".lock") != 0 || !lockFileStands(joinedFile(w->original_, suffix)))
                removeIfPresent(joinedFile(w->original_, suffix), nullptr);
        w->baseline_ = databaseContentState(w->original_);
        w->baseline_.digest = fileDigest(w->original_);
        w->baselineFile_.clear();
        // The way back from this change, for each of the two.
        markBackup(w->backup_, "change");
    }
    return result;
}

LibraryStepResult LibraryWorkingCopy::restorePair(const QString &backup,
                                                  const QString &companionBackup) {
    LibraryWorkingCopy *c = companion_.get();
    LibraryStepResult result;
    QStringList originals{original_}, sourcesOf{backup};
    if (c) {
        originals << c->original_;
        sourcesOf << companionBackup;
    }
    const auto held = [&](QString *why) {
        for (const QString &o : originals)
            if (const QList<DatabaseHolder> holders = photos_.holders(o); !holders.isEmpty()) {
                *why = inUseBy(original_, holders);
                return true;
            }
        return false;
    };
    QString why;
    if (held(&why)) {
        result.reason = why;
        return result;
    }
    // Each old file takes in whatever log it has, so that it stays whole until the rename;
    // a damaged one cannot, and nothing of it can be lost any more.
    QList<bool> readable;
    for (qsizetype i = 0; i < originals.size(); ++i) {
        QString unchecked;
        const FoldResult fold =
            foldBeforeRestore(originals[i], i == 0 && holdsCatalogue_, &unchecked);
        if (!unchecked.isEmpty()) {
            result.reason = logNotChecked(originals[i], unchecked);
            return result;
        }
        if (fold.busy) {
            result.reason = QStringLiteral("The library \"%1\" is in use by another program.")
                                .arg(libraryPackageOf(original_));
            return result;
        }
        readable << fold.ok;
    }
    // A backup made with its log brings the log back beside the file, as one state: the log
    // takes its name like the file, so there must be one to take (an empty log holds nothing).
    QStringList sources, targets, madeLogs;
    const auto undoLogs = [&] {
        for (const QString &log : madeLogs)
            if (QFileInfo(log).size() == 0)
                removeIfPresent(log, nullptr);
    };
    for (qsizetype i = 0; i < originals.size(); ++i) {
        sources << sourcesOf[i];
        targets << originals[i];
        if (!hasPendingLog(sourcesOf[i]))
            continue;
        const QString log = joinedFile(originals[i], "-wal");
        if (!QFileInfo(log).exists() && !QFileInfo(log).isSymLink()) {
            QFile empty(log);
            if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                undoLogs();
                result.reason = notWritten(
                    original_,
                    QStringLiteral("\"%1\" could not be made (%2)").arg(log, empty.errorString()));
                return result;
            }
            empty.close();
            QFile::setPermissions(log, QFileInfo(originals[i]).permissions());
            madeLogs << log;
        }
        sources << joinedFile(sourcesOf[i], "-wal");
        targets << log;
    }
    const auto stillAlone = [&](QString *veto) {
        if (held(veto))
            return false;
        for (qsizetype i = 0; i < originals.size(); ++i)
            if (readable[i] && hasPendingLog(originals[i])) {
                *veto = changedByAnother(original_, QStringLiteral("its log was written"));
                return false;
            }
        return true;
    };
    result = replaceDatabasesTogether(sources, targets, stillAlone);
    if (!result.ok) {
        undoLogs();
        return result;
    }
    followRestore(backup);
    if (c) {
        c->followRestore(companionBackup);
        if (readOnlyReason_.isEmpty())
            readOnlyReason_ = c->readOnlyReason_;
    }
    return result;
}
