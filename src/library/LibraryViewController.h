#pragma once

#include "model/IKImageItem.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AppServices;
class LibraryDatabase;
class LibraryLoadJob;
class LibraryPanels;
class MainWindow;
class PKImageView;
class PRButton;
class QAction;
class QDateTimeEdit;
class QFileDialog;
class QHBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QMessageBox;
class QProgressBar;
class QTimer;
class QWidget;
struct LibraryComparison;
struct LibraryLists;
struct LibraryPanelHosts;
struct LibraryPhotoKey;

// The main window's library view: its browser and buttons, the load of a library into it,
// its sorts, filters, selections and album menu, and the opening of a library. The main
// window owns it, puts its view beside the local one and forwards what the other pieces ask
// of the library browser.
class LibraryViewController : public QObject {
    Q_OBJECT

  public:
    AppServices &app; // the shared state and services

    // The column shows `item` (null: nothing) with `comparison`, its two records compared.
    using ShowInColumn =
        std::function<void(const IKImageItemPtr &item, const LibraryComparison *comparison)>;
    // `window` pops the buttons' menus up; `showInColumn` fills the right column.
    LibraryViewController(AppServices &services, LibraryDatabase &database, LibraryPanels &panels,
                          MainWindow &window, ShowInColumn showInColumn);
    ~LibraryViewController() override;

    // Builds the view (library/LibraryView.cpp); `addModeButtons` puts the main window's two
    // mode buttons at the end of its bar.
    QWidget *
    buildLibraryView(QWidget *parent,
                     const std::function<void(QHBoxLayout *bar, QWidget *view)> &addModeButtons);
    // At launch: the backgrounds, the scan indicator hidden; then the buttons and panels
    // that wait until a library has loaded.
    void prepareLibraryView();
    void hideUntilNeeded();
    QWidget *view() const { return photolibView; }
    QListView *browser() const { return photoLibBrowserView; }
    // Where the library panels live; they slide in from `slideFrom`.
    LibraryPanelHosts libraryPanelHosts(QWidget *slideFrom) const;

    // The library's pop-up menus, made as children of `owner`: sorts and selections, filters
    // with the album submenu, and the actions and edits the other pieces fill.
    void buildLibraryPopupMenus(QWidget *owner);
    QMenu *librarySortMenu() const { return issuePhotoMenu; }
    QMenu *libraryShowMenu() const { return showPhotoTypeMenu; }
    QMenu *libraryActionsMenu() const { return PhotolibQuickMenu; }
    QMenu *libraryEditMenu() const { return PhotolibEditExifMenu; }

    // The library browser, as Browsers tells it (library/LibrarySelection.cpp).
    QList<IKImageItemPtr> selectedLibraryItems() const;
    QList<int> selectedLibraryRows() const;
    void selectLibraryPhotos(const QList<LibraryPhotoKey> &keys);
    bool libraryInSight() const;
    void refreshLibraryCells();
    void reloadLibraryBrowserKeepingSelection();
    bool libraryShowsMissingFiles() const;
    // The selection handler's library case: the right column and the library panels.
    void libraryBrowserSelectionDidChange();

    // The opening of a library (library/LibraryOpen.cpp): the panel choosing one, and the
    // default library in ~/Pictures, or the panel where there is none.
    void showOpenPanel();
    void openPanelDidEnd8(QFileDialog *panel, int returnCode, void *contextInfo = nullptr);
    void openDefaultLibrary();
    void StartScanningGIFImageViewTimer();

    // Starts the load of the library (or folder) at `libraryPath` on a worker; false, with a
    // sheet saying so, while another load runs (library/LibraryLoad.cpp).
    bool LoadPhotosLibraryItemThreader(const QString &libraryPath);
    // The load's hand-backs, on the main thread.
    void LoadImportedPhotoLibraryonMainThread();
    void CompletedScanPhotoLibraryonMainThread();
    void savePanelDidEnd12(QMessageBox *alert, int returnCode, void *contextInfo = nullptr);
    // Appends one batch of the load on the main thread; the browser shows it at once, or
    // with the batches after it once a wait that grows with the list has passed.
    void appendLibraryBatch(const LibraryLists &batch);
    void showLibraryBatches();
    void showLibraryAlbumMenu();
    // The hand-backs of the current library load so far.
    int libraryHandBacks() const { return libraryReloadCount; }

    // Library browser sorts (library/LibrarySortActions.cpp).
    void SortAllPhotosLibraryByDateAction();
    void SortAllPhotosLibraryByOldToNewDateAction();
    void SortAllPhotosLibraryByTitleAction();
    void SortAllPhotosLibraryByFileNameAction();
    void SortAllPhotosLibraryByFileSizeAction();
    // The list behind a filter image of showPhotoTypelibBtn.
    QList<IKImageItemPtr> &libraryListForFilter(const QString &imageName);
    // The library view shown, named on the Show button, whose picture says which list it is;
    // the sort button goes back to newest first.
    void markLibraryFilter(const QString &image, const QString &title);
    // The sort button's picture, the order of the list shown.
    void markLibrarySort(const QString &image);
    // The Show button's picture: which list the sorts sort.
    QString libraryFilterImage() const;

    // Library filters and selections (library/LibraryFilterActions.cpp). While a load runs
    // every one of them answers with the not-completed alert.
    bool libraryScanNotCompleted(); // true, with the alert shown, until the scan has ended
    void ShowAllItemsBtninPhotoLibraryAction();
    void ShowLivePhotoBtninPhotoLibraryAction();
    void ShowJPGPhotoBtninPhotoLibraryAction();
    void ShowUnDownloadediCloudPhotoLibraryAction();
    void ShowRAWPhotoBtninPhotoLibraryAction();
    void ShowPNGPhotoBtninPhotoLibraryAction();
    void ShowFavortePhotoBtninPhotoLibraryAction();
    void ShowEditedPhotoBtninPhotoLibraryAction();
    void ShowNoAlbumPhotoBtninPhotoLibraryAction();
    void ShowNoTitlePhotoBtninPhotoLibraryAction();
    void ShowNoCaptionPhotoBtninPhotoLibraryAction();
    void ShowNoLocationPhotoBtninPhotoLibraryAction();
    void ShowNoKeywordsPhotoBtninPhotoLibraryAction();
    void ShowTwentyfourHoursinPhotoLibraryAction();
    void ShowSevenDaysinPhotoLibraryAction();
    void ShowThirtyDaysinPhotoLibraryAction();
    void ShowNineDaysinPhotoLibraryAction();
    void ShowOneYearDaysinPhotoLibraryAction();
    void ShowVideosBtninPhotoLibraryAction();
    void ShowReferencePhotosinPhotoLibraryAction();
    void ShowLostReferencePhotosinPhotoLibraryAction();
    // Shows one album's items (the album menu's action).
    void FilterSelectOneAlbumsAction(const QString &albumTitle);
    // The photos dated from startDatePicker to endDatePicker, both ends included.
    void ShowCustomRangePhotoLibraryAction();
    // The sheet holding the two pickers; its OK shows the range.
    void ShowCustomRangeWindow();
    void ensureDateRangePickers();
    void SelectAllPhotosLibraryAction();
    void SelectAllissuesPhotosAction();
    // Every photo whose file name another photo has too, grouped by name.
    void SelectSamePhotosNameAction();
    void FindSameFileNameinPhotoLibraryAction();

  signals:
    // A cell of the library browser was double-clicked.
    void cellDoubleClicked(QListView *browser, int index);
    // The view's Merge button.
    void mergeLibraryRequested();
    // A library chosen in the open panel started loading: the library mode is on.
    void libraryChosen();

  private:
    LibraryDatabase &libraryDatabase;
    LibraryPanels &libraryPanels;
    MainWindow &window;
    ShowInColumn showInColumn;
    quint64 libraryReads = 0; // the selections read for the panels: only the latest is shown

    QWidget *photolibView = nullptr;
    PKImageView *photoLibraryImageView = nullptr;
    QListView *photoLibBrowserView = nullptr;
    PRButton *filterPhotolibBtn = nullptr, *showPhotoTypelibBtn = nullptr;
    PRButton *PhotolibQuickBtn = nullptr, *PhotolibEditExifBtn = nullptr;
    QProgressBar *scanProcesser = nullptr;
    QLabel *scanninginfolab = nullptr;
    QWidget *photolibEditView = nullptr, *photoOriginalEditView = nullptr;
    PKImageView *photolibEiteBGImageView = nullptr, *photoOrigEiteBGImageView = nullptr;
    QMenu *issuePhotoMenu = nullptr, *showPhotoTypeMenu = nullptr, *PhotolibQuickMenu = nullptr,
          *PhotolibEditExifMenu = nullptr;
    QAction *albumsFolderMenuItem = nullptr; // the album submenu of showPhotoTypeMenu
    QWidget *dateRangeWindow = nullptr;      // the custom date range's sheet
    QDateTimeEdit *startDatePicker = nullptr, *endDatePicker = nullptr;

    QAction *addItem(QMenu *menu, const QString &title, void (LibraryViewController::*action)());
    void addSortAndSelectItems(QMenu *menu);
    void addFilterItems(QMenu *menu);
    void startScanIndicator();

    int libraryReloadCount = 0; // hand-backs of the current load
    QTimer *scanGifTimer = nullptr;
    // While a library loads, the browser catches up with its batches on this timer once
    // the wait since libraryShownClock has passed.
    QTimer *libraryShowTimer = nullptr;
    QElapsedTimer libraryShownClock;
    // The load running opened the default library, which the user did not choose: its end
    // says how to open another.
    bool loadOfDefaultLibrary = false;
    // The running library load, if any; its runner cancels and waits for it when the view
    // goes.
    std::shared_ptr<LibraryLoadJob> libraryLoad;
};
