// Local photos come in by open panel, by drop on the browser and by drop on the empty
// pane; folders are walked on a worker thread.
#include "browser/MainWindowController.h"
#include "shell/AppServices.h"
#include "shell/Browsers.h"
#include "shell/Jobs.h"
#include "shell/Sheets.h"

#include "base/RealPath.h"
#include "browser/DropTargets.h"
#include "browser/FilesAndFoldersDialog.h"
#include "browser/LocalPhotoModel.h"
#include "browser/PRButton.h"
#include "browser/core/LocalImport.h"
#include "metadata/core/WriteRecipe.h"
#include "platform/AlertSheet.h"
#include "platform/core/JobReport.h"
#include "platform/core/JobRunner.h"
#include "shell/OpenPanelFolder.h"
#include "shell/core/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPushButton>
#include <memory>

QFileDialog *MainWindowController::openImportPanel(bool foldersToo, const QString &message) {
    QFileDialog *panel = foldersToo ? new FilesAndFoldersDialog(app.mainWindow(), message)
                                    : new QFileDialog(app.mainWindow(), message);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    if (!foldersToo)
        panel->setFileMode(QFileDialog::ExistingFiles);
    startInLastFolder(panel);
    return panel;
}

namespace {
// What the user chose: the folders too where the panel takes them.
QStringList chosenPaths(QFileDialog *panel) {
    if (auto *both = qobject_cast<FilesAndFoldersDialog *>(panel))
        return both->chosenPaths();
    return panel->selectedFiles();
}

} // namespace

void MainWindowController::OpenComputerFoldertoImportAction() {
    QFileDialog *panel = openImportPanel(false, tr("Please select photos to import."));
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel](int r) {
        openPanelDidEnd(panel, r == QDialog::Accepted ? 1 : 0);
    });
    panel->open();
}

void MainWindowController::ClickClearandImportPhotosAction() {
    QFileDialog *panel = openImportPanel(false, tr("Please select photos to import."));
    // The list is cleared only once photos are chosen: a cancel leaves it as it was.
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel](int r) {
        if (r != QDialog::Accepted || chosenPaths(panel).isEmpty())
            return;
        ClearLeftPhotos();
        openPanelDidEnd1(panel, 1);
    });
    panel->open();
}

void MainWindowController::ClickImportPhotosAction() {
    QFileDialog *panel =
        openImportPanel(true, tr("Please select photos or photo folder to import."));
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel](int r) {
        openPanelDidEnd1(panel, r == QDialog::Accepted ? 1 : 0);
    });
    panel->open();
}

void MainWindowController::openPanelDidEnd(QFileDialog *panel, int returnCode, void *) {
    if (returnCode != 1 || !panel)
        return;
    const QStringList files = panel->selectedFiles();
    if (!files.isEmpty()) {
        showLocalBrowserPane();
        listNamedFiles(files);
        setLocalMode(true);
    }
    createFolder(app.preferences().storagelocation);
}

void MainWindowController::openPanelDidEnd1(QFileDialog *panel, int returnCode, void *) {
    if (returnCode != 1 || !panel || chosenPaths(panel).isEmpty())
        return;
    showLocalBrowserPane();
    importPhotosItemThreader(chosenPaths(panel));
    setLocalMode(true);
}

namespace {

// What one chosen path brought: its items in walk order. Unreadable files are added too,
// marked, and named in `problems` with what else was skipped.
struct ImportedPath {
    QList<IKImageItemPtr> items;
    QStringList problems; // "path: reason"
    bool folder = false;
};

// An item for `file`, looked at: marked when it does not read (and named in `problems`), and
// showing the copy an earlier run's edit left in `storage`, as its next edit starts from it.
IKImageItemPtr lookAt(const QString &file, const QString &real, const QString &storage,
                      QStringList &problems) {
    const IKImageItemPtr item = makeLocalItem(file);
    item->fileKey = real;
    const QString reason = unreadableReason(file);
    if (!reason.isEmpty()) {
        item->editRare().unreadableReason = reason;
        problems << QStringLiteral("%1: %2").arg(file, reason);
    }
    adoptEditedCopy(*item, storage);
    return item;
}

// Walks one chosen path into `found`, calling `flushIfDue` after each file taken, so that the
// first photos of a large folder can show while the rest is listed. `listed` holds the real
// paths of the photos listed or taken so far: a folder chosen twice (or reached through a
// link) adds its photos once.
void importPath(const QString &path, const QString &storage, QSet<QString> &listed,
                ImportedPath &found, const std::function<void(ImportedPath &)> &flushIfDue) {
    auto take = [&found, &flushIfDue, &storage, &listed](const QString &file) {
        if (!isImportableFile(file))
            return;
        const QString real = realPathOf(file);
        if (listed.contains(real))
            return;
        listed.insert(real);
        found.items << lookAt(file, real, storage, found.problems);
        flushIfDue(found);
    };
    auto skipped = [&found](const QString &folder, const QString &reason) {
        found.problems << QStringLiteral("%1: %2").arg(folder, reason);
    };
    const QFileInfo info(path);
    if (info.isDir()) {
        found.folder = true;
        QSet<QString> visited;
        walkFolder(path, take, visited, skipped);
    } else if (!info.exists() && !info.isSymLink()) {
        found.problems << QStringLiteral("%1: %2").arg(path, QStringLiteral("the file is missing"));
    } else if (!isImportableFile(path)) {
        found.problems << QStringLiteral("%1: %2").arg(path,
                                                       QStringLiteral("not a photo or video"));
    } else {
        take(path);
    }
}

// A file named by the user and listed already: looked at as any file, whatever it is, unless
// the list held it before by another path. Its item in `found` carries the marks.
void lookAtShown(const QString &path, const QString &storage, QSet<QString> &listed,
                 ImportedPath &found) {
    const QString real = realPathOf(path);
    if (listed.contains(real))
        return;
    listed.insert(real);
    found.items << lookAt(path, real, storage, found.problems);
}

// The first batch is small, so the first cells fill at once; later ones come at the job
// runner's pace.
constexpr qsizetype kFirstBatch = 50;

// The form of a path the window compares without asking the file system.
QString namedPath(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString keyOf(const IKImageItem &item) {
    return item.fileKey.isEmpty() ? namedPath(item.filePath) : item.fileKey;
}

} // namespace

Q_DECLARE_METATYPE(ImportedPath)

void MainWindowController::importPhotosItemThreader(const QStringList &paths) {
    runImport(paths, {});
}

void MainWindowController::listNamedFiles(const QStringList &paths) {
    QList<IKImageItemPtr> named;
    for (const QString &path : paths) {
        const IKImageItemPtr item = makeLocalItem(path);
        item->fileKey = namedPath(path);
        named << item;
    }
    const QList<IKImageItemPtr> shown = appendLocalItems(named);
    QStringList shownPaths;
    for (const IKImageItemPtr &item : shown)
        shownPaths << item->filePath;
    if (localPhotoModel)
        localPhotoModel->lookingAt(shown);
    LoadImportedPhotsonMainThread();
    if (!shown.isEmpty())
        runImport(shownPaths, shown);
}

void MainWindowController::settleShownItem(const IKImageItemPtr &item,
                                           const IKImageItemPtr &looked) {
    auto &lists = app.localLists();
    // Its real path may name a file that another import listed meanwhile by another path.
    bool listedTwice = false;
    if (looked && looked->fileKey != keyOf(*item)) {
        item->fileKey = looked->fileKey;
        for (const IKImageItemPtr &other : lists.localImportPhotoItemArray)
            if (other != item && keyOf(*other) == item->fileKey) {
                listedTwice = true;
                break;
            }
    }
    if (!looked || listedTwice) {
        auto takeOut = [&lists, &item] {
            lists.localPhotoItemArray.removeAll(item);
            lists.localImportPhotoItemArray.removeAll(item);
        };
        if (localPhotoModel)
            localPhotoModel->removeItem(item, takeOut);
        else
            takeOut();
    } else {
        if (!looked->rare().unreadableReason.isEmpty())
            item->editRare().unreadableReason = looked->rare().unreadableReason;
        if (!looked->rare().editedCopyPath.isEmpty())
            item->editRare().editedCopyPath = looked->rare().editedCopyPath;
    }
    if (localPhotoModel)
        localPhotoModel->looked(item);
    // A selected photo shows its picture now; when it turned out unreadable or edited, its
    // panels are read again from the file they now stand for.
    const QList<IKImageItemPtr> selected = app.browsers().selectedLocalItems();
    if (!looked || listedTwice || selected.isEmpty() || selected.first() != item)
        return;
    if (!looked->rare().unreadableReason.isEmpty() || !looked->rare().editedCopyPath.isEmpty())
        imageBrowserSelectionDidChange(localImageBrowserView);
    else
        showPreview(item, false);
}

void MainWindowController::runImport(const QStringList &paths, const QList<IKImageItemPtr> &shown) {
    JobRunner *runner = app.jobs().startJob();
    auto problems = std::make_shared<QStringList>();
    auto unsettled = std::make_shared<QList<IKImageItemPtr>>(shown);
    // Every change to the lists and flags happens on the main thread, a batch at a time,
    // so the browser never reads a list in the middle of an append.
    QObject::connect(runner, &JobRunner::batchReady, this,
                     [this, paths, shown, problems, unsettled](const QList<JobResult> &batch) {
                         bool appended = false;
                         QList<IKImageItemPtr> walked;
                         for (const JobResult &r : batch) {
                             const ImportedPath found = r.data.value<ImportedPath>();
                             *problems << found.problems;
                             if (const IKImageItemPtr item = shown.value(r.index)) {
                                 unsettled->removeAll(item);
                                 settleShownItem(item, found.items.value(0));
                                 continue;
                             }
                             walked << found.items;
                             appended = true;
                             bImportLocalFolder = found.folder;
                             if (found.folder)
                                 bImportLocalPath = QFileInfo(paths.value(r.index)).absolutePath();
                         }
                         appendLocalItems(walked);
                         if (appended)
                             LoadImportedPhotsonMainThread();
                     });
    QObject::connect(runner, &JobRunner::finished, this, [this, problems, unsettled] {
        // Files a cancelled job did not look at keep their places unmarked.
        if (localPhotoModel)
            for (const IKImageItemPtr &item : *unsettled)
                localPhotoModel->looked(item);
        showImportProblems(*problems);
    });
    const QString storage = app.preferences().storagelocation;
    QSet<const IKImageItem *> shownNow;
    for (const IKImageItemPtr &item : shown)
        shownNow.insert(item.get());
    QStringList listedPaths;
    for (const IKImageItemPtr &item : app.localLists().localImportPhotoItemArray)
        if (!shownNow.contains(item.get()))
            listedPaths << item->filePath;
    const bool listedAtOnce = !shown.isEmpty();
    runner->startLong([paths, listedAtOnce, storage, listedPaths](JobControl &control) {
        // Photos the list already shows are not listed again.
        QSet<QString> listed;
        for (const QString &path : listedPaths)
            listed.insert(realPathOf(path));
        QList<JobResult> batch; // not handed back yet
        qsizetype waiting = 0;  // their items
        bool firstSent = false;
        QElapsedTimer sinceHandBack;
        sinceHandBack.start();
        auto due = [&](qsizetype more) {
            return firstSent ? sinceHandBack.elapsed() >= JobRunner::batchIntervalMs
                             : waiting + more >= kFirstBatch;
        };
        auto keep = [&](qsizetype index, const ImportedPath &found) {
            JobResult r;
            r.ok = true;
            r.index = index;
            r.outputPath = paths[index];
            r.data = QVariant::fromValue(found);
            batch << r;
            waiting += found.items.size();
        };
        auto handBack = [&] {
            if (!batch.isEmpty())
                control.handBack(batch);
            batch.clear();
            waiting = 0;
            firstSent = true;
            sinceHandBack.restart();
        };
        for (qsizetype index = 0; index < paths.size() && !control.isCancelled(); ++index) {
            ImportedPath found;
            if (listedAtOnce)
                lookAtShown(paths[index], storage, listed, found);
            else
                importPath(paths[index], storage, listed, found, [&](ImportedPath &part) {
                    if (!due(part.items.size()))
                        return;
                    keep(index, part);
                    handBack();
                    const bool folder = part.folder;
                    part = ImportedPath();
                    part.folder = folder;
                });
            keep(index, found);
            if (due(0))
                handBack();
        }
        handBack();
        JobResult done;
        done.ok = true;
        return done;
    });
}

void MainWindowController::LoadImportedPhotsonMainThread() {
    if (localPhotoModel)
        localPhotoModel->reload();
    if (sortLocalPhotoBtn)
        sortLocalPhotoBtn->show();
}

void MainWindowController::showImportProblems(const QStringList &problems) {
    if (problems.isEmpty())
        return;
    const QStringList lines = shortList(problems);
    QMessageBox *sheet = app.sheets().alert(
        tr("Some files or folders could not be read."),
        tr("Files listed here are shown as unreadable and cannot be edited; folders were "
           "skipped:\n%1")
            .arg(lines.join(QLatin1Char('\n'))));
    if (sheet)
        sheet->setObjectName(QStringLiteral("importProblemsAlert"));
}

QList<IKImageItemPtr> MainWindowController::appendLocalItems(const QList<IKImageItemPtr> &items) {
    QList<IKImageItemPtr> added;
    if (items.isEmpty())
        return added;
    auto &lists = app.localLists();
    // Imports running at once each list what they find: a file one of them listed, or that
    // another path names, is not listed again.
    QSet<QString> held;
    for (const IKImageItemPtr &item : lists.localImportPhotoItemArray)
        held.insert(keyOf(*item));
    for (const IKImageItemPtr &item : items) {
        if (!item)
            continue;
        const QString key = keyOf(*item);
        const QString named = namedPath(item->filePath);
        if (held.contains(key) || held.contains(named))
            continue;
        held.insert(key);
        held.insert(named);
        item->fileKey = key;
        lists.localPhotoItemArray << item;
        lists.localImportPhotoItemArray << item;
        added << item;
    }
    return added;
}

void MainWindowController::showLocalBrowserPane() {
    if (leftphotoScrView)
        leftphotoScrView->show();
    if (leftTipView)
        leftTipView->hide();
    if (leftTipCameraImageView)
        leftTipCameraImageView->hide();
}
