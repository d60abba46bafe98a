// Deleting photos from the open library, as a job of the window: the rows of every photo in
// one transaction on a worker, the copy back, and only then their files to the Trash, in
// batches, so a failure leaves every file where it was and the window answers meanwhile.
#include "library/LibraryWindows.h"

#include "base/Logging.h"
#include "library/LibraryAccess.h"
#include "library/core/LibraryDeletion.h"
#include "library/core/LibraryEditSession.h"
#include "library/core/LibraryTrashReturn.h"
#include "library/core/LibraryWorkingCopy.h"
#include "library/core/LibraryWriter.h"
#include "platform/AlertSheet.h"
#include "platform/core/JobReport.h"
#include "platform/core/Trash.h"
#include "shell/AppServices.h"
#include "shell/Browsers.h"
#include "shell/Jobs.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>

namespace {

QString photoName(const IKImageItem &item) {
    return item.fileName.isEmpty() ? item.filePath : item.fileName;
}

// The informative text of the result sheet: what did not go to the Trash, and why.
QString trashNotes(const LibraryDeletionReport &r) {
    QStringList lines;
    if (!r.notTrashed.isEmpty())
        lines << LibraryWindows::tr("These files could not be moved to the Trash and stay where "
                                    "they are:")
              << shortList(r.notTrashed);
    if (!r.kept.isEmpty())
        lines << LibraryWindows::tr(
                     "These files stay because other photos of the library use them:")
              << shortList(r.kept);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void LibraryWindows::deleteLibraryPhotos(const QList<IKImageItemPtr> &items, bool withCloud,
                                         bool companions,
                                         std::function<void(const LibraryDeletionReport &)> then) {
    LibraryDeletionReport refused;
    QList<IKImageItemPtr> photos;
    for (const IKImageItemPtr &item : items)
        if (item && !photos.contains(item))
            photos << item;
    if (photos.isEmpty()) {
        refused.reason = LibraryWindows::tr("No photo is selected.");
        return then(refused);
    }
    // A library that cannot be written says why before any photo is looked at.
    if (!database.session().workingCopy()) {
        refused.reason = database.whyNotWritable(LibraryWindows::tr("No library is open."));
        return then(refused);
    }
    // The job sees only keys and paths: the records stay the main thread's.
    QList<LibraryPhotoKeys> keys;
    for (const IKImageItemPtr &item : photos) {
        const PRPicFileInfoPtr r = item->photoLibFileNode;
        if (!r || r->photoID < 0) {
            refused.reason =
                LibraryWindows::tr("%1 is a file of the library's folders, not a photo of its "
                                   "database.")
                    .arg(photoName(*item));
            return then(refused);
        }
        keys << LibraryPhotoKeys(*r);
    }
    QSet<const IKImageItem *> gone;
    for (const IKImageItemPtr &item : photos)
        gone.insert(item.get());
    // The plan looks at the disk: the job makes it, from the paths taken here.
    const QStringList remainingPaths =
        remainingLibraryPaths(app.library().backupdifPhotoLibItemArray, gone);
    const QList<LibraryTrashCandidate> candidates = libraryTrashCandidates(photos);
    const QString libraryPath = app.library().currentPhotolibPath;
    const QString originalDatabase = app.library().originalPhotolibDatabasePath;
    LibraryEditSession &session = database.session();
    session.writer(); // made here, on the main thread, before the job uses it

    struct Outcome {
        LibraryDeletionReport report;
        bool notBegun = false;   // the reason is the session's, for whyNotWritable
        qsizetype failedAt = -1; // the photo whose rows could not be deleted
    };
    const QString forgetting = LibraryWindows::tr("Removing the photos from the library…");
    const QString trashing = LibraryWindows::tr("Moving the files to the Trash…");
    session.setJobUnderWay(true);
    app.jobs().startLong<Outcome>(
        app.jobs().startJob(),
        [&session, keys, withCloud, candidates, remainingPaths, companions, libraryPath,
         originalDatabase, forgetting, trashing](JobControl &control) {
            Outcome out;
            LibraryDeletionReport &report = out.report;
            QString why;
            if (!session.begin(&why)) {
                out.notBegun = true;
                report.reason = why;
                return out;
            }
            // Beside the rows' removal: the plan, made before any row goes so that it sees the
            // files as the library names them, the record a restore needs, and each file's
            // place in the Trash with its .trashinfo. No file moves before the library holds
            // the change; a deletion that ends otherwise takes the record and the places back
            // (on this thread, before the next change may begin).
            PreparedLibraryTrash prepared(candidates, remainingPaths, companions, libraryPath,
                                          originalDatabase);
            const int rows = int(keys.size());
            // Until the plan is known, a file a photo.
            const int planned = rows + int(candidates.size());
            // A few hundred photos a statement: the steps run once per batch, and a Cancel
            // or the progress comes between batches.
            constexpr qsizetype batch = 250;
            for (qsizetype from = 0; from < keys.size(); from += batch) {
                if (control.isCancelled()) {
                    session.abandon();
                    report.reason = LibraryWindows::tr("The deletion was cancelled.");
                    return out;
                }
                control.setProgress(int(from), planned, forgetting);
                qsizetype failed = -1;
                const LibraryWriteResult w =
                    session.writer().deletePhotos(keys.mid(from, batch), withCloud, &failed);
                if (!w.ok) {
                    session.abandon();
                    out.failedAt = failed >= 0 ? from + failed : -1;
                    report.reason = w.reason;
                    return out;
                }
            }
            control.setProgress(rows, planned, forgetting);
            // The checked copy back: until the library holds the change, no file moves.
            const LibraryStepResult end = session.end();
            if (!end.ok) {
                report.reason = end.reason;
                return out;
            }
            report.ok = true;
            PreparedLibraryTrash::Ready &ready = prepared.ready();
            const LibraryTrashPlan &plan = ready.plan;
            if (!ready.problem.isEmpty())
                for (const LibraryTrashCandidate &c : candidates)
                    report.notTrashed << QStringLiteral("%1: %2").arg(c.filePath, ready.problem);
            report.kept = plan.kept;
            for (const QString &file : plan.foreign)
                report.notTrashed << LibraryWindows::tr(
                                         "%1: the library does not name it as the photo's own "
                                         "file")
                                         .arg(file);
            // Without the record a restore could not bring them back: they stay.
            if (!ready.recorded) {
                for (const QString &file : plan.files)
                    report.notTrashed
                        << LibraryWindows::tr("%1: the list a restore needs to bring it back "
                                              "could not be written, so it stays in place")
                               .arg(file);
                return out;
            }
            ready.keepRecord = true;
            if (LibraryWorkingCopy *copy = session.workingCopy(); copy && !plan.files.isEmpty())
                copy->markBackupBeforeDeletion();
            // The rows are gone for good: a Cancel now would only strand the files.
            const int total = rows + int(plan.files.size());
            control.setProgress(rows, total, trashing);
            const TrashBatchReport moved =
                ready.moves->move([&control, rows, total, trashing](int done) {
                    control.setProgress(rows + done, total, trashing);
                });
            report.trashed = moved.trashed;
            report.notTrashed << moved.notTrashed;
            return out;
        },
        [this, photos, gone, then = std::move(then)](Outcome &&out, bool) {
            database.session().setJobUnderWay(false);
            LibraryDeletionReport report = std::move(out.report);
            if (out.notBegun)
                report.reason = database.whyNotWritable(report.reason);
            else if (out.failedAt >= 0 && out.failedAt < photos.size())
                report.reason = QStringLiteral("%1: %2").arg(photoName(*photos.at(out.failedAt)),
                                                             report.reason);
            if (!report.ok)
                return then(report);
            report.deleted = photos;
            if (!report.notTrashed.isEmpty())
                qCWarning(lcLibrary).noquote() << "deleteLibraryPhotos==" << report.notTrashed;
            // The deleted photos leave every view, not only the shown one.
            removeLibraryItems(static_cast<LibraryLists &>(app.library()), gone);
            removeLibraryItems(app.library().currentAlbumArray, gone);
            QSet<const PRPicFileInfo *> records;
            for (const IKImageItemPtr &item : report.deleted)
                records.insert(item->photoLibFileNode.get());
            app.localLists().photoLibraryItemArray.removeIf(
                [&records](const PRPicFileInfoPtr &r) { return records.contains(r.get()); });
            app.browsers().reloadLibraryBrowser();
            then(report);
        },
        [] {
            Outcome out;
            out.report.reason = LibraryWindows::tr("The deletion was cancelled.");
            return out;
        });
}

void LibraryWindows::showLibraryDeletionResult(const LibraryDeletionReport &report,
                                               const QString &doneMessage) {
    JobReport ending;
    if (report.ok) {
        ending.written = int(report.deleted.size());
        ending.notWritten = report.notTrashed;
        ending.message = doneMessage;
        ending.informative = trashNotes(report);
    } else {
        ending.message = LibraryWindows::tr("The photos were not removed from the Photo Library.");
        ending.informative =
            report.reason + QLatin1Char('\n') +
            LibraryWindows::tr("No photo was removed and no file was moved to the Trash.");
    }
    app.jobs().finishJob(ending);
}

void LibraryWindows::DeleteSelectedPhotosinPhotoLibraryAction() {
    if (database.CheckPhotosApplicationRun()) {
        database.showQuitPhotosOffer();
        return;
    }
    beginAlertSheet(
        app.mainWindow(),
        LibraryWindows::tr("Are you sure you want to delete the selected photo(s) from Photo "
                           "Library?"),
        QString(), {LibraryWindows::tr(" YES "), LibraryWindows::tr(" Cancel ")},
        [this](QMessageBox *a, int c) { savePanelDidEnd9(a, c); });
}

void LibraryWindows::savePanelDidEnd9(QWidget *sheet, int returnCode, void *) {
    if (sheet)
        sheet->close();
    if (returnCode != 1)
        return;
    // The offer may have waited while another program opened the library.
    if (database.CheckPhotosApplicationRun()) {
        database.showQuitPhotosOffer();
        return;
    }
    deleteLibraryPhotos(app.browsers().selectedLibraryItems(), true, true,
                        [this](const LibraryDeletionReport &report) {
                            showLibraryDeletionResult(
                                report, LibraryWindows::tr("The selected photo(s) has been "
                                                           "removed from Photo Library."));
                        });
}

void LibraryWindows::DeletePhotoinPhotoLibraryAction() {
    if (database.CheckPhotosApplicationRun()) {
        database.showQuitPhotosOffer();
        return;
    }
    deleteLibraryPhotos(
        app.browsers().selectedLibraryItems(), false, false,
        [this](const LibraryDeletionReport &report) {
            showLibraryDeletionResult(
                report, LibraryWindows::tr("New Photo Library metadata tag(s) has been applied."));
        });
}

void LibraryWindows::addDeleteItem(QMenu *libraryActions) {
    app.jobs().addMenuItem(libraryActions, tr("Delete Selected Photos from Library…"),
                           [this] { DeleteSelectedPhotosinPhotoLibraryAction(); });
}
