#pragma once

#include "library/core/DatabaseContent.h"

#include <QString>

// A library database whose write-ahead log still holds transactions. SQLite folds a log into
// whatever database it sits beside, without asking whether it is that database's: a log left
// by another library makes a damaged database of it. So such a pair is backed up as it is,
// and its log is folded into a copy and checked there before anything opens the library's
// own file to write.

// Whether the -wal beside `database` holds transactions a reader would see.
bool hasPendingLog(const QString &database);

// What identifies a library's database: Core Data's store UUID, else the older catalogue's
// "databaseUuid"; empty for a database that keeps none. Read without writing anything.
QString databaseIdentity(const QString &database);

// `database` and its -wal and -shm copied, checked, to `target` and its companions, as one
// state: copied again when either changed meanwhile. `state` is the pair as it was copied.
// False with *why when the pair would not hold still, or a copy failed (the partial copies go).
bool copyDatabaseWithLog(const QString &database, const QString &target,
                         DatabaseContentState *state, QString *why);

// `database` and its log `log` folded together into `target` (our own file: its stale
// companions go first), then checked: SQLite's check, a catalogue where `catalogue`, and
// the same identity as the database alone. `copied` is false when no copy could be written.
struct FoldedCopy {
    bool copied = false;
    QString problem; // empty when the copy is a sound database
};
FoldedCopy foldedCopyOf(const QString &database, const QString &log, const QString &target,
                        bool catalogue);

// checkDatabaseFile() for a file that may have a log beside it (a backup of a database and
// its log): the pair is checked folded in a private copy, and neither file is written.
// `checked` is false when no such copy could be made: the answer then says nothing of the pair.
QString checkDatabaseWithLog(const QString &database, bool catalogue, bool *checked = nullptr);
