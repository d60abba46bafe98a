#pragma once

#include <QStringList>

class MainWindowController;
class QAction;
class QListView;
class QMenu;
class QWidget;

// What the application object asks of the main window while it builds and wires the
// program: the menus' items, the views' states at launch, the mode, and the few questions
// of the browsers' data source and the window's placement. Each call goes to the main
// window's controller (browser/MainWindowWindow.cpp), whose header only the file that
// constructs it includes: a change to the controller rebuilds none of the others.
class MainWindowSetup {
  public:
    explicit MainWindowSetup(MainWindowController &controller) : window(controller) {}

    // The local list's mode (true) or the library's: whose photos the actions reach.
    void setLocalMode(bool local);

    // At launch: the views' and edit views' backgrounds, the progress bars and the scanning
    // label hidden, the browsers' look, Show iOS Devices off until a device is found.
    void prepareViews();
    // Then the local view with its drop pane, the preview empty.
    void showFirstView();
    // The hidden title bar's buttons take their pictures.
    void showTitleBarPictures();
    // The library's labels, panels and buttons, and the local sort button, wait hidden.
    void hideUntilNeeded();
    // The local column's map waits hidden until a photo with a position is selected.
    void hideLocalMap();
    // The raw EXIF reader forgets the picture of the last file it read.
    void forgetRawExifPicture();
    // The look of an image browser: icons in a grid, several selected at once.
    static void prepareBrowser(QListView *browser);

    // The least width of the window's `content` with the wider of the two views in place of
    // both; 0 before the views are built.
    int leastContentWidth(const QWidget *content) const;
    // Whether `browser` is the local list's or the library's.
    bool isLocalBrowser(const QListView *browser) const;
    bool isLibraryBrowser(const QListView *browser) const;
    // Select All in the browser in sight.
    void selectAllInShownBrowser();
    // The local browser in sight, and the photos, videos and folders at `paths` walked into
    // it on a worker.
    void showLocalBrowserPane();
    void importPhotosItemThreader(const QStringList &paths);

    // The window's own menu items. File: the imports and the opening of a library; Actions:
    // the local list's sorts and removals; Help; Devices' Show iOS Devices.
    void addFileItems(QMenu *file);
    void addLocalListItems(QMenu *actions);
    void addHelpItems(QMenu *help);
    void addDevicesItems(QMenu *devices);
    // The local edit menu's Show Map.
    void addShowMapItem(QMenu *menu);
    // The menus this window owns, made as children of `owner`; the other pieces add their
    // items through the accessors below. The local ones: imports, the local list's sorts and
    // removals, local edits; the library's: sorts and selections, filters, actions, edits.
    void buildLocalPopupMenus(QWidget *owner);
    void buildLibraryPopupMenus(QWidget *owner);
    // Actions' Remove Metadata and Import and Export Metadata submenus, made as children of
    // `owner`, then their items in `actions`; and the two taking their submenus again, the
    // import/export one in sight.
    void buildMetadataSubmenus(QWidget *owner);
    void addMetadataSubmenuItems(QMenu *actions);
    void restoreMetadataSubmenus();
    QMenu *localEditMenu() const;
    QMenu *librarySortMenu() const;
    QMenu *libraryShowMenu() const;
    QMenu *libraryActionsMenu() const;
    QMenu *libraryEditMenu() const;
    QMenu *removalMenu() const;
    QMenu *metadataExchangeMenu() const;
    // The Actions item whose submenu follows the mode.
    QAction *modeActionsItem() const;

  private:
    MainWindowController &window;
};
