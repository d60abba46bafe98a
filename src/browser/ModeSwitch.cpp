// The two views of the main window, the local and the library one, and the local view's
// tip: the list when it has photos, else the tip view.
#include "browser/MainWindowController.h"
#include "shell/AppServices.h"

#include "browser/PRButton.h"
#include "library/LibraryViewController.h"
#include "platform/ImageView.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

void MainWindowController::ChangeToImportComputerPhoto() {
    if (leftTipCameraImageView)
        leftTipCameraImageView->hide();
    const bool empty = app.localLists().localPhotoItemArray.isEmpty();
    if (leftphotoScrView)
        leftphotoScrView->setVisible(!empty);
    if (leftTipView)
        leftTipView->setVisible(empty);
    setLocalMode(true);
}

void MainWindowController::showModeButtons(bool library) {
    for (PRButton *b : {cameraphotoBtn, photolibcameraphotoBtn})
        if (b) {
            b->setImageName(library ? QStringLiteral("cameraphotodown.png")
                                    : QStringLiteral("cameraphotonom.png"));
            b->setChecked(library);
        }
    for (PRButton *b : {localphotoBtn, photoliblocalphotoBtn})
        if (b) {
            b->setImageName(library ? QStringLiteral("localphotonom.png")
                                    : QStringLiteral("localphotodown.png"));
            b->setChecked(!library);
        }
}

void MainWindowController::showLibraryView() {
    if (localphotoView)
        localphotoView->hide();
    if (QWidget *view = m_libraryView->view())
        view->show();
}

void MainWindowController::ChangeLocalPhotoMenuAction() {
    showModeButtons(false);
    emit modeChanged(false);
    if (localphotoView)
        localphotoView->show();
    if (QWidget *view = m_libraryView->view())
        view->hide();
    setLocalMode(true);
    // The local Actions menu is whole again: the library mode only hid its exchange item.
    restoreMetadataSubmenus();
    ChangeToImportComputerPhoto();
    // The right column shows this mode's selection again.
    const QList<IKImageItemPtr> selected = app.browsers().selectedLocalItems();
    showPhotoInColumn(selected.isEmpty() ? nullptr : selected.first(), false);
}

void MainWindowController::ChangePhotoLibraryMenuAction() {
    const bool scanRunning = app.library().scanPhotoLibStart;
    showModeButtons(true);
    emit modeChanged(true);
    showLibraryView();
    // The right column shows this mode's selection again; the panels keep what is typed.
    const QList<IKImageItemPtr> selected = app.browsers().selectedLibraryItems();
    showPhotoInColumn(selected.isEmpty() ? nullptr : selected.first(), true);
    if (scanRunning)
        return;
    setLocalMode(false);
    if (quickActionMenu)
        quickActionMenu->setMenu(m_libraryView->libraryActionsMenu());
    if (exportandimportActionMenu)
        exportandimportActionMenu->setVisible(false);
    if (!app.library().scanComplete)
        m_libraryView->openDefaultLibrary();
}

void MainWindowController::OpenPhotoLibraryAction() {
    m_libraryView->showOpenPanel();
    showModeButtons(true);
    emit modeChanged(true);
    showLibraryView();
}
