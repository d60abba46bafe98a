// The road to a library (the default one in ~/Pictures or one chosen in the open panel) and
// the "Scanning." label while it loads.
#include "library/LibraryViewController.h"
#include "shell/AppServices.h"
#include "shell/Sheets.h"
#include "shell/OpenPanelFolder.h"

#include "base/Logging.h"
#include "browser/PRButton.h"
#include "browser/core/LibraryLocation.h"
#include "platform/AlertSheet.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

void LibraryViewController::showOpenPanel() {
    auto *panel = new QFileDialog(
        app.mainWindow(), LibraryViewController::tr("Please select Photos Library to open."),
        QDir(QDir::homePath()).filePath(QStringLiteral("Pictures")));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // A library is a package, that is a folder: Qt's own dialog lets one be chosen.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::Directory);
    panel->setObjectName(QStringLiteral("openPhotoLibraryPanel"));
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel](int r) {
        openPanelDidEnd8(panel, r == QDialog::Accepted ? 1 : 0);
    });
    startInLastFolder(panel);
    panel->open();
}

void LibraryViewController::openDefaultLibrary() {
    const DefaultPhotoLibrary found = findDefaultPhotoLibrary(QDir::homePath());
    if (!found.exists) {
        showOpenPanel();
        return;
    }
    if (!canListLibraryPackage(found.path)) {
        // Linux has no privacy pane: the folder's permissions decide, so say which folder.
        app.sheets().alert(tr("The photo library cannot be opened."),
                           tr("\"%1\" cannot be listed: its permissions do not allow Photo Kestry "
                              "to read it.")
                               .arg(found.path));
        return;
    }
    if (LoadPhotosLibraryItemThreader(found.path))
        loadOfDefaultLibrary = true;
}

void LibraryViewController::openPanelDidEnd8(QFileDialog *panel, int returnCode, void *) {
    if (returnCode != 1 || !panel || panel->selectedFiles().isEmpty())
        return;
    const QString chosen = panel->selectedFiles().first();
    if (LoadPhotosLibraryItemThreader(chosen))
        emit libraryChosen();
}

void LibraryViewController::StartScanningGIFImageViewTimer() {
    const int n = app.library().scanningcount++;
    if (n <= 6) {
        if (scanninginfolab)
            scanninginfolab->setText(QStringLiteral("Scanning.") + QString(n, QLatin1Char('.')));
    } else if (n > 10) {
        app.library().scanningcount = 0;
    }
}
