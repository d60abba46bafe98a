// Cameras and iOS devices: discovery, the camera browser, downloads, deletion and the
// metadata view. Device work runs on each device's own thread; everything here runs on
// the main thread.
#include "browser/CameraWindow.h"

#include "browser/MainWindow.h"
#include "shell/AppServices.h"
#include "shell/Browsers.h"
#include "shell/Sheets.h"
#include "shell/WindowDescription.h"

#include "base/FileTypes.h"
#include "base/Logging.h"
#include "browser/LocalPhotoModel.h"
#include "browser/core/CameraItems.h"
#include "browser/core/LocalImport.h"
#include "browser/core/PhotoPanels.h"
#include "metadata/core/SafeFileName.h"
#include "platform/AlertSheet.h"
#include "platform/core/CameraDevice.h"
#include "platform/core/ImageSource.h"
#include "platform/core/JobRunner.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/Workspace.h"
#include "shell/core/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

QWidget *CameraWindow::sheetWindow() const {
    if (deviceWindow && deviceWindow->isVisible())
        return deviceWindow;
    return app.mainWindow();
}

namespace {
void spin(QProgressBar *bar, bool on) {
    if (!bar)
        return;
    // A busy bar: no range is its animation.
    bar->setRange(0, on ? 0 : 1);
    bar->setVisible(on);
}
} // namespace

void CameraWindow::startDeviceBrowser() {
    if (mDeviceBrowser)
        return;
    mDeviceBrowser = new PKDeviceBrowser(this);
    connect(mDeviceBrowser, &PKDeviceBrowser::didAddDevice, this,
            &CameraWindow::deviceBrowserDidAddDevice);
    connect(mDeviceBrowser, &PKDeviceBrowser::didRemoveDevice, this,
            &CameraWindow::deviceBrowserDidRemoveDevice);
    mDeviceBrowser->start();
}

void CameraWindow::startProgreess() {
    spin(camerataskProgressor, true);
}

void CameraWindow::endProgress() {
    spin(camerataskProgressor, false);
}

bool CameraWindow::cameraRequestsPending() const {
    for (const auto &object : mCameras)
        if (auto *device = qobject_cast<PKCameraDevice *>(object.get()))
            if (device->pendingRequests() > 0)
                return true;
    return false;
}

QList<IKImageItemPtr> CameraWindow::selectedCameraItems() const {
    QList<IKImageItemPtr> items;
    if (!imageBrowserView || !imageBrowserView->selectionModel())
        return items;
    for (int i = 0; i < cameItemArray.size(); ++i)
        if (imageBrowserView->selectionModel()->isRowSelected(i))
            items << cameItemArray[i];
    return items;
}

// ---- Devices ----

void CameraWindow::deviceBrowserDidAddDevice(const PKCameraDevicePtr &device, bool) {
    if (!device)
        return;
    if (deviceNamelab)
        deviceNamelab->setText(device->name());
    if (device->type() & kPKDeviceTypeCamera) {
        mCameras << device;
        // The camera no longer shown stops reading thumbnails for the one now chosen.
        if (auto previous = currentDevice.lock())
            previous->stopListing();
        currentDevice = device;
        PKCameraDevice *raw = device.get();
        // Each file's picture is readied for its cell on the workers as it is listed, and kept
        // on disk once it is on its way to the window.
        raw->setListingHook(
            [id = device->identifier()](PKCameraFile &file) { readyCameraThumbnail(file, id); });
        raw->setKeepingHook([](const PKCameraFile &file) { keepCameraThumbnail(file); });
        connect(raw, &PKCameraDevice::didAddItems, this,
                [this, raw](const QList<PKCameraFilePtr> &f) { cameraDeviceDidAddItems(raw, f); });
        connect(raw, &PKCameraDevice::didRemoveItem, this,
                [this, raw](const PKCameraFilePtr &f) { cameraDeviceDidRemoveItem(raw, f); });
        connect(raw, &PKCameraDevice::didOpenSession, this,
                [this, raw](const QString &e) { deviceDidOpenSessionWithError(raw, e); });
        connect(raw, &PKCameraDevice::didStopListing, this, [this, raw] {
            qCInfo(lcBrowser).noquote() << "device: \n" << raw->name() << "\nlisting stopped";
            if (!cameraRequestsPending())
                endProgress();
            showListingNote();
        });
        connect(raw, &PKCameraDevice::didFailToDeleteItem, this,
                [this](const PKCameraFilePtr &f, const QString &error) {
                    beginAlertSheet(
                        sheetWindow(), tr("The photo could not be deleted."),
                        QStringLiteral("%1\n%2").arg(f->name, error), {tr(" Ok ")},
                        [this](QMessageBox *a, int c) { app.sheets().savePanelDidEnd3(a, c); });
                });
        connect(raw, &PKCameraDevice::didEncounterError, this, [raw](const QString &error) {
            qCWarning(lcBrowser).noquote() << "device: \n"
                                           << raw->name() << "\ndidEncounterError: \n"
                                           << error;
        });
    }
    if (QAction *item = mainWindow.cameraModeItem())
        item->setEnabled(true);
}

void CameraWindow::deviceBrowserDidRemoveDevice(const PKCameraDevicePtr &device, bool) {
    qCInfo(lcBrowser).noquote() << "deviceBrowser:didRemoveDevice: \n"
                                << (device ? device->name() : "") << "\n";
    if (!device)
        return;
    mCameras.removeAll(std::static_pointer_cast<QObject>(device));
    // The items of a camera that has gone cannot be downloaded or deleted any more.
    const qsizetype before = cameItemArray.size();
    cameItemArray.removeIf([&](const IKImageItemPtr &item) {
        auto file = item->rare().cameraItem.lock();
        return !file || file->device() == device.get();
    });
    if (mCameras.isEmpty()) {
        currentDevice.reset();
        cameItemArray.clear();
        if (deviceWindow)
            deviceWindow->hide();
    } else if (currentDevice.expired() || currentDevice.lock() == device) {
        currentDevice = std::static_pointer_cast<PKCameraDevice>(mCameras.last());
    }
    if (cameraPhotoModel && (before != cameItemArray.size() || mCameras.isEmpty()))
        cameraPhotoModel->reload();
    if (!cameraRequestsPending())
        endProgress();
}

void CameraWindow::ChangeToImportiOSDevicePhoto() {
    if (!mCameras.isEmpty() && deviceWindow) {
        showCentredOnScreen(deviceWindow, app.mainWindow());
        // A listing stopped by closing the window goes on where it stopped: the window never
        // shows part of a camera as if it were all of it.
        if (auto device = currentDevice.lock(); device && device->isListingPartial()) {
            startProgreess();
            device->requestOpenSession();
        }
        showListingNote();
        return;
    }
    app.sheets().alert(tr("No camera detected"),
                       tr("Please connect the camera to the computer by USB cable."));
}

void CameraWindow::OpenDeviceAction() {
    createFolder(app.preferences().storagelocation);
    auto device = currentDevice.lock();
    if (!device)
        return;
    startProgreess();
    device->requestOpenSession();
    showListingNote();
}

void CameraWindow::deviceDidOpenSessionWithError(PKCameraDevice *device, const QString &error) {
    qCInfo(lcBrowser).noquote() << "device:didOpenSessionWithError: \n"
                                << device->name() << "\n"
                                << error << "\n"
                                << (error.isEmpty() ? "Open device success" : "Open device failed");
    if (!cameraRequestsPending())
        endProgress();
    showListingNote();
    if (!error.isEmpty())
        beginAlertSheet(sheetWindow(), tr("The device could not be opened."),
                        QStringLiteral("%1\n%2").arg(device->name(), error), {tr(" Ok ")},
                        [this](QMessageBox *a, int c) { app.sheets().savePanelDidEnd3(a, c); });
}

void CameraWindow::showListingNote() {
    if (!listingNotelab)
        return;
    auto device = currentDevice.lock();
    QString note;
    if (device && device->isListing())
        note = tr("Listing the camera's photos\u2026");
    else if (device && device->isListingPartial())
        note = tr("The listing stopped when the window closed: %n photo(s) of the camera "
                  "listed so far. Open the device to list the rest.",
                  nullptr, int(device->mediaFiles().size()));
    listingNotelab->setText(note);
    listingNotelab->setVisible(!note.isEmpty());
}

void CameraWindow::stopListings() {
    for (const auto &object : mCameras)
        if (auto *device = qobject_cast<PKCameraDevice *>(object.get()))
            device->stopListing();
}

// ---- Items ----

void CameraWindow::cameraDeviceDidAddItems(PKCameraDevice *device,
                                           const QList<PKCameraFilePtr> &files) {
    if (!device)
        return;
    const qsizetype before = cameItemArray.size();
    for (const PKCameraFilePtr &file : files) {
        if (!file)
            continue;
        qCDebug(lcBrowser).noquote() << "[item UTI]====" << file->UTI;
        // Photos and videos come readied by the listing hook; anything else makes no item.
        if (IKImageItemPtr item = makeCameraItem(file))
            cameItemArray << item;
    }
    // One reload a batch: the grid takes the new rows at its end in one go.
    if (cameraPhotoModel && cameItemArray.size() != before)
        cameraPhotoModel->reload();
}

void CameraWindow::cameraDeviceDidRemoveItem(PKCameraDevice *device, const PKCameraFilePtr &file) {
    qCDebug(lcBrowser).noquote() << "cameraDevice: \n"
                                 << device->name() << "\ndidRemoveItem: \n"
                                 << file->name;
    const qsizetype removed = cameItemArray.removeIf(
        [&](const IKImageItemPtr &item) { return item->rare().cameraItem.lock() == file; });
    if (removed && cameraPhotoModel)
        cameraPhotoModel->reload();
}

// ---- Downloads ----

namespace {

// The downloads one action asked for, ended together.
struct DownloadJob {
    QStringList arrived; // per request, in selection order; empty until it arrives
    QStringList failures;
    int waiting = 0;
};

QString firstArrived(const QStringList &arrived) {
    for (const QString &path : arrived)
        if (!path.isEmpty())
            return path;
    return {};
}

// The camera's name for the file, as one plain name a drive takes.
QString ownName(const IKImageItemPtr &item) {
    return plainFileName(item->fileName);
}

} // namespace

bool CameraWindow::downloadAsOneJob(const QList<IKImageItemPtr> &items, bool importToEdit,
                                    const std::function<QString(const IKImageItemPtr &)> &saveAs,
                                    const QString &folder, DownloadEnding ending) {
    auto job = std::make_shared<DownloadJob>();
    QList<std::pair<PKCameraFilePtr, QString>> requests;
    for (const IKImageItemPtr &item : items) {
        auto file = item ? item->rare().cameraItem.lock() : nullptr;
        if (file && file->device())
            requests.append({file, saveAs(item)});
    }
    if (requests.isEmpty())
        return false;
    const QString target = folder.isEmpty() ? app.preferences().storagelocation : folder;
    if (folder.isEmpty())
        createFolder(target);
    job->arrived = QStringList(requests.size(), QString());
    job->waiting = int(requests.size());
    QPointer<CameraWindow> self(this);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const PKCameraFilePtr &file = requests[i].first;
        file->device()->requestDownloadFile(
            file, target, requests[i].second,
            [self, job, i, importToEdit, ending](const PKDownloadResult &r) {
                if (!self)
                    return;
                self->didDownloadFile(r, importToEdit);
                if (r.reason.isEmpty())
                    job->arrived[i] = r.path;
                else
                    job->failures << QStringLiteral("%1\n%2").arg(r.file ? r.file->name : QString(),
                                                                  r.reason);
                if (--job->waiting != 0)
                    return;
                if (ending) {
                    ending(job->arrived, job->failures);
                    return;
                }
                // One sheet naming every copy that did not arrive, one reveal of the first
                // that did; where no file manager answers, the sheet (or one of its own) says
                // where the copies are.
                QMessageBox *sheet = nullptr;
                if (!job->failures.isEmpty())
                    sheet = beginAlertSheet(self->sheetWindow(),
                                            tr("The photo could not be downloaded."),
                                            job->failures.join(QLatin1Char('\n')), {tr(" Ok ")},
                                            [self](QMessageBox *a, int c) {
                                                if (self)
                                                    self->app.sheets().savePanelDidEnd3(a, c);
                                            });
                const QString first = firstArrived(job->arrived);
                if (!first.isEmpty())
                    self->app.sheets().revealOrSay(first, QFileInfo(first).absolutePath(),
                                                   self->sheetWindow(), sheet);
            });
    }
    return true;
}

bool CameraWindow::requestCameraDownload(const IKImageItemPtr &item, const QString &saveAsName,
                                         bool importToEdit) {
    return downloadAsOneJob({item}, importToEdit,
                            [saveAsName](const IKImageItemPtr &) { return saveAsName; });
}

void CameraWindow::DownloadPhotoAction() {
    startProgreess();
    const bool sent = downloadAsOneJob(selectedCameraItems(), false, ownName);
    // Nothing was asked of a device, so no completion will stop the spinner.
    if (!sent && !cameraRequestsPending())
        endProgress();
}

void CameraWindow::DownloadImportEditePhotoAction() {
    app.browsers().showLocalBrowser();
    startProgreess();
    const bool sent = downloadAsOneJob(selectedCameraItems(), true, ownName);
    if (!sent && !cameraRequestsPending())
        endProgress();
}

void CameraWindow::didDownloadFile(const PKDownloadResult &result, bool importToEdit) {
    qCDebug(lcBrowser).noquote() << "didDownloadFile called with:\n"
                                 << (result.file ? result.file->name : QString()) << "\n"
                                 << result.reason << "\n"
                                 << result.saveAsName << "\n"
                                 << result.path;
    if (!cameraRequestsPending()) {
        endProgress();
        mainWindow.showPreviewBusy(false);
    }
    // A copy that did not arrive is neither listed nor shown; the job's end tells of it.
    if (result.reason.isEmpty() && importToEdit) {
        app.browsers().addLocalItem(makeLocalItem(result.path));
        app.browsers().reloadLocalBrowser();
    }
}

// ---- Delete and view ----

namespace {

// The photos a confirmation names: all of them when few, else the first few and the count.
QString namesForConfirmation(const QList<IKImageItemPtr> &items) {
    constexpr int kNamed = 5;
    QStringList names;
    for (qsizetype i = 0; i < items.size() && i < kNamed; ++i)
        names << items[i]->fileName;
    QString text = names.join(QStringLiteral(", "));
    if (items.size() > kNamed)
        text = CameraWindow::tr("%1 and %n more", nullptr, int(items.size() - kNamed)).arg(text);
    return text;
}

} // namespace

void CameraWindow::DeletePhotoAction() {
    const QList<IKImageItemPtr> items = selectedCameraItems();
    if (items.isEmpty())
        return;
    const QString message =
        items.size() == 1 ? tr("Are you sure you want to delete \u201c%1\u201d from the camera?")
                                .arg(items.first()->fileName)
                          : tr("Are you sure you want to delete these %n photos from the camera?",
                               nullptr, int(items.size()));
    const QString informative =
        (items.size() == 1 ? QString() : namesForConfirmation(items) + QStringLiteral("\n\n")) +
        tr("A camera has no Trash: the deletion is final and cannot be undone.");
    QMessageBox *sheet = beginAlertSheet(
        sheetWindow(), message, informative, {tr(" Delete "), tr("Cancel")},
        [this, items](QMessageBox *alert, int code) {
            app.sheets().savePanelDidEnd3(alert, code);
            if (code != 1)
                return;
            // Each camera is asked for its own files; items leave the list when their camera
            // confirms.
            QHash<PKCameraDevice *, QList<PKCameraFilePtr>> byDevice;
            for (const IKImageItemPtr &item : items)
                if (auto file = item->rare().cameraItem.lock(); file && file->device())
                    byDevice[file->device()] << file;
            for (auto it = byDevice.cbegin(); it != byDevice.cend(); ++it)
                it.key()->requestDeleteFiles(it.value());
        });
    sheet->setIcon(QMessageBox::Warning);
    // Return does not delete: the user picks the button.
    for (QAbstractButton *button : sheet->buttons())
        if (button->text() == tr("Cancel"))
            sheet->setDefaultButton(qobject_cast<QPushButton *>(button));
}

void CameraWindow::ViewExifData() {
    // The first photo of the selection, as the local browser shows the first; videos carry
    // no photo metadata to view.
    IKImageItemPtr photo;
    for (const IKImageItemPtr &item : selectedCameraItems()) {
        if (item->fileType == QLatin1String("Movie") ||
            item->fileName.endsWith(QLatin1String("mov"), Qt::CaseInsensitive))
            continue;
        auto file = item->rare().cameraItem.lock();
        if (file && file->device()) {
            photo = item;
            break;
        }
    }
    if (!photo)
        return;
    qCDebug(lcBrowser).noquote() << "[[item cameraItem] userData]===" << photo->fileName;
    app.selection().currentFileName = photo->fileName;
    // The copy is read in a private folder of its own, which goes as soon as it was read: the
    // storage folder gets nothing from a look.
    auto place = std::make_shared<QTemporaryDir>(
        PrivateFolder::temporaryTemplate(QStringLiteral("camera-view")));
    if (!place->isValid()) {
        app.sheets().alert(tr("The photo's metadata could not be read."),
                           tr("No temporary folder could be made for its copy."), sheetWindow());
        return;
    }
    mainWindow.showPreviewBusy(true);
    QPointer<CameraWindow> self(this);
    const QString name = photo->fileName;
    const bool sent = downloadAsOneJob(
        {photo}, false, ownName, place->path(),
        [self, place, name](const QStringList &arrived, const QStringList &failures) {
            if (!self)
                return;
            const QString copy = firstArrived(arrived);
            // The copy is read off the window's thread.
            JobRunner::readThen(
                self,
                [copy] {
                    return copy.isEmpty() ? QVariantMap()
                                          : ImageSource::fromPath(copy).properties();
                },
                [self, place, name, copy, failures](const QVariantMap &properties) {
                    self->mainWindow.showPreviewBusy(false);
                    place->remove();
                    if (copy.isEmpty() || properties.isEmpty()) {
                        self->app.sheets().alert(
                            tr("The photo's metadata could not be read."),
                            failures.isEmpty()
                                ? tr("%1 holds no metadata that can be read.").arg(name)
                                : failures.join(QLatin1Char('\n')),
                            self->sheetWindow());
                        return;
                    }
                    self->showCameraMetadata(name, properties);
                });
        });
    if (!sent) {
        place->remove();
        mainWindow.showPreviewBusy(false);
    }
}

namespace {
void addPropertyNodes(QTreeWidgetItem *parent, QTreeWidget *tree,
                      const QList<PropertyNode> &nodes) {
    for (const PropertyNode &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.key);
        item->setText(1, node.value);
        addPropertyNodes(item, tree, node.children);
    }
}
} // namespace

void CameraWindow::showCameraMetadata(const QString &name, const QVariantMap &properties) {
    auto *sheet = new QDialog(sheetWindow());
    sheet->setObjectName(QStringLiteral("cameraMetadataSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(tr("Metadata of %1").arg(name));
    auto *column = new QVBoxLayout(sheet);
    auto *title = new QLabel(name, sheet);
    title->setObjectName(QStringLiteral("cameraMetadataName"));
    column->addWidget(title);
    auto *tree = new QTreeWidget(sheet);
    tree->setObjectName(QStringLiteral("cameraMetadataTree"));
    tree->setHeaderLabels({tr("Key"), tr("Value")});
    addPropertyNodes(nullptr, tree, propTree(properties));
    tree->expandAll();
    tree->resizeColumnToContents(0);
    column->addWidget(tree, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    column->addWidget(buttons);
    sheet->resize(520, 560);
    sheet->open();
}
