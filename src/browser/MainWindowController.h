#pragma once

#include <atomic>
#include <memory>

#include "browser/MainWindow.h"
#include "model/IKImageItem.h"
#include "platform/core/RawExifReader.h"
#include "shell/Browsers.h"

#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class AboutWindow;
class AppServices;
struct JobResult;
struct LibraryComparison;
class LibraryDatabase;
class LibraryPanels;
class LibraryViewController;
class LocalPhotoModel;
struct LocalPhotoPanels;
enum class LocalSortOrder;
class MapWindow;
class NSDragImageBrowserView;
class PKImageView;
class PKMapView;
class PRButton;
class PRClosedButton;
class PRDragImageView;
class QAction;
class QFileDialog;
class QFormLayout;
class QLabel;
class QListView;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QUrl;
class QWidget;
class ReverseGeocoder;
struct WriteRecipeReport;

// The main window: the local view with its browser, the library view (a piece of its own),
// the right column's panels, the toolbar buttons and menus, and the import state of the
// local list. What the other pieces
// ask of its browsers they ask through Browsers; the application object's files other than
// the one constructing it ask through MainWindowSetup.
class MainWindowController : public QObject, public Browsers, public MainWindow {
    Q_OBJECT

  public:
    AppServices &app; // the shared state and services

    // `modernTitleBar` says which pictures the hidden title bar's buttons take.
    MainWindowController(AppServices &services, LibraryDatabase &database, LibraryPanels &panels,
                         std::function<bool()> modernTitleBar);
    ~MainWindowController() override;

    // The local list's mode (true) or the library's: whose photos the actions reach.
    bool localMode() const { return m_localMode; }
    void setLocalMode(bool local) { m_localMode = local; }

    // Builds the window's views, browsers and right column (browser/MainWindowWindow.cpp)
    // and returns the window; closing it asks `shouldClose` first.
    QMainWindow *buildWindow(std::function<bool()> shouldClose);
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
    // The Actions items of the two metadata submenus take them again, the import/export one
    // in sight.
    void restoreMetadataSubmenus();
    // The least width of the window's `content` with the wider of the two views in place of
    // both; 0 before the views are built.
    int leastContentWidth(const QWidget *content) const;
    // Whether `browser` is the local list's or the library's.
    bool isLocalBrowser(const QListView *browser) const;
    bool isLibraryBrowser(const QListView *browser) const;
    // Select All in the browser in sight.
    void selectAllInShownBrowser();
    // The About window and the map window, which the menus' items open.
    AboutWindow &aboutWindow() { return *about; }
    MapWindow &mapWindow() { return *map; }

    // The window's own menu items (browser/MainWindowMenus.cpp). File: the imports and the
    // opening of a library; Actions: the local list's sorts and removals; Help.
    void addFileItems(QMenu *file);
    void addLocalListItems(QMenu *actions);
    void addHelpItems(QMenu *help);
    // The pop-up menus' items of the local view's buttons: imports, the local list's sorts and
    // removals, the map.
    void addImportItems(QMenu *menu);
    void addLocalListPopupItems(QMenu *menu);
    void addShowMapItem(QMenu *menu);
    // The menus this window owns, made as children of `owner`; the other pieces add their
    // items through the accessors below. The local ones: imports, the local list's sorts and
    // removals, local edits; the library's, which the library view owns: sorts and
    // selections, filters, actions, edits.
    void buildLocalPopupMenus(QWidget *owner);
    void buildLibraryPopupMenus(QWidget *owner);
    // The look of an image browser: icons in a grid, several selected at once.
    static void prepareBrowser(QListView *browser);
    // Actions' Remove Metadata and Import and Export Metadata submenus, made as children of
    // `owner`, then their items in `actions`; and Devices' Show iOS Devices.
    void buildMetadataSubmenus(QWidget *owner);
    void addMetadataSubmenuItems(QMenu *actions);
    void addDevicesItems(QMenu *devices);
    QMenu *localEditMenu() const { return editExifMenu; }
    QMenu *librarySortMenu() const;
    QMenu *libraryShowMenu() const;
    QMenu *libraryActionsMenu() const;
    QMenu *libraryEditMenu() const;
    QMenu *metadataExchangeMenu() const { return importandExportMenu; }
    // The Actions item whose submenu follows the mode.
    QAction *modeActionsItem() const { return quickActionMenu; }

    // Browsers (browser/MainWindowBrowsers.cpp).
    QList<IKImageItemPtr> selectedLocalItems() const override;
    QList<IKImageItemPtr> selectedLibraryItems() const override;
    QList<int> selectedLibraryRows() const override;
    QList<LibraryPhotoKey> selectedLibraryKeys() const override;
    void selectLibraryPhotos(const QList<LibraryPhotoKey> &keys) override;
    bool libraryInSight() const override;
    void showLocalSelection() override;
    void showLibrarySelection() override;
    void showEditedPhotos(const WriteRecipeReport &report) override;
    void showRewrittenPhotos(const QList<IKImageItemPtr> &items,
                             const QList<JobResult> &results) override;
    void refreshLocalCells() override;
    void refreshLibraryCells() override;
    void showLocalBrowser() override;
    void addLocalItem(const IKImageItemPtr &item) override;
    void reloadLocalBrowser() override;
    void reloadLibraryBrowser() override;
    void reloadLibraryBrowserKeepingSelection() override;
    bool loadLibrary(const QString &path) override;
    bool libraryShowsMissingFiles() const override;

    // Empties every panel of the local selection: information lines, tree, map, place and
    // the values the edit sheet is filled from.
    void clearLocalPanels();
    // What the other windows ask of the main window (MainWindow).
    void previewPosition(double latitude, double longitude) override;
    QString shownCreationDate() const override;
    QString importedFolder() const override;
    ReverseGeocoder &reverseGeocoder() override;
    QMenu *removalMenu() const override { return removeExifMenu; }
    QAction *cameraModeItem() const override { return changtoiOSmodemenu; }
    void showPreviewBusy(bool busy) override;
    void popUpButtonMenu(QMenu *menu, QWidget *button, qreal offset) override;
    // The right column's lines, property table and preview for `item` of the library or the
    // local list (null: an empty column); the local selection's values stay untouched.
    void showPhotoInColumn(const IKImageItemPtr &item, bool library);
    // One sheet naming the files and folders an import could not take or read.
    void showImportProblems(const QStringList &problems);
    // Importing local photos.
    void OpenComputerFoldertoImportAction();
    void ClickClearandImportPhotosAction();
    void ClickImportPhotosAction();
    void openPanelDidEnd(QFileDialog *panel, int returnCode, void *contextInfo = nullptr);
    void openPanelDidEnd1(QFileDialog *panel, int returnCode, void *contextInfo = nullptr);
    // Walks the paths on a worker thread; each item reaches the lists on the main thread.
    void importPhotosItemThreader(const QStringList &paths);
    // Lists files the user named (dropped, chosen) at once, but for those the list holds; the
    // worker then looks at them as the walk looks at a file it takes.
    void listNamedFiles(const QStringList &paths);
    void LoadImportedPhotsonMainThread();
    void ClearLeftPhotos();
    // Appends items to both local lists (main thread), each unless the list holds its file
    // already, by whatever path; returns those appended. The one way into the local list.
    QList<IKImageItemPtr> appendLocalItems(const QList<IKImageItemPtr> &items);
    void appendLocalItem(const IKImageItemPtr &item) { appendLocalItems({item}); }
    void showLocalBrowserPane();
    // Sorting and clearing the local list.
    void ClickSortLocalPhotosByDate();
    void ClickSortLocalPhotosByName();
    void ClearSelectedLeftPhotos();
    void ClearLeftPhotosWithoutExifDate();
    void ClearLeftPhotosWithoutExifDateMainThread(const QList<IKImageItemPtr> &toRemove);
    // The selection handler: fills the panels from the first selected photo.
    void imageBrowserSelectionDidChange(QListView *browser);
    // Its library case: the right column shows `item` (null: nothing) with `comparison`, its
    // two records compared.
    void showLibraryPhotoInColumn(const IKImageItemPtr &item, const LibraryComparison *comparison);
    // Where the library panels live.
    struct LibraryPanelHosts libraryPanelHosts() const;
    void getCityInfowithlonglab(double longitude, double latitude, const IKImageItemPtr &item);
    // Notification handlers of the custom controls (registered by init).
    void MyClosebuttonMouseDownHandle(QObject *sender);
    void MybuttonMouseDownHandle(QObject *sender);
    void PRbuttonMouseEnteredHandle(QObject *sender);
    void PRbuttonMouseExitedHandle(QObject *sender);
    void PRDragOperationImageNoteHandle(QObject *sender);
    void NSDragOperationImageViewNoteHandle(QObject *sender);
    void NSDragOperationImageViewFolderNoteHandle(QObject *sender);
    // Click router, hover pictures, exit confirmation and window actions.
    void CloseTheMainWindow();
    void ChangeToImportComputerPhoto();
    // The two modes of the main window (browser/ModeSwitch.cpp); the open panel of a library
    // shows the library view.
    void ChangeLocalPhotoMenuAction();
    void ChangePhotoLibraryMenuAction();
    void OpenPhotoLibraryAction();
    void CheckforUpdateAction();
    // The raw EXIF reader's log lines (also written to the log).
    QStringList ReadExifDataFromPiture(const QString &path);
    // Whether the last file read held a thumbnail; forgetting drops its picture.
    bool rawExifHeldThumbnail() const { return rawExif.bhasThumImage; }
    void forgetRawExifPicture() { rawExif.theImageData.clear(); }
    // The library view: its browser, buttons, load, sorts and filters.
    LibraryViewController &libraryView() { return *m_libraryView; }

  signals:
    // A cell of the local or library browser was double-clicked.
    void cellDoubleClicked(QListView *browser, int index);
    // The library view's Merge button.
    void mergeLibraryRequested();
    // One of the two views came up: the menu bar's Actions shows its items.
    void modeChanged(bool libraryMode);
    // Help's "Check for Updates…".
    void updateCheckRequested();
    // The local view's edit button: the edit sheet opens over the window.
    void editSheetRequested();
    // A local photo's values were remembered for the edits to compare with: the edit sheet's
    // fields take them.
    void localValuesRemembered();

  private:
    RawExifState rawExif; // what the raw EXIF reader keeps between files
    std::function<bool()> modernTitleBar;
    bool m_localMode = true;

    // The window's own widgets, menus and import state.
    QLabel *photoExposurelab = nullptr;
    QLabel *localMapPlaceholder = nullptr;
    bool bImportLocalFolder = false;
    QString bImportLocalPath;
    QWidget *MainView = nullptr;
    QWidget *localphotoView = nullptr;
    QWidget *previewContentView = nullptr;
    PKImageView *previewImageView = nullptr;
    QWidget *theplayerView = nullptr;
    PKImageView *localPhotoViewImageView = nullptr;
    NSDragImageBrowserView *localImageBrowserView = nullptr;
    PRClosedButton *closedButton = nullptr;
    PKMapView *currentlocalMapView = nullptr;
    QLabel *photoNamelab = nullptr, *photoCreateDatelab = nullptr, *photoFileSizelab = nullptr,
           *photoImageSizelab = nullptr, *photoDPIlab = nullptr, *photoLensInfolab = nullptr,
           *photoTitlelab = nullptr, *photoModDatelab = nullptr, *locationCitylab = nullptr;
    QTreeWidget *localExifDataView = nullptr;
    bool bMapPreview = false;
    ReverseGeocoder *geocoder = nullptr;
    QMenu *editExifMenu = nullptr, *importPhotoMenu = nullptr, *sortLocalPhotoMenu = nullptr;
    QProgressBar *previewProgressor = nullptr;
    QAction *quickActionMenu = nullptr, *exportandimportActionMenu = nullptr;
    QMenu *removeExifMenu = nullptr, *importandExportMenu = nullptr;
    QAction *changtoiOSmodemenu = nullptr;
    LocalPhotoModel *localPhotoModel = nullptr;

    // The local panel's information lines: each value after its caption, one line each, so
    // the panel's height never changes with what a photo holds (browser/LocalInfoPanel.cpp).
    QFormLayout *buildLocalInformationLines(QWidget *column);
    // The map's slot, always the same height: the map when the photo has a position, else a
    // plain "No position" in its place, so the property tree below never jumps.
    QWidget *buildLocalMapSlot(QWidget *column);
    // The local grid's cells, with titles shortened in the middle.
    void useFittedCellTitles();
    // The right column's lines, table and map for one description; only a local photo
    // (`item`) has its place looked up (browser/SelectionHandler.cpp).
    void showColumnLines(const LocalPhotoPanels &panels, const IKImageItemPtr &item);
    // Sets every local panel from one description; `item` gets the place name when one is
    // found.
    void showLocalPanels(const LocalPhotoPanels &panels, const IKImageItemPtr &item = nullptr);
    // Only the values the edit sheet and the other windows read.
    void rememberPanels(const LocalPhotoPanels &panels);
    // The column's panels for `item`, read off the main thread (browser/SelectionHandler.cpp).
    void readIntoColumn(const IKImageItemPtr &item, bool library, bool remember);
    // Counts the readings begun: only the latest one's panels are shown.
    std::shared_ptr<std::atomic<quint64>> columnReads = std::make_shared<std::atomic<quint64>>(0);
    // And those that set the values remembered.
    std::shared_ptr<std::atomic<quint64>> rememberedReads =
        std::make_shared<std::atomic<quint64>>(0);
    // The selected photo as it is now, made off the main thread.
    void showPreview(const IKImageItemPtr &item, bool library);
    // Dropped files join the local list, the first one selected.
    void importDroppedFiles(const QList<QUrl> &urls);
    // The import's job; `shown` is empty, or holds the item listed at once for each path.
    void runImport(const QStringList &paths, const QList<IKImageItemPtr> &shown);
    // What the worker found of an item listed before its file was looked at: `looked` carries
    // its marks, or is null when the list held that file already (by another path).
    void settleShownItem(const IKImageItemPtr &item, const IKImageItemPtr &looked);
    // The import panel, remembered as the open one.
    QFileDialog *openImportPanel(bool foldersToo, const QString &message);
    // Sorts the local list on the runner and shows it sorted.
    void showSorted(LocalSortOrder order);
    // The library's view in place of the local one.
    void showLibraryView();

    QWidget *leftphotoScrView = nullptr;
    QWidget *leftTipView = nullptr;
    PKImageView *leftTipCameraImageView = nullptr;
    PRButton *sortLocalPhotoBtn = nullptr;
    QLabel *previewOriginalphtoinfolab = nullptr;
    QPushButton *minButton = nullptr, *maxButton = nullptr;
    QProgressBar *taskProgressor = nullptr;
    QLabel *previewPhotolibinfolab = nullptr;
    PKImageView *editImageView = nullptr;

    QWidget *leftContentView = nullptr;
    PRDragImageView *leftTipImageView = nullptr;
    PRButton *importPhotobtn = nullptr, *editMetaDataLocalBtn = nullptr,
             *remoMetaDataLocalBtn = nullptr, *importandExportBtn = nullptr,
             *localeditexifBtn = nullptr;
    // The mode buttons, one copy on each of the two views.
    PRButton *localphotoBtn = nullptr, *photoliblocalphotoBtn = nullptr, *cameraphotoBtn = nullptr,
             *photolibcameraphotoBtn = nullptr;
    PKImageView *playerFrameView = nullptr; // the video's first picture, in theplayerView
    // Checks the mode buttons of `library`'s mode and shows their pictures.
    void showModeButtons(bool library);

    QWidget *buildLocalView(QWidget *parent);
    QWidget *buildLocalContent(QWidget *parent);
    QWidget *buildPreviewColumn(QWidget *parent);
    QAction *addItem(QMenu *menu, const QString &title, void (MainWindowController::*action)(),
                     const QKeySequence &shortcut = {}, const char *name = nullptr);
    QAction *addItem(QMenu *menu, const QString &title, std::function<void()> action);
    void addLocalSortItems(QMenu *menu);
    QAction *addLocalRemoveItems(QMenu *menu); // returns Remove Selected

    quint64 currentGeocodeRequest = 0;
    QAction *openPhotoLibraryMenuItem = nullptr;
    std::unique_ptr<LibraryViewController> m_libraryView;
    std::unique_ptr<AboutWindow> about;
    std::unique_ptr<MapWindow> map;
    QString playerFilePath; // the video the player shows
};
