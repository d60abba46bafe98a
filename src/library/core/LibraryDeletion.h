#pragma once

#include "library/core/LibraryLists.h"
#include "model/IKImageItem.h"
#include "platform/core/Trash.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>

// A Live Photo's video half: "<folder>/<name without extension>_3.mov" beside the photo.
QString livePhotoCompanionPath(const QString &photoPath);

// The files to move to the Trash once the rows of `deleted` are gone from the library.
struct LibraryTrashPlan {
    QStringList files;   // each once, in the order of the photos
    QStringList kept;    // files a photo that stays still uses
    QStringList foreign; // files a record names that are not its photo's own: left alone
};
// Each deleted photo's file that exists, the other master's file of a RAW+JPEG pair, and
// with `companions` its "_3.mov" when there is one; a file that a photo of `remaining` uses is kept
// instead. Only a photo's own file goes: one inside the package at `libraryPath`, or a referenced
// photo's file whose real path is the one the library records. A record whose path is relative or
// climbs with ".." names no file: its rows go, nothing of it is trashed.
LibraryTrashPlan libraryTrashPlan(const QList<IKImageItemPtr> &deleted,
                                  const QList<IKImageItemPtr> &remaining, bool companions,
                                  const QString &libraryPath);
// What the plan needs of a deleted photo, taken on the window's thread so that the plan, which
// looks at the disk, can be made by a job.
struct LibraryTrashCandidate {
    QString filePath;
    QString pairedFilePath; // the other master's file of a RAW+JPEG pair
    bool reference = false; // a referenced photo, outside the package
};
QList<LibraryTrashCandidate> libraryTrashCandidates(const QList<IKImageItemPtr> &deleted);
// The files of the photos of `all` that stay when those of `gone` go.
QStringList remainingLibraryPaths(const QList<IKImageItemPtr> &all,
                                  const QSet<const IKImageItem *> &gone);
// The same plan; `remainingPaths` are the files of the photos that stay.
LibraryTrashPlan libraryTrashPlan(const QList<LibraryTrashCandidate> &deleted,
                                  const QStringList &remainingPaths, bool companions,
                                  const QString &libraryPath);

// What a deletion readies beside the removal of its rows, on a helper from the moment it is
// made: the plan, the files added to the record a restore needs (recordTrashedLibraryFiles)
// and each file's place in the Trash (ClaimedTrashMoves). Whatever the deletion has not kept
// is taken back when it goes, the record's additions and the places alike; it waits for the
// helper first, so nothing of it outlives the deletion.
class PreparedLibraryTrash {
  public:
    struct Ready {
        LibraryTrashPlan plan;
        bool recorded = false;   // the record holds every file of the plan
        bool keepRecord = false; // set once the files may go
        QString problem;         // why nothing could be readied
        std::unique_ptr<ClaimedTrashMoves> moves;
        QString originalDatabase;
        QStringList added; // what the record did not hold before
        ~Ready();
    };
    PreparedLibraryTrash(const QList<LibraryTrashCandidate> &deleted,
                         const QStringList &remainingPaths, bool companions,
                         const QString &libraryPath, const QString &originalDatabase);
    ~PreparedLibraryTrash();
    PreparedLibraryTrash(const PreparedLibraryTrash &) = delete;
    PreparedLibraryTrash &operator=(const PreparedLibraryTrash &) = delete;
    // Waits for the helper.
    Ready &ready();

  private:
    std::future<std::unique_ptr<Ready>> pending_;
    std::unique_ptr<Ready> ready_;
};

// Drops the items from every list and dictionary of `lists` (a dictionary entry left
// without items goes too).
void removeLibraryItems(LibraryLists &lists, const QSet<const IKImageItem *> &items);
void removeLibraryItems(QList<IKImageItemPtr> &list, const QSet<const IKImageItem *> &items);

// What a deletion did: the photos whose rows went (all or none), and of their files those
// that went to the Trash, those that stay because they cannot be trashed ("path: why"),
// and those kept because a photo that stays uses them.
struct LibraryDeletionReport {
    bool ok = false;
    QString reason; // why no photo was deleted
    QList<IKImageItemPtr> deleted;
    QStringList trashed, notTrashed, kept;
};
