#pragma once

#include <QStringList>

class QAction;
class QListView;
class QMenu;
class QWidget;

// What the application object asks of the main window while it builds and wires the
// program: the menus' items, the views' states at launch, the mode, and the few questions
// of the browsers' data source and the window's placement. The main window's controller
// implements it; only the file that constructs the controller sees the whole of it.
class MainWindowSetup {
  public:
    // The local list's mode (true) or the library's: whose photos the actions reach.
    virtual bool localMode() const = 0;
    virtual void setLocalMode(bool local) = 0;

    // At launch: the views' and edit views' backgrounds, the progress bars and the scanning
    // label hidden, the browsers' look, Show iOS Devices off until a device is found.
    virtual void prepareViews() = 0;
    // Then the local view with its drop pane, the preview empty.
    virtual void showFirstView() = 0;
    // The hidden title bar's buttons take their pictures.
    virtual void showTitleBarPictures() = 0;
    // The library's labels, panels and buttons, and the local sort button, wait hidden.
    virtual void hideUntilNeeded() = 0;
    // The local column's map waits hidden until a photo with a position is selected.
    virtual void hideLocalMap() = 0;
    // The raw EXIF reader forgets the picture of the last file it read.
    virtual void forgetRawExifPicture() = 0;
    // The look of an image browser: icons in a grid, several selected at once.
    static void prepareBrowser(QListView *browser);

    // The least width of the window's `content` with the wider of the two views in place of
    // both; 0 before the views are built.
    virtual int leastContentWidth(const QWidget *content) const = 0;
    // Whether `browser` is the local list's or the library's.
    virtual bool isLocalBrowser(const QListView *browser) const = 0;
    virtual bool isLibraryBrowser(const QListView *browser) const = 0;
    // Select All in the browser in sight.
    virtual void selectAllInShownBrowser() = 0;
    // The local browser in sight, and the photos, videos and folders at `paths` walked into
    // it on a worker.
    virtual void showLocalBrowserPane() = 0;
    virtual void importPhotosItemThreader(const QStringList &paths) = 0;

    // The window's own menu items. File: the imports and the opening of a library; Actions:
    // the local list's sorts and removals; Help; Devices' Show iOS Devices.
    virtual void addFileItems(QMenu *file) = 0;
    virtual void addLocalListItems(QMenu *actions) = 0;
    virtual void addHelpItems(QMenu *help) = 0;
    virtual void addDevicesItems(QMenu *devices) = 0;
    // The local edit menu's Show Map.
    virtual void addShowMapItem(QMenu *menu) = 0;
    // The menus this window owns, made as children of `owner`; the other pieces add their
    // items through the accessors below. The local ones: imports, the local list's sorts and
    // removals, local edits; the library's: sorts and selections, filters, actions, edits.
    virtual void buildLocalPopupMenus(QWidget *owner) = 0;
    virtual void buildLibraryPopupMenus(QWidget *owner) = 0;
    // Actions' Remove Metadata and Import and Export Metadata submenus, made as children of
    // `owner`, then their items in `actions`; and the two taking their submenus again, the
    // import/export one in sight.
    virtual void buildMetadataSubmenus(QWidget *owner) = 0;
    virtual void addMetadataSubmenuItems(QMenu *actions) = 0;
    virtual void restoreMetadataSubmenus() = 0;
    virtual QMenu *localEditMenu() const = 0;
    virtual QMenu *librarySortMenu() const = 0;
    virtual QMenu *libraryShowMenu() const = 0;
    virtual QMenu *libraryActionsMenu() const = 0;
    virtual QMenu *libraryEditMenu() const = 0;
    virtual QMenu *removalMenu() const = 0;
    virtual QMenu *metadataExchangeMenu() const = 0;
    // The Actions item whose submenu follows the mode.
    virtual QAction *modeActionsItem() const = 0;

  protected:
    ~MainWindowSetup() = default;
};
