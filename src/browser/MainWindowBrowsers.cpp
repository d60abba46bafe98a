// What the other pieces ask of the main window's two browsers: the selection, showing an
// item again after a write, reloading the library browser.
#include "browser/MainWindowController.h"
#include "shell/AppServices.h"

#include "browser/AboutWindow.h"
#include "browser/DropTargets.h"
#include "browser/LocalPhotoModel.h"
#include "browser/MapWindow.h"
#include "browser/PRButton.h"
#include "library/LibraryViewController.h"
#include "metadata/core/WriteRecipe.h"
#include "platform/core/JobRunner.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QPair>
#include <QSet>
#include <QSignalBlocker>
#include <algorithm>

MainWindowController::MainWindowController(AppServices &services, LibraryDatabase &database,
                                           LibraryPanels &panels,
                                           std::function<bool()> modernPictures)
    : app(services), modernTitleBar(std::move(modernPictures)),
      m_libraryView(std::make_unique<LibraryViewController>(
          services, database, panels, *this,
          [this](const IKImageItemPtr &item, const LibraryComparison *comparison) {
              showLibraryPhotoInColumn(item, comparison);
          })),
      about(std::make_unique<AboutWindow>(services)),
      map(std::make_unique<MapWindow>(services, [this] { return bMapPreview; })) {
    connect(m_libraryView.get(), &LibraryViewController::cellDoubleClicked, this,
            &MainWindowController::cellDoubleClicked);
    connect(m_libraryView.get(), &LibraryViewController::mergeLibraryRequested, this,
            &MainWindowController::mergeLibraryRequested);
    connect(m_libraryView.get(), &LibraryViewController::libraryChosen, this,
            [this] { setLocalMode(false); });
}

MainWindowController::~MainWindowController() = default;

QList<IKImageItemPtr> MainWindowController::selectedLocalItems() const {
    QList<IKImageItemPtr> out;
    // In the order of the list, as the jobs walk it.
    const QList<IKImageItemPtr> &shown = app.localLists().localPhotoItemArray;
    for (int row : selectedBrowserRows(localImageBrowserView))
        if (row >= 0 && row < shown.size())
            out << shown.at(row);
    return out;
}

QList<IKImageItemPtr> MainWindowController::selectedLibraryItems() const {
    return m_libraryView->selectedLibraryItems();
}

QList<int> MainWindowController::selectedLibraryRows() const {
    return m_libraryView->selectedLibraryRows();
}

LibraryPhotoKey LibraryPhotoKey::of(const IKImageItem &item) {
    LibraryPhotoKey key;
    if (const PRPicFileInfoPtr &r = item.photoLibFileNode; r && r->photoID >= 0) {
        key.photoID = r->photoID;
        key.versionID = r->versionID;
    } else {
        key.filePath = item.filePath;
    }
    return key;
}

QList<LibraryPhotoKey> MainWindowController::selectedLibraryKeys() const {
    QList<LibraryPhotoKey> keys;
    for (const IKImageItemPtr &item : selectedLibraryItems())
        keys << LibraryPhotoKey::of(*item);
    return keys;
}

void MainWindowController::showLocalSelection() {
    if (localImageBrowserView)
        imageBrowserSelectionDidChange(localImageBrowserView);
}

void MainWindowController::showLibrarySelection() {
    m_libraryView->libraryBrowserSelectionDidChange();
}

void MainWindowController::showEditedPhotos(const WriteRecipeReport &report) {
    bool shownChanged = false;
    const QList<IKImageItemPtr> selected = selectedLocalItems();
    for (const WriteRecipeResult &photo : report.photos) {
        if (!photo.item || photo.outputPath.isEmpty())
            continue;
        if (localPhotoModel)
            localPhotoModel->refreshItem(photo.item);
        shownChanged = shownChanged || (!selected.isEmpty() && selected.first() == photo.item);
    }
    // The panels and the edit sheet read the photo as now written.
    if (shownChanged)
        showLocalSelection();
}

void MainWindowController::showRewrittenPhotos(const QList<IKImageItemPtr> &items,
                                               const QList<JobResult> &results) {
    WriteRecipeReport rewritten;
    for (const JobResult &r : results) {
        const IKImageItemPtr item = items.value(r.index);
        if (!r.ok || !item || r.outputPath != item->currentPath())
            continue;
        WriteRecipeResult photo;
        photo.item = item;
        photo.outputPath = r.outputPath;
        rewritten.photos << photo;
    }
    showEditedPhotos(rewritten);
}

void MainWindowController::refreshLocalCells() {
    refreshBrowserCells(localImageBrowserView);
}

void MainWindowController::showLocalBrowser() {
    showLocalBrowserPane();
}

void MainWindowController::addLocalItem(const IKImageItemPtr &item) {
    appendLocalItem(item);
}

void MainWindowController::reloadLocalBrowser() {
    LoadImportedPhotsonMainThread();
}

void MainWindowController::reloadLibraryBrowser() {
    m_libraryView->LoadImportedPhotoLibraryonMainThread();
}

bool MainWindowController::loadLibrary(const QString &path) {
    return m_libraryView->LoadPhotosLibraryItemThreader(path);
}

void MainWindowController::selectLibraryPhotos(const QList<LibraryPhotoKey> &keys) {
    m_libraryView->selectLibraryPhotos(keys);
}

bool MainWindowController::libraryInSight() const {
    return m_libraryView->libraryInSight();
}

void MainWindowController::refreshLibraryCells() {
    m_libraryView->refreshLibraryCells();
}

void MainWindowController::reloadLibraryBrowserKeepingSelection() {
    m_libraryView->reloadLibraryBrowserKeepingSelection();
}

bool MainWindowController::libraryShowsMissingFiles() const {
    return m_libraryView->libraryShowsMissingFiles();
}
