// The main window's own menu items: the local list's imports, sorts and removals, the
// library browser's sorts, selections and filters, the opening of a library and Help.
#include "browser/AboutWindow.h"
#include "browser/MainWindowController.h"
#include "browser/MapWindow.h"
#include "browser/ViewParts.h"
#include "library/LibraryViewController.h"
#include "shell/AppServices.h"
#include "shell/Jobs.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

QAction *MainWindowController::addItem(QMenu *menu, const QString &title,
                                       void (MainWindowController::*action)(),
                                       const QKeySequence &shortcut, const char *name) {
    QAction *item = app.jobs().addMenuItem(menu, title, [this, action] { (this->*action)(); });
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    if (name)
        item->setObjectName(QLatin1String(name));
    return item;
}

QAction *MainWindowController::addItem(QMenu *menu, const QString &title,
                                       std::function<void()> action) {
    return app.jobs().addMenuItem(menu, title, std::move(action));
}

void MainWindowController::addFileItems(QMenu *file) {
    addItem(file, tr("Add Photos…"), &MainWindowController::OpenComputerFoldertoImportAction,
            QKeySequence::Open, "addPhotosMenuItem");
    addItem(file, tr("Add Photos or Folders…"), &MainWindowController::ClickImportPhotosAction,
            QKeySequence(QStringLiteral("Ctrl+Shift+O")), "addFoldersMenuItem");
    addItem(file, tr("Clear and Add Photos…"),
            &MainWindowController::ClickClearandImportPhotosAction);
    file->addSeparator();
    openPhotoLibraryMenuItem =
        addItem(file, tr("Open Photo Library…"), &MainWindowController::OpenPhotoLibraryAction,
                QKeySequence(QStringLiteral("Ctrl+Shift+L")), "openPhotoLibraryMenuItem");
}

void MainWindowController::addImportItems(QMenu *menu) {
    addItem(menu, tr("Add Photos or Folders…"), &MainWindowController::ClickImportPhotosAction);
    addItem(menu, tr("Add Photo Files…"), &MainWindowController::OpenComputerFoldertoImportAction);
    addItem(menu, tr("Clear and Add Photos…"),
            &MainWindowController::ClickClearandImportPhotosAction);
}

void MainWindowController::addLocalSortItems(QMenu *menu) {
    addItem(menu, tr("Sort by Date"), &MainWindowController::ClickSortLocalPhotosByDate);
    addItem(menu, tr("Sort by File Name"), &MainWindowController::ClickSortLocalPhotosByName);
}

QAction *MainWindowController::addLocalRemoveItems(QMenu *menu) {
    QAction *removeSelected = addItem(menu, tr("Remove Selected Photos from List"),
                                      &MainWindowController::ClearSelectedLeftPhotos);
    addItem(menu, tr("Remove Photos without a Date from List"),
            &MainWindowController::ClearLeftPhotosWithoutExifDate);
    addItem(menu, tr("Remove All Photos from List"), &MainWindowController::ClearLeftPhotos);
    return removeSelected;
}

void MainWindowController::addLocalListItems(QMenu *actions) {
    addLocalSortItems(actions);
    QAction *removeSelected = addLocalRemoveItems(actions);
    removeSelected->setShortcut(QKeySequence::Delete);
    removeSelected->setObjectName(QStringLiteral("removeSelectedMenuItem"));
    // Del takes photos off the local list only while that list is where the user works, so
    // the key never reaches a list that is out of sight; the menu item works everywhere.
    if (localphotoView) {
        removeSelected->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        localphotoView->addAction(removeSelected);
    }
}

void MainWindowController::addLocalListPopupItems(QMenu *menu) {
    addLocalSortItems(menu);
    menu->addSeparator();
    addLocalRemoveItems(menu);
}

void MainWindowController::addShowMapItem(QMenu *menu) {
    addItem(menu, tr("Show Map"), [this] { map->ShowMapAction(); });
}

void MainWindowController::CheckforUpdateAction() {
    emit updateCheckRequested();
}

void MainWindowController::addHelpItems(QMenu *help) {
    addItem(help, tr("Photo Kestry Guide"), [this] { about->CLICkProductGuide(); });
    addItem(help, tr("Video Guides"), [this] { about->ClickProductVideoGuide(); });
    addItem(help, tr("Support"), [this] { about->CLICkSupport(); });
    help->addSeparator();
    addItem(help, tr("Check for Updates…"), &MainWindowController::CheckforUpdateAction, {},
            "CheckforUpdateAction");
    help->addSeparator();
    QAction *aboutItem = addItem(help, tr("About Photo Kestry"), [this] { about->ClickAbout(); });
    aboutItem->setObjectName(QStringLiteral("aboutMenuItem"));
    aboutItem->setMenuRole(QAction::AboutRole);
}

void MainWindowController::buildLocalPopupMenus(QWidget *owner) {
    importPhotoMenu = newMenu(owner, "importPhotoMenu");
    addImportItems(importPhotoMenu);
    sortLocalPhotoMenu = newMenu(owner, "sortLocalPhotoMenu");
    addLocalListPopupItems(sortLocalPhotoMenu);
    editExifMenu = newMenu(owner, "editExifMenu");
}

void MainWindowController::buildLibraryPopupMenus(QWidget *owner) {
    m_libraryView->buildLibraryPopupMenus(owner);
}

QMenu *MainWindowController::librarySortMenu() const {
    return m_libraryView->librarySortMenu();
}

QMenu *MainWindowController::libraryShowMenu() const {
    return m_libraryView->libraryShowMenu();
}

QMenu *MainWindowController::libraryActionsMenu() const {
    return m_libraryView->libraryActionsMenu();
}

QMenu *MainWindowController::libraryEditMenu() const {
    return m_libraryView->libraryEditMenu();
}

void MainWindowController::buildMetadataSubmenus(QWidget *owner) {
    removeExifMenu = newMenu(owner, "removeExifMenu", tr("Remove Metadata"));
    importandExportMenu = newMenu(owner, "importandExportMenu", tr("Import and Export Metadata"));
}

void MainWindowController::addMetadataSubmenuItems(QMenu *actions) {
    quickActionMenu = actions->addAction(tr("Remove Metadata"));
    quickActionMenu->setObjectName(QStringLiteral("quickActionMenu"));
    quickActionMenu->setMenu(removeExifMenu);
    exportandimportActionMenu = actions->addAction(tr("Import and Export Metadata"));
    exportandimportActionMenu->setObjectName(QStringLiteral("exportandimportActionMenu"));
    exportandimportActionMenu->setMenu(importandExportMenu);
}

void MainWindowController::restoreMetadataSubmenus() {
    if (quickActionMenu && removeExifMenu)
        quickActionMenu->setMenu(removeExifMenu);
    if (exportandimportActionMenu && importandExportMenu) {
        exportandimportActionMenu->setMenu(importandExportMenu);
        exportandimportActionMenu->setVisible(true);
    }
}

void MainWindowController::addDevicesItems(QMenu *devices) {
    changtoiOSmodemenu = devices->addAction(tr("Show iOS Devices"));
    changtoiOSmodemenu->setObjectName(QStringLiteral("changtoiOSmodemenu"));
}
