#pragma once

#include "library/core/DatabaseContent.h"
#include "library/core/DatabaseFiles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class PhotosApplication;
struct DatabaseHolder;

// The outcome of a step that may refuse: `ok`, or the reason it did nothing.
struct LibraryStepResult {
    bool ok = false;
    QString reason;
};

// One backup of a library's database, made when the library was opened.
struct LibraryBackup {
    QString path;       // the backup's copy of the database
    QDateTime made;     // when it was made (UTC)
    bool asNow = false; // its bytes are the library's database as it is now
};
// The time a backup at `path` was made, read from its folder's name; invalid for a path
// that is no backup of ours.
QDateTime libraryBackupTime(const QString &path);
// The backup's time as the sheets name it: local "yyyy-MM-dd HH:mm:ss".
QString libraryBackupTimeText(const QString &path);

// Folds the write-ahead log of an existing database into its main file. Opens read-write
// without creating and changes no journal mode; a database held by someone else is
// reported busy, not waited for.
struct FoldResult {
    bool ok = false;
    bool busy = false; // another connection holds it: the library is in use
    bool wal = false;  // the database is in WAL mode
    QString reason;
};
FoldResult commitDB(const QString &path);

// `PRAGMA quick_check` of a database file that must look like one; empty when it passes,
// else the reason. `heldStill`: nothing writes the file until the check ends (our working
// copy before its first write), so it is read through an immutable connection, which a
// reader of ours beside it can neither block nor be blocked by. `catalogue`: it must also
// hold a photo library catalogue, read on the same connection.
QString checkDatabaseFile(const QString &path, bool heldStill = false, bool catalogue = false);

// The library's database O, its backups and our working copy W of it. Everything we read
// or write is W; O is only folded at the open, and replaced by copyBack()/restore() when
// nothing else holds it and it is as we left it.
class LibraryWorkingCopy {
  public:
    // nullptr: the program's PhotosApplication.
    explicit LibraryWorkingCopy(PhotosApplication *photos = nullptr);
    ~LibraryWorkingCopy();
    LibraryWorkingCopy(const LibraryWorkingCopy &) = delete;
    LibraryWorkingCopy &operator=(const LibraryWorkingCopy &) = delete;

    // Folds O (unless held or read-only), backs it up and makes W. Fails only when no W
    // could be made; a library that must not be written opens with readOnlyReason() set.
    LibraryStepResult open(const QString &originalDatabasePath);
    // open() in two halves, so that the scan reads the copy while it is checked: beginOpen()
    // folds O and makes W; the byte check of W, the backup and W's database check go on
    // beside until finishOpen(), which says whether they passed (a failure leaves the
    // library read-only). A copy back waits for them.
    LibraryStepResult beginOpen(const QString &originalDatabasePath);
    LibraryStepResult finishOpen();
    void close();

    const QString &originalPhotolibDatabasePath() const { return original_; }
    const QString &currentPhotolibDatabasePath() const { return current_; }
    // Empty while the library may be written.
    const QString &photolibReadOnlyReason() const { return readOnlyReason_; }
    // The folder of this library's backups, and the backup made at the open.
    QString libraryBackupFolder() const;
    const QString &lastBackupPath() const { return backup_; }

    // Whether O and its folder may be written now (false with no library open).
    bool libraryWritable() const;
    // Who holds O now.
    QList<DatabaseHolder> holders() const;
    // W over O. Only with no holder, O as it was after the open, W folded and passing
    // quick_check; O's -wal/-shm, lock and aside files go after the replacement.
    LibraryStepResult copyBack();
    // This library's backups, newest first, each marked when it holds what O holds now.
    QList<LibraryBackup> backups() const;
    // `backup` (one of backups(); empty: the newest that passes quick_check) over O (and W),
    // likewise (restoreLibraryDatabase). A companion takes its backup of the same open.
    LibraryStepResult restore(const QString &backup = {});
    // The backup the last restore() put back; empty before one succeeded.
    const QString &restoredBackup() const { return restored_; }
    // `text` (a reason from our copy) naming the library instead of our working copy.
    QString libraryMessage(const QString &text) const;
    // Empty when O is as we last left it, else how another program changed it. Decided by
    // content: a reader is not a writer.
    QString originalChange() const;

    // A second database of the same library (iPhoto's and Aperture's Properties.apdb): the
    // same fold, backup and working copy; when its working copy changed, copied back with O
    // as one change, and restored with O likewise. Call after open().
    LibraryStepResult openCompanion(const QString &originalDatabasePath);
    // Its working copy; empty without one.
    QString companionWorkingPath() const;
    // The library needs such a database, but its own cannot be used (`why`): no companion is
    // kept, and what would read or write it must say so with this reason.
    void setCompanionProblem(const QString &why);
    const QString &companionProblem() const { return companionProblem_; }

    // The backup of this open is the way back from a deletion whose photos' files went to
    // the Trash: it stays for kBackupsBeforeChangeDays, however many backups come after it.
    void markBackupBeforeDeletion();

    // Backups kept per library: the newest ones, and beside them, for as many days, the
    // newest made before a change we wrote and every one made before a deletion. An open
    // makes no backup alike the newest: it takes that one as its own.
    static constexpr int kBackupsKept = 5;
    static constexpr int kBackupsBeforeChangeDays = 30;

  private:
    // The open of an O whose log holds transactions: the two are backed up as they are, W is
    // the two folded together in a copy of the backup and checked there, and O is left as it
    // is. No value: they could not be backed up, and the library is opened read-only.
    std::optional<LibraryStepResult> openWithLog(QString working);
    // Folds into O the log it was opened (or restored) with, just before O is replaced, so that
    // none of its frames can meet the new file; false with *why when O is no longer as it was.
    bool foldKnownLog(QString *why);
    // `check`, when given, must pass before the finished copy is renamed over O.
    LibraryStepResult replaceOriginal(const QString &source, bool requireUnchanged,
                                      const std::function<bool(QString *why)> &check = {});
    struct Verification {
        QString backup, readOnly, problem;
    };
    static Verification verifyWorkingCopy(const QString &original, const QString &working,
                                          const DatabaseContentState &baseline, bool backUp,
                                          const QString &stamp);
    bool lockWorkingCopy(const QString &path);
    // Whether a changed companion would be taken, checked before O is replaced, so that a
    // refusal leaves both files as they were.
    LibraryStepResult companionReady() const;
    bool companionChanged() const;
    // Both working copies over both files as one change (replaceDatabasesTogether).
    LibraryStepResult copyBackPair();
    LibraryStepResult restorePair(const QString &backup, const QString &companionBackup);
    // After `backup` took O's place: the new baseline, and W follows.
    void followRestore(const QString &backup);
    // The companion's backup made at the open that made `backup` of O; empty when none.
    QString companionBackupBeside(const QString &backup) const;
    std::unique_ptr<LibraryWorkingCopy> companion_;
    bool holdsCatalogue_ = true; // false for a companion: no RK or Z tables to check
    // The name of the folder this open's backup goes in, the time of the open; a companion
    // takes its catalogue's (`pairedStamp_`), so that a restore finds the two of one open.
    QString backupStamp_, pairedStamp_;
    PhotosApplication &photos_;
    QString original_, current_, readOnlyReason_, backup_, restored_, companionProblem_;
    QString privateFolder_; // this process's own working folder when the shared one is taken
    DatabaseContentState baseline_; // O as we last left it
    // XXH3 of O's database as it reads with its log folded in (W as it was made), while O
    // keeps that log beside it.
    QByteArray foldedDigest_;
    QString baselineFile_; // a file with baseline_'s bytes, when it has no digest
    int workingLockFd_ = -1;
    std::future<Verification> verifying_;
    QString openProblem_; // why the checks of the open failed
};

// The folder that keeps the backups of the library whose database is `originalPath`:
// named after the library package, with a short hash of its full path so that libraries
// of one name keep theirs apart.
QString libraryBackupFolderFor(const QString &originalPath);
// The library package that holds the database `originalPath`, for messages.
QString libraryPackageOf(const QString &originalPath);
// `text` with the working copy's path given as the library it copies: messages name the
// library the user knows, not our copy of it.
QString namingTheLibrary(QString text, const QString &working, const QString &original);
// Removes what killed runs of ours left of the library whose database is `originalPath`:
// unfinished copies beside its database, beside our working copies and in its backups.
void removeLibraryLeftovers(const QString &originalPath);
// The newest backup of that library that passes quick_check; empty when there is none.
QString newestSoundBackup(const QString &originalPath);

// Puts `backup` in place of the library database `original` so that a crash at any point
// leaves the old library or the restored one: refused while `photos` names a holder; the
// old log is folded into the old file first (a log left by another program must never meet
// the restored file), then the emptied -wal and -shm go, and the checked copy of the backup
// takes the database's name in one rename.
LibraryStepResult restoreLibraryDatabase(const QString &original, const QString &backup,
                                         PhotosApplication &photos);
// Puts each `sources[i]` in place of `targets[i]` (databases of one library, in one folder)
// as one change: checked copies are written beside the targets under a pending name, then
// a record of the intent, then each copy takes its target's name (the target's journals go
// first), then the record goes. A kill before the record leaves every target as it was;
// after it, the next open completes the rest (completeInterruptedReplacement). `stillOurs`
// may call it off once the copies are written, before the record.
LibraryStepResult replaceDatabasesTogether(const QStringList &sources, const QStringList &targets,
                                           const std::function<bool(QString *why)> &stillOurs);
// Finishes what a killed replaceDatabasesTogether left in `folder`: with its record, every
// pending copy takes its name; without one, the pending copies go. False with *why when a
// pending change could not be finished (the library must then not be written).
bool completeInterruptedReplacement(const QString &folder, QString *why);
// Tests stop a child process at each numbered step of a replacement together (1: copies
// written, 2: record written, 3 and on: one more file renamed) to kill it there.
void setPairedReplacementStepHook(std::function<void(int step)> hook);
// Tests stop a child process at each numbered step of a restore (1: folded, 2: log removed,
// 3: index removed, 4: copy written, 5: renamed) to kill it there.
void setRestoreStepHook(std::function<void(int step)> hook);
// Tests act between the two copies of a read-only open's snapshot (the database, then its
// log), as another run folding the library at that moment would.
void setSnapshotStepHook(std::function<void()> hook);
