// The library browser's selection: what is selected, selecting photos again after a reload,
// and the first selected photo in the right column with its two records side by side in
// the library panels.
#include "library/LibraryViewController.h"
#include "shell/AppServices.h"
#include "shell/Browsers.h"

#include "browser/LocalPhotoModel.h"
#include "browser/PRButton.h"
#include "library/LibraryPanels.h"
#include "library/core/LibraryComparison.h"
#include "library/core/LibrarySort.h"
#include "platform/core/JobRunner.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>

void LibraryViewController::libraryBrowserSelectionDidChange() {
    if (!photoLibBrowserView || !photoLibBrowserView->selectionModel())
        return;
    int first = -1;
    for (const QModelIndex &index : photoLibBrowserView->selectionModel()->selectedIndexes())
        if (first < 0 || index.row() < first)
            first = index.row();
    const QList<IKImageItemPtr> &shown = app.library().photoLibBroserArray;
    if (first < 0 || first >= shown.size() || !shown.at(first)) {
        // Nothing selected (also after a reload): the column keeps nothing of an earlier photo,
        // unless it shows the local list, and a reading still under way is dropped.
        ++libraryReads;
        libraryPanels.showReading(false);
        if (libraryInSight())
            showInColumn(nullptr, nullptr);
        return;
    }
    // The files are read off the window's thread; meanwhile the panels take no edit, and the
    // reading of a photo no longer selected when it ends is dropped.
    const IKImageItemPtr item = shown.at(first);
    const quint64 read = ++libraryReads;
    libraryPanels.showReading(true);
    std::weak_ptr<IKImageItem> weak = item;
    JobRunner::readThen(
        QPointer<LibraryViewController>(this),
        [copy = IKImageItem(*item)] { return readForComparison(copy); },
        [this, read, weak](const ComparisonReading &reading) {
            if (read != libraryReads)
                return;
            libraryPanels.showReading(false);
            // The photo was deleted meanwhile: nothing to show, and the panels answer again.
            const IKImageItemPtr item = weak.lock();
            if (!item)
                return;
            const LibraryComparison c =
                compareLibraryItem(*item, app.library().bScanNewPhotosLib, reading);
            showInColumn(item, &c);
            libraryPanels.showComparison(c);
        });
}

QList<IKImageItemPtr> LibraryViewController::selectedLibraryItems() const {
    QList<IKImageItemPtr> out;
    const QList<IKImageItemPtr> &shown = app.library().photoLibBroserArray;
    for (int row : selectedBrowserRows(photoLibBrowserView))
        if (row >= 0 && row < shown.size() && shown.at(row))
            out << shown.at(row);
    return out;
}

QList<int> LibraryViewController::selectedLibraryRows() const {
    return selectedBrowserRows(photoLibBrowserView);
}

void LibraryViewController::selectLibraryPhotos(const QList<LibraryPhotoKey> &keys) {
    if (!photoLibBrowserView || !photoLibBrowserView->selectionModel())
        return;
    // Looked up once per shown photo: a library may show a million, and all may be selected.
    QSet<QPair<qint64, qint64>> rowsKept;
    QSet<QString> filesKept;
    for (const LibraryPhotoKey &k : keys) {
        if (k.photoID >= 0)
            rowsKept.insert({k.photoID, k.versionID});
        else
            filesKept.insert(k.filePath);
    }
    QItemSelectionModel *selection = photoLibBrowserView->selectionModel();
    QAbstractItemModel *model = photoLibBrowserView->model();
    const QList<IKImageItemPtr> &shown = app.library().photoLibBroserArray;
    QItemSelection again;
    QModelIndex first;
    for (int row = 0; row < shown.size() && row < model->rowCount(); ++row) {
        if (!shown.at(row))
            continue;
        const LibraryPhotoKey k = LibraryPhotoKey::of(*shown.at(row));
        if (k.photoID >= 0 ? !rowsKept.contains({k.photoID, k.versionID})
                           : !filesKept.contains(k.filePath))
            continue;
        const QModelIndex index = model->index(row, 0);
        again.select(index, index);
        if (!first.isValid())
            first = index;
    }
    // As a click would: the column and the panels follow the selection's signal; a selection
    // that stays as it was is shown again here.
    const QItemSelection was = selection->selection();
    selection->select(again, QItemSelectionModel::ClearAndSelect);
    if (first.isValid()) {
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        photoLibBrowserView->scrollTo(first);
    }
    if (selection->selection() == was)
        libraryBrowserSelectionDidChange();
}

bool LibraryViewController::libraryInSight() const {
    return photolibView && !photolibView->isHidden();
}

void LibraryViewController::refreshLibraryCells() {
    refreshBrowserCells(photoLibBrowserView);
}

void LibraryViewController::reloadLibraryBrowserKeepingSelection() {
    if (!photoLibBrowserView)
        return;
    const QList<IKImageItemPtr> chosen = selectedLibraryItems();
    if (auto *model = qobject_cast<LocalPhotoModel *>(photoLibBrowserView->model()))
        model->reload();
    QItemSelectionModel *selectionModel = photoLibBrowserView->selectionModel();
    QAbstractItemModel *model = photoLibBrowserView->model();
    const QList<IKImageItemPtr> &shown = app.library().photoLibBroserArray;
    if (selectionModel && model) {
        // A reset forgets the selection; the same photos are chosen again, once.
        QItemSelection again;
        for (int row = 0; row < shown.size() && row < model->rowCount(); ++row)
            if (chosen.contains(shown.at(row)))
                again.select(model->index(row, 0), model->index(row, 0));
        const QSignalBlocker quiet(selectionModel);
        selectionModel->select(again, QItemSelectionModel::ClearAndSelect);
    }
    photoLibBrowserView->viewport()->update();
    libraryBrowserSelectionDidChange();
}

bool LibraryViewController::libraryShowsMissingFiles() const {
    // Their filter, with no selection of other photos shown over it.
    if (!showPhotoTypelibBtn || libraryListForFilterImage(showPhotoTypelibBtn->imageName()) !=
                                    LibraryListId::LostReferenced)
        return false;
    return !filterPhotolibBtn ||
           (filterPhotolibBtn->imageName() != QLatin1String("allphotoinphotolib.png") &&
            filterPhotolibBtn->imageName() != QLatin1String("allincorrectphotos.png"));
}
