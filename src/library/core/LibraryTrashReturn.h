#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The files our deletions moved to the Trash, kept beside the library's backups, so that a
// restore of its database can put back the files that its restored rows name. False when the
// record could not be written: then no file may go to the Trash.
// `added`: those of `files` the record did not hold before.
bool recordTrashedLibraryFiles(const QString &originalDatabase, const QStringList &files,
                               QStringList *added = nullptr);
// Takes `files` (what recordTrashedLibraryFiles added) out of that record again, for a
// deletion that did not happen: recorded ahead, they are still in their places.
void forgetTrashedLibraryFiles(const QString &originalDatabase, const QStringList &files);

struct TrashReturnReport {
    QStringList returned;
    QStringList notReturned; // "path: why"
};
// Puts back from the Trash each file that a deletion of ours trashed, that `named` (the
// files the library's rows now name) holds and that is missing from its place.
TrashReturnReport returnTrashedLibraryFiles(const QString &originalDatabase,
                                            const QSet<QString> &named);
// A restore under way, noted beside the library's backups before its database is replaced and
// cleared once the files it brings back are in place: an open that finds the note (the program
// stopped between the two) puts the files back then.
bool noteRestoreUnderway(const QString &originalDatabase);
bool restoreUnderway(const QString &originalDatabase);
void clearRestoreUnderway(const QString &originalDatabase);
// What an open does with such a note: the recorded files that the library's rows name again
// come back from the Trash, and the note goes.
TrashReturnReport finishInterruptedRestore(const QString &libraryPath,
                                           const QString &originalDatabase,
                                           const QString &workingDatabase, bool currentSchema);

// The files (and Live Photo companions) that the records of the database at `databasePath`,
// a working copy of the library at `libraryPath`, name.
QSet<QString> filesNamedByLibrary(const QString &libraryPath, const QString &databasePath,
                                  bool currentSchema);
