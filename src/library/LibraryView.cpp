// The main window's library view: its bar of buttons, the browser and the two panels' places,
// and the pop-up menus of its buttons.
#include "browser/MainWindow.h"
#include "library/LibraryViewController.h"
#include "shell/AppServices.h"
#include "shell/Jobs.h"

#include "browser/LocalCellDelegate.h"
#include "browser/LocalPhotoModel.h"
#include "browser/PRButton.h"
#include "browser/ViewParts.h"
#include "library/LibraryPanels.h"
#include "platform/Artwork.h"
#include "platform/ImageView.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

LibraryViewController::LibraryViewController(AppServices &services, LibraryDatabase &database,
                                             LibraryPanels &panels, MainWindow &mainWindow,
                                             ShowInColumn column)
    : app(services), libraryDatabase(database), libraryPanels(panels), window(mainWindow),
      showInColumn(std::move(column)) {}

LibraryViewController::~LibraryViewController() = default;

QWidget *LibraryViewController::buildLibraryView(
    QWidget *parent, const std::function<void(QHBoxLayout *bar, QWidget *view)> &addModeButtons) {
    photolibView = named(new QWidget(parent), "photolibView");
    photoLibraryImageView = named(new PKImageView(photolibView), "photoLibraryImageView");
    QGridLayout *grid = layered(photolibView, photoLibraryImageView);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 8, 8);
    auto *bar = new QHBoxLayout;
    filterPhotolibBtn = toolButton(photolibView, "filterPhotolibBtn", tr("Filter"));
    showPhotoTypelibBtn = toolButton(photolibView, "showPhotoTypelibBtn", tr("Show"));
    PhotolibQuickBtn = toolButton(photolibView, "PhotolibQuickBtn", tr("Actions"));
    PhotolibEditExifBtn = toolButton(photolibView, "PhotolibEditExifBtn", tr("Edit"));
    PRButton *mergeBtn = toolButton(photolibView, "photolibMergeBtn", tr("Merge"));
    PRButton::whenPressed(mergeBtn, [this] { emit mergeLibraryRequested(); });
    // The other buttons pop their menus up, a quarter of their height below them.
    for (const auto &[button, menu] : {std::pair{filterPhotolibBtn, &issuePhotoMenu},
                                       std::pair{showPhotoTypelibBtn, &showPhotoTypeMenu},
                                       std::pair{PhotolibQuickBtn, &PhotolibQuickMenu},
                                       std::pair{PhotolibEditExifBtn, &PhotolibEditExifMenu}})
        PRButton::whenPressed(button, [this, button = button, menu = menu] {
            window.popUpButtonMenu(*menu, button, button->height() / 4.0);
        });
    scanProcesser = named(new QProgressBar(photolibView), "scanProcesser");
    scanProcesser->setRange(0, 0);
    scanninginfolab = named(new QLabel(tr("Scanning."), photolibView), "scanninginfolab");
    for (PRButton *b :
         {filterPhotolibBtn, showPhotoTypelibBtn, PhotolibQuickBtn, PhotolibEditExifBtn, mergeBtn})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(scanninginfolab);
    bar->addWidget(scanProcesser);
    addModeButtons(bar, photolibView);
    photoLibBrowserView = named(new QListView(photolibView), "photoLibBrowserView");
    photoLibBrowserView->setModel(
        new LocalPhotoModel(&app.library().photoLibBroserArray, photoLibBrowserView));
    // Cells with titles shortened in the middle.
    photoLibBrowserView->setItemDelegate(new LocalCellDelegate(photoLibBrowserView));
    QObject::connect(photoLibBrowserView, &QListView::doubleClicked, this,
                     [this](const QModelIndex &index) {
                         emit cellDoubleClicked(photoLibBrowserView, index.row());
                     });
    photolibEditView = named(new QWidget(photolibView), "photolibEditView");
    photolibEiteBGImageView = named(new PKImageView(photolibEditView), "photolibEiteBGImageView");
    layered(photolibEditView, photolibEiteBGImageView);
    photoOriginalEditView = named(new QWidget(photolibView), "photoOriginalEditView");
    photoOrigEiteBGImageView =
        named(new PKImageView(photoOriginalEditView), "photoOrigEiteBGImageView");
    layered(photoOriginalEditView, photoOrigEiteBGImageView);
    content->addLayout(bar);
    content->addWidget(photoLibBrowserView, 1);
    content->addWidget(photolibEditView);
    content->addWidget(photoOriginalEditView);
    grid->addLayout(content, 0, 0);
    return photolibView;
}

void LibraryViewController::prepareLibraryView() {
    if (photoLibraryImageView)
        photoLibraryImageView->setImage(namedImage(QStringLiteral("bgroud.png")));
    for (PKImageView *v : {photolibEiteBGImageView, photoOrigEiteBGImageView})
        if (v)
            v->setImage(namedImage(QStringLiteral("editimageview.png")));
    if (scanProcesser)
        scanProcesser->hide();
    if (scanninginfolab)
        scanninginfolab->hide();
}

void LibraryViewController::hideUntilNeeded() {
    for (QWidget *w : std::initializer_list<QWidget *>{filterPhotolibBtn, showPhotoTypelibBtn,
                                                       photolibEditView, photoOriginalEditView})
        if (w)
            w->hide();
}

LibraryPanelHosts LibraryViewController::libraryPanelHosts(QWidget *slideFrom) const {
    LibraryPanelHosts hosts;
    hosts.libraryView = photolibView;
    hosts.libraryBrowser = photoLibBrowserView;
    hosts.libraryPanel = photolibEditView;
    hosts.originalPanel = photoOriginalEditView;
    hosts.slideFrom = slideFrom;
    return hosts;
}

QAction *LibraryViewController::addItem(QMenu *menu, const QString &title,
                                        void (LibraryViewController::*action)()) {
    return app.jobs().addMenuItem(menu, title, [this, action] { (this->*action)(); });
}

void LibraryViewController::addSortAndSelectItems(QMenu *menu) {
    addItem(menu, tr("Sort by Date (Newest First)"),
            &LibraryViewController::SortAllPhotosLibraryByDateAction);
    addItem(menu, tr("Sort by Date (Oldest First)"),
            &LibraryViewController::SortAllPhotosLibraryByOldToNewDateAction);
    addItem(menu, tr("Sort by Title"), &LibraryViewController::SortAllPhotosLibraryByTitleAction);
    addItem(menu, tr("Sort by File Name"),
            &LibraryViewController::SortAllPhotosLibraryByFileNameAction);
    addItem(menu, tr("Sort by File Size"),
            &LibraryViewController::SortAllPhotosLibraryByFileSizeAction);
    menu->addSeparator();
    addItem(menu, tr("All Photos"), &LibraryViewController::SelectAllPhotosLibraryAction);
    addItem(menu, tr("All Photos with Differing Metadata"),
            &LibraryViewController::SelectAllissuesPhotosAction);
    addItem(menu, tr("Photos with the Same File Name"),
            &LibraryViewController::SelectSamePhotosNameAction);
}

void LibraryViewController::addFilterItems(QMenu *menu) {
    using C = LibraryViewController;
    const std::pair<const char *, void (C::*)()> filters[] = {
        {QT_TR_NOOP("All Photos and Videos"), &C::ShowAllItemsBtninPhotoLibraryAction},
        {QT_TR_NOOP("Live Photos"), &C::ShowLivePhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("JPEG Photos"), &C::ShowJPGPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("RAW Photos"), &C::ShowRAWPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("PNG Photos"), &C::ShowPNGPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("Videos"), &C::ShowVideosBtninPhotoLibraryAction},
        {QT_TR_NOOP("Favorites"), &C::ShowFavortePhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("Edited Photos"), &C::ShowEditedPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("Not Downloaded from iCloud"), &C::ShowUnDownloadediCloudPhotoLibraryAction},
        {nullptr, nullptr},
        {QT_TR_NOOP("Without Title"), &C::ShowNoTitlePhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("Without Caption"), &C::ShowNoCaptionPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("Without Keywords"), &C::ShowNoKeywordsPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("Without Location"), &C::ShowNoLocationPhotoBtninPhotoLibraryAction},
        {QT_TR_NOOP("In No Album"), &C::ShowNoAlbumPhotoBtninPhotoLibraryAction},
        {nullptr, nullptr},
        {QT_TR_NOOP("Last 24 Hours"), &C::ShowTwentyfourHoursinPhotoLibraryAction},
        {QT_TR_NOOP("Last 7 Days"), &C::ShowSevenDaysinPhotoLibraryAction},
        {QT_TR_NOOP("Last 30 Days"), &C::ShowThirtyDaysinPhotoLibraryAction},
        {QT_TR_NOOP("Last 90 Days"), &C::ShowNineDaysinPhotoLibraryAction},
        {QT_TR_NOOP("Last 365 Days"), &C::ShowOneYearDaysinPhotoLibraryAction},
        {QT_TR_NOOP("Custom Date Range…"), &C::ShowCustomRangeWindow},
        {nullptr, nullptr},
        {QT_TR_NOOP("Referenced Photos"), &C::ShowReferencePhotosinPhotoLibraryAction},
        {QT_TR_NOOP("Referenced Photos Whose File Is Missing"),
         &C::ShowLostReferencePhotosinPhotoLibraryAction},
    };
    for (const auto &[title, action] : filters) {
        if (title)
            addItem(menu, tr(title), action);
        else
            menu->addSeparator();
    }
    menu->addSeparator();
    // Its submenu is built at the end of each library load.
    albumsFolderMenuItem = menu->addAction(tr("Albums"));
    albumsFolderMenuItem->setObjectName(QStringLiteral("albumsFolderMenuItem"));
    albumsFolderMenuItem->setEnabled(false);
}

void LibraryViewController::buildLibraryPopupMenus(QWidget *owner) {
    issuePhotoMenu = newMenu(owner, "issuePhotoMenu");
    showPhotoTypeMenu = newMenu(owner, "showPhotoTypeMenu");
    addSortAndSelectItems(issuePhotoMenu);
    addFilterItems(showPhotoTypeMenu);
    PhotolibQuickMenu = newMenu(owner, "PhotolibQuickMenu", tr("Library Actions"));
    PhotolibEditExifMenu = newMenu(owner, "PhotolibEditExifMenu");
}
