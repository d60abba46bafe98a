// Edits made one after the other in the window all end up in the photo's one copy, and the
// window shows that copy afterwards.
#include "app/AppDelegate.h"
#include "batch/ImageOutput.h"
#include "batch/NamingWindows.h"
#include "browser/DropTargets.h"
#include "browser/LocalPhotoModel.h"
#include "browser/MainWindowController.h"
#include "browser/core/LocalImport.h"
#include "metadata/DateWindows.h"
#include "metadata/EditSheet.h"
#include "metadata/MetadataMenus.h"
#include "metadata/core/EditedCopies.h"
#include "metadata/core/WriteRecipe.h"
#include "platform/core/FileDates.h"
#include "platform/core/Workspace.h"
#include "shell/core/Settings.h"
#include "support/AppDriver.h"
#include "support/ImageTestHelpers.h"
#include "support/JobWait.h"
#include "support/PlistReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

// The local photo browser.
QListView *localBrowser(AppDelegate &d) {
    return drive(d).find<QListView>("localImageBrowserView");
}

class EditsAddUp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clearUserDefaults();
        qputenv("PHOTOKESTRY_GEOCODER_URL", "http://127.0.0.1:9");
        userDefaults()->setValue("storagePath", dir.filePath("out"));
        userDefaults()->setValue("LocalPhotoMetadataAlertSuppress", true);
        Workspace::setUrlOpener([](const QUrl &) { return true; });
        Workspace::setRevealer([](const QString &, const QString &) {});
        d = std::make_unique<AppDelegate>();
        d->launch();
        QDir().mkpath(dir.filePath("photos"));
    }
    void TearDown() override {
        d.reset();
        qunsetenv("PHOTOKESTRY_GEOCODER_URL");
        Workspace::setRevealer({});
        Workspace::setUrlOpener({});
    }
    QString add(const QString &fixture) {
        const QString path = copyFixture(fixture, dir.filePath("photos"));
        d->mainWindowController().appendLocalItem(makeLocalItem(path));
        d->mainWindowController().LoadImportedPhotsonMainThread();
        return path;
    }
    void select(std::initializer_list<int> rows) {
        QItemSelectionModel *s = localBrowser(*d)->selectionModel();
        s->clearSelection();
        for (int row : rows)
            s->select(localBrowser(*d)->model()->index(row, 0), QItemSelectionModel::Select);
    }
    void selectFirst() {
        localBrowser(*d)->selectionModel()->select(localBrowser(*d)->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        drive(*d).settle();
    }
    void typeTitle(const QString &text) { typeInSheet({{"titlelab", text}}); }
    // Types each field's text into the edit sheet and applies it.
    void typeInSheet(const QList<std::pair<const char *, QString>> &fields) {
        drive(*d).editSheet().StartEditViewAction();
        drive(*d).settle();
        for (const auto &[field, text] : fields)
            drive(*d).type(drive(*d).findIn<QLineEdit>("eidtMetaWindow", field), text);
        drive(*d).editSheet().ClickApplyChangeAction();
        ASSERT_TRUE(waitForJobs(*d));
    }
    // Adds an hour to the selected photos in the batch date window, saved by `save`: into their
    // camera dates, or into their file dates.
    void addAnHour(void (DateWindows::*save)() = &DateWindows::ClickMutiDateChangedSaveAction) {
        d->dateWindows().ChangeDateExifFromPhoto();
        ASSERT_TRUE(waitForJobs(*d));
        drive(*d).find<QLineEdit>("hourVaulab")->setText("1");
        drive(*d).find<QPushButton>("AddTimeBtn")->setChecked(true);
        (d->dateWindows().*save)();
        ASSERT_TRUE(waitForJobs(*d));
    }
    // Sets both file dates of the selected photos to `text` in the date window.
    void setFileDates(const QString &text) {
        d->dateWindows().ShowChangeDateWindow();
        drive(*d).settle();
        drive(*d).find<QLineEdit>("orignalDatelab")->setText(text);
        drive(*d).find<QLineEdit>("diginalDatelab")->setText(text);
        d->dateWindows().ClickCreatedDateChangedSaveAction();
        ASSERT_TRUE(waitForJobs(*d));
    }
    QStringList outFiles() const {
        return QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Runs `action` and returns the one file it added to the storage folder (empty unless
    // exactly one).
    QString newOutput(const std::function<void()> &action) {
        const QStringList before = outFiles();
        action();
        if (!waitForJobs(*d))
            return {};
        QStringList added;
        for (const QString &name : outFiles())
            if (!before.contains(name))
                added << name;
        return added.size() == 1 ? dir.filePath("out/" + added.first()) : QString();
    }
    // The texts of the alerts open on the window.
    QString openAlerts() const {
        QStringList texts;
        for (QMessageBox *box : d->window->findChildren<QMessageBox *>())
            if (box->isVisible())
                texts << box->text() + ": " + box->informativeText();
        return texts.join("\n");
    }
    void closeAlerts() {
        for (QMessageBox *box : d->window->findChildren<QMessageBox *>())
            if (box->isVisible())
                box->done(0);
    }
    QTemporaryDir dir;
    std::unique_ptr<AppDelegate> d;
};

} // namespace

TEST_F(EditsAddUp, ATitleThenRemoveGpsLeaveACopyWithTheTitleAndNoPosition) {
    const QString park = add("St James Park.jpg");
    const QByteArray original = readAll(park);
    selectFirst();
    ASSERT_EQ(d->selection().oldTitleStr, "St. James's Park");
    typeTitle("Horse Guards");
    d->metadataMenus().RemoveGPSDataFromPhoto();
    ASSERT_TRUE(waitForJobs(*d));

    const QString copy = dir.filePath("out/St James Park.jpg");
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"St James Park.jpg"});
    const QJsonObject tool = exiftoolNumbers(copy);
    EXPECT_EQ(tool["IPTC:ObjectName"].toString(), "Horse Guards");
    EXPECT_FALSE(tool.contains("GPS:GPSLatitude"));
    EXPECT_EQ(tool["IFD0:Model"].toString(), "NIKON D7000");
    EXPECT_EQ(readAll(park), original);

    // The item keeps both paths, and the panels and the edit sheet read the copy.
    const IKImageItemPtr item = d->localLists().localPhotoItemArray.first();
    EXPECT_EQ(item->filePath, park);
    EXPECT_EQ(item->rare().editedCopyPath, copy);
    EXPECT_EQ(d->selection().oldTitleStr, "Horse Guards");
    EXPECT_EQ(drive(*d).text("photoTitlelab"), "Horse Guards");
    EXPECT_TRUE(d->selection().oldGpsLatiStr.isEmpty());
    drive(*d).editSheet().StartEditViewAction();
    drive(*d).settle();
    EXPECT_EQ(drive(*d).findIn<QLineEdit>("eidtMetaWindow", "titlelab")->text(), "Horse Guards");
}

TEST_F(EditsAddUp, ThreeTitlesOneAfterTheOtherRewriteTheOneCopy) {
    add("IMG_3092.heic");
    selectFirst();
    typeTitle("one");
    typeTitle("two");
    typeTitle("three");
    const QStringList files = QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files, QStringList{"IMG_3092.heic"});
    EXPECT_EQ(exiftoolNumbers(dir.filePath("out/IMG_3092.heic"))["XMP-dc:Title"].toString(),
              "three");
    EXPECT_EQ(d->selection().oldTitleStr, "three");
}

TEST_F(EditsAddUp, TheTitleJustTypedNamesTheRenamedCopy) {
    add("St James Park.jpg");
    selectFirst();
    typeTitle("Horse Guards");
    d->metadataMenus().ClickCopyPhotoTitleToFilenameAction();
    ASSERT_TRUE(waitForJobs(*d));
    const QString renamed = dir.filePath("out/Horse Guards.jpg");
    ASSERT_TRUE(QFile::exists(renamed))
        << QDir(dir.filePath("out")).entryList(QDir::Files).join(", ").toStdString();
    EXPECT_EQ(exiftoolNumbers(renamed)["IPTC:ObjectName"].toString(), "Horse Guards");
}

// "+1 h" copies a photo without a camera date as it is, dated by its creation. After a title
// it started from the original and wrote "drawing (2).png" without the title; it starts from
// the titled copy, as every other edit does.
TEST_F(EditsAddUp, ATitleThenAnHourOnUndatedPngsLeaveOneCopyEachWithTheTitle) {
    const QStringList names = {"drawing.png", "wedding.png"};
    QImage drawing(32, 24, QImage::Format_RGB32);
    drawing.fill(Qt::darkGreen);
    ASSERT_TRUE(drawing.save(dir.filePath("photos/drawing.png"), "PNG"));
    ASSERT_TRUE(QImage(fixturePath("wedding.jpg"))
                    .scaledToWidth(200)
                    .save(dir.filePath("photos/wedding.png"), "PNG"));
    QList<QDateTime> created;
    for (int i = 0; i < names.size(); ++i) {
        const QString photo = dir.filePath("photos/" + names[i]);
        d->mainWindowController().appendLocalItem(makeLocalItem(photo));
        created << FileDates::creationDate(photo);
    }
    d->mainWindowController().LoadImportedPhotsonMainThread();
    for (int row : {0, 1}) {
        select({row});
        typeTitle(QStringLiteral("Title %1").arg(row));
    }
    select({0, 1});
    addAnHour();

    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), names);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString copy = dir.filePath("out/" + names[i]);
        const QJsonObject after = exiftoolJson(copy, {"-G1", "-a"});
        EXPECT_EQ(after["XMP-dc:Title"].toString(), QStringLiteral("Title %1").arg(i));
        EXPECT_FALSE(after.contains("ExifIFD:DateTimeOriginal"));
        EXPECT_EQ(FileDates::creationDate(copy), created[i]);
        EXPECT_EQ(FileDates::modificationDate(copy), created[i]);
        // The copy is still the photo's: its next edit starts from it again.
        EXPECT_EQ(d->localLists().localPhotoItemArray[i]->rare().editedCopyPath, copy);
        EXPECT_EQ(
            editedCopyToStartFrom(*d->localLists().localPhotoItemArray[i], dir.filePath("out")),
            copy);
    }
}

// The file-date actions copied the original byte for byte, so after a title they wrote
// "name (2).ext" without it. Each starts from the titled copy and dates it in its place; a
// copy another program changed is left alone.
TEST_F(EditsAddUp, ATitleThenEachFileDateActionLeaveOneCopyEachWithTheTitle) {
    const QStringList names = {"clip.mp4", "St James Park.jpg", "wedding.jpg"};
    QStringList originals;
    for (const QString &name : names)
        originals << copyFixture(name, dir.filePath("photos"));
    for (const QString &photo : originals)
        d->mainWindowController().appendLocalItem(makeLocalItem(photo));
    d->mainWindowController().LoadImportedPhotsonMainThread();
    QList<QByteArray> before;
    for (int row = 0; row < names.size(); ++row) {
        before << readAll(originals[row]);
        select({row});
        typeTitle(QStringLiteral("Title %1").arg(row));
    }
    const auto copyOf = [this, &names](int i) { return dir.filePath("out/" + names[i]); };
    const auto expectDates = [&](const QList<QDateTime> &creation,
                                 const QList<QDateTime> &modification, const char *action) {
        SCOPED_TRACE(action);
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), names);
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(FileDates::creationDate(copyOf(i)), creation[i]) << i;
            EXPECT_EQ(FileDates::modificationDate(copyOf(i)), modification[i]) << i;
        }
    };
    select({0, 1, 2});

    const QDateTime set(QDate(2001, 2, 3), QTime(4, 5, 6));
    setFileDates("2001:02:03 04:05:06");
    expectDates({set, set, set}, {set, set, set}, "change file dates");
    // The panels show the dates of the copy just dated.
    EXPECT_TRUE(drive(*d).text("photoCreateDatelab").contains("2001"))
        << drive(*d).text("photoCreateDatelab").toStdString();

    // The hour goes onto the copies' dates, not the originals'.
    const QDateTime later = set.addSecs(3600);
    addAnHour(&DateWindows::ClickMutiCreatedDateChangedSaveAction);
    expectDates({later, later, later}, {later, later, later}, "batch file dates");

    const QDateTime touched(QDate(2012, 1, 2), QTime(3, 4, 5));
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(FileDates::setModificationDate(copyOf(i), touched));
    d->dateWindows().ClickCopyModiyDateToCreateDateAction();
    ASSERT_TRUE(waitForJobs(*d));
    d->dateWindows().ClickCopyCreatedDateToModifyDateAction();
    ASSERT_TRUE(waitForJobs(*d));
    expectDates({touched, touched, touched}, {touched, touched, touched},
                "file dates into each other");

    const QList<QDateTime> camera = {
        QDateTime(QDate(2020, 12, 5), QTime(5, 21, 52), QTimeZone::utc()).toLocalTime(),
        QDateTime(QDate(2018, 10, 13), QTime(9, 18, 12)),
        QDateTime(QDate(2019, 4, 15), QTime(14, 40, 24))};
    d->dateWindows().ClickCopyExifDateToCreateDateAction();
    ASSERT_TRUE(waitForJobs(*d));
    expectDates(camera, camera, "camera date to file dates");

    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QJsonObject tool = exiftoolJson(copyOf(i), {"-G1", "-a"});
        EXPECT_EQ(tool[i == 0 ? "ItemList:Title" : "XMP-dc:Title"].toString(),
                  QStringLiteral("Title %1").arg(i));
        EXPECT_EQ(readAll(originals[i]), before[i]);
        EXPECT_EQ(d->localLists().localPhotoItemArray[i]->rare().editedCopyPath, copyOf(i));
    }

    // A copy another program changed stays as it is; the dates go onto a new copy of the
    // original.
    QFile changed(copyOf(2));
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("changed elsewhere");
    changed.close();
    const QByteArray elsewhere = readAll(copyOf(2));
    select({2});
    setFileDates("2001:02:03 04:05:06");
    EXPECT_EQ(readAll(copyOf(2)), elsewhere);
    EXPECT_EQ(readAll(dir.filePath("out/wedding (2).jpg")), before[2]);
    EXPECT_EQ(FileDates::creationDate(dir.filePath("out/wedding (2).jpg")), set);
}

// The file-date actions on a photo without an edited copy wrote a copy without the record
// every other edit writes, so the next edit started from the original again and left the new
// dates out. The copy is the photo's edited copy, its record found after a restart too; the
// title goes into it and its dates stay. The column shows the new date at once.
TEST_F(EditsAddUp, FileDatesThenATitleLeaveOneCopyWithBoth) {
    const QString wedding = add("wedding.jpg");
    const QString park = add("St James Park.jpg");
    const QByteArray before = readAll(wedding);
    const auto recorded = [](const QString &copy) {
        char value[4096];
        const ssize_t n = ::getxattr(QFile::encodeName(copy).constData(),
                                     EditedCopies::kSourceAttribute, value, sizeof value);
        return n > 0 ? QString::fromUtf8(value, int(n)) : QString();
    };

    // "Save as File Dates" on the first.
    select({0});
    drive(*d).settle();
    const QDateTime set(QDate(2001, 2, 3), QTime(4, 5, 6));
    setFileDates("2001:02:03 04:05:06");
    const QString weddingCopy = dir.filePath("out/wedding.jpg");
    ASSERT_EQ(outFiles(), QStringList{"wedding.jpg"});
    EXPECT_EQ(recorded(weddingCopy), QFileInfo(wedding).canonicalFilePath());
    EXPECT_EQ(editedCopyToStartFrom(*makeLocalItem(wedding), dir.filePath("out")), weddingCopy);
    typeTitle("The Wedding");

    // The batch's "Change File Dates" on the second: an hour onto its creation date.
    select({1});
    drive(*d).settle();
    const QDateTime parkCreated = FileDates::creationDate(park);
    addAnHour(&DateWindows::ClickMutiCreatedDateChangedSaveAction);
    drive(*d).settle();
    closeAlerts();
    const QString parkCopy = dir.filePath("out/St James Park.jpg");
    // The shift counts whole seconds.
    const QDateTime later = QDateTime::fromSecsSinceEpoch(parkCreated.toSecsSinceEpoch() + 3600,
                                                          parkCreated.timeZone());
    EXPECT_EQ(drive(*d).text("photoCreateDatelab"), later.toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(recorded(parkCopy), QFileInfo(park).canonicalFilePath());
    typeTitle("Horse Guards");

    EXPECT_EQ(outFiles(), (QStringList{"St James Park.jpg", "wedding.jpg"}));
    EXPECT_EQ(exiftoolNumbers(weddingCopy)["XMP-dc:Title"].toString(), "The Wedding");
    EXPECT_EQ(FileDates::creationDate(weddingCopy), set);
    EXPECT_EQ(FileDates::modificationDate(weddingCopy), set);
    EXPECT_EQ(exiftoolNumbers(parkCopy)["IPTC:ObjectName"].toString(), "Horse Guards");
    EXPECT_EQ(FileDates::creationDate(parkCopy), later);
    EXPECT_EQ(drive(*d).text("photoCreateDatelab"), later.toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(readAll(wedding), before);
}

// The batch date change into the metadata sets each copy's file dates before the window reads
// it again: the column showed the old creation date until the photo was selected anew.
TEST_F(EditsAddUp, TheColumnShowsTheDatesOfABatchDateChange) {
    add("wedding.jpg");
    selectFirst();
    addAnHour();
    drive(*d).settle();
    const QDateTime moved(QDate(2019, 4, 15), QTime(15, 40, 24));
    EXPECT_EQ(FileDates::creationDate(dir.filePath("out/wedding.jpg")), moved);
    EXPECT_EQ(drive(*d).text("photoCreateDatelab"), "2019-04-15 15:40:24");
}

// Where the storage folder keeps no extended attributes (exFAT, FAT) the item remembers the
// file-date copy, as it does the copy of any other edit, and the title goes into it.
TEST_F(EditsAddUp, FileDatesThenATitleOnADriveWithoutAttributes) {
    QDir().mkpath(dir.filePath("out"));
    QString why;
    if (!mountScratch(dir.filePath("out"), "ramfs", QString(), &why))
        GTEST_SKIP() << why.toStdString();
    const QString wedding = add("wedding.jpg");
    selectFirst();
    setFileDates("2001:02:03 04:05:06");
    closeAlerts();
    typeTitle("The Wedding");
    const QStringList files = outFiles();
    const QString copy = dir.filePath("out/wedding.jpg");
    const QString title = exiftoolNumbers(copy)["XMP-dc:Title"].toString();
    const QDateTime modified = FileDates::modificationDate(copy);
    const QString remembered = d->localLists().localPhotoItemArray.first()->rare().editedCopyPath;
    d.reset();
    unmountScratch(dir.filePath("out"));
    EXPECT_EQ(files, QStringList{"wedding.jpg"});
    EXPECT_EQ(title, "The Wedding");
    EXPECT_EQ(modified, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    EXPECT_EQ(remembered, copy);
}

// Every feature that reads a photo starts from the copy the window shows. The stamps, the
// resize, the batch rename and the property-list export read the original, so a copyright
// just set made "it has no copyright notice", the date stamp carried the old time and the
// renamed copy held none of the edits.
TEST_F(EditsAddUp, EveryOutputStartsFromTheEditedCopy) {
    const QString wedding = add("wedding.jpg");
    const QByteArray original = readAll(wedding);
    ASSERT_FALSE(exiftoolNumbers(wedding).contains("IFD0:Copyright"));
    selectFirst();
    typeInSheet({{"copyrightlab", "Ada Lovelace"}, {"titlelab", "The Wedding"}});
    addAnHour();
    const QString copy = dir.filePath("out/wedding.jpg");
    ASSERT_EQ(outFiles(), QStringList{"wedding.jpg"});
    ASSERT_EQ(exiftoolNumbers(copy)["ExifIFD:DateTimeOriginal"].toString(), "2019:04:15 15:40:24");
    const QByteArray edited = readAll(copy);
    ASSERT_NE(edited, original);

    // The stamps: each output carries the metadata of the photo it was drawn on.
    const QString copyrighted = newOutput([&] { d->imageOutput().AddCopyrightOnPhotoAction(); });
    ASSERT_FALSE(copyrighted.isEmpty()) << openAlerts().toStdString();
    EXPECT_EQ(exiftoolNumbers(copyrighted)["IFD0:Copyright"].toString(), "Ada Lovelace");
    d->preferences().compress = true;
    const QString dated = newOutput([&] { d->imageOutput().AddDateStampsOnPhotoAction(); });
    ASSERT_FALSE(dated.isEmpty()) << openAlerts().toStdString();
    const QJsonObject stamped = exiftoolNumbers(dated);
    EXPECT_EQ(stamped["ExifIFD:DateTimeOriginal"].toString(), "2019:04:15 15:40:24");
    EXPECT_EQ(stamped["XMP-dc:Title"].toString(), "The Wedding");

    // The resize keeps the title and the copyright of the copy it scaled.
    const QString resized =
        newOutput([&] { d->imageOutput().ResizePhotosWithOptions("640 x 480"); });
    ASSERT_FALSE(resized.isEmpty()) << openAlerts().toStdString();
    const QJsonObject small = exiftoolNumbers(resized);
    EXPECT_EQ(small["XMP-dc:Title"].toString(), "The Wedding");
    EXPECT_EQ(small["IFD0:Copyright"].toString(), "Ada Lovelace");

    // So does the recompression.
    const QString recompressed =
        newOutput([&] { d->imageOutput().CompressPhotosWithOptions("40%"); });
    ASSERT_FALSE(recompressed.isEmpty()) << openAlerts().toStdString();
    EXPECT_EQ(exiftoolNumbers(recompressed)["IFD0:Copyright"].toString(), "Ada Lovelace");
    EXPECT_EQ(exiftoolNumbers(recompressed)["XMP-dc:Title"].toString(), "The Wedding");

    // The renamed copy is the edited copy's bytes under the new name.
    const QString renamed = newOutput([&] {
        d->namingWindows().ShowRenameWindowAction();
        drive(*d).find<QLineEdit>("customNamelab")->setText("Party");
        d->namingWindows().SaveChangesRenameWindowAction();
    });
    ASSERT_EQ(renamed, dir.filePath("out/Party.jpg")) << openAlerts().toStdString();
    EXPECT_EQ(readAll(renamed), edited);
    EXPECT_EQ(exiftoolNumbers(renamed)["IFD0:Copyright"].toString(), "Ada Lovelace");

    // The property list holds the date and the copyright as last written.
    d->metadataMenus().ExportExifAndIiFFDataToPlist();
    const QJsonObject plist =
        readPlistOutside(dir.filePath("out/ExportExifandTiffInfo.plist"))["value"].toObject();
    const QJsonObject entry = plist["wedding.jpg"].toObject();
    EXPECT_EQ(entry["{Exif}"]["DateTimeOriginal"]["v"].toString(), "2019:04:15 15:40:24")
        << QJsonDocument(plist).toJson().toStdString();
    EXPECT_EQ(entry["{TIFF}"]["Copyright"]["v"].toString(), "Ada Lovelace");

    // None of it touched the original or the copy.
    EXPECT_EQ(readAll(wedding), original);
    EXPECT_EQ(readAll(copy), edited);
    EXPECT_EQ(
        editedCopyToStartFrom(*d->localLists().localPhotoItemArray.first(), dir.filePath("out")),
        copy);
}

// The place stamp reads the position of the copy: once removed there, the photo has none and
// no server is asked for a place.
TEST_F(EditsAddUp, ThePlaceStampReadsThePositionOfTheEditedCopy) {
    add("St James Park.jpg");
    selectFirst();
    d->metadataMenus().RemoveGPSDataFromPhoto();
    ASSERT_TRUE(waitForJobs(*d));
    closeAlerts();
    ASSERT_EQ(outFiles(), QStringList{"St James Park.jpg"});
    d->imageOutput().AddLocationPlaceOnPhotoAction();
    ASSERT_TRUE(waitForJobs(*d));
    EXPECT_EQ(outFiles(), QStringList{"St James Park.jpg"});
    EXPECT_TRUE(openAlerts().contains("St James Park.jpg: it has no position"))
        << openAlerts().toStdString();
}

// After a restart (a new application object and new items for the same files) the grid, the
// column and the edit sheet show the copy the next edit starts from, found through its record,
// and the tooltip names it; a copy another program changed is neither shown nor started from.
TEST_F(EditsAddUp, AfterARestartTheWindowShowsTheCopyTheNextEditStartsFrom) {
    const QString park = add("St James Park.jpg");
    const QString wedding = add("wedding.jpg");
    const QString copy = dir.filePath("out/St James Park.jpg");
    const QString changed = dir.filePath("out/wedding.jpg");
    select({0});
    typeTitle("Horse Guards");
    select({1});
    typeTitle("The Wedding");
    ASSERT_EQ(outFiles(), (QStringList{"St James Park.jpg", "wedding.jpg"}));
    QFile touched(changed);
    ASSERT_TRUE(touched.open(QIODevice::Append));
    touched.write("changed elsewhere");
    touched.close();

    // Once through a chosen folder, once through chosen files.
    for (const QStringList &chosen : {QStringList{dir.filePath("photos")}, {park, wedding}}) {
        SCOPED_TRACE(chosen.join(", ").toStdString());
        d.reset();
        d = std::make_unique<AppDelegate>();
        d->launch();
        d->mainWindowController().importPhotosItemThreader(chosen);
        ASSERT_TRUE(waitForJobs(*d));
        ASSERT_EQ(d->localLists().localPhotoItemArray.size(), 2);
        const IKImageItemPtr item = d->localLists().localPhotoItemArray[0];
        const IKImageItemPtr other = d->localLists().localPhotoItemArray[1];
        ASSERT_EQ(item->filePath, park);
        EXPECT_EQ(item->currentPath(), copy);
        EXPECT_EQ(editedCopyToStartFrom(*item, dir.filePath("out")), copy);
        EXPECT_EQ(other->currentPath(), wedding);
        EXPECT_TRUE(editedCopyToStartFrom(*other, dir.filePath("out")).isEmpty());
        const QAbstractItemModel *grid = localBrowser(*d)->model();
        EXPECT_EQ(grid->data(grid->index(0, 0), Qt::ToolTipRole).toString(),
                  park + "\nEdited copy: " + copy);
        EXPECT_EQ(grid->data(grid->index(1, 0), Qt::ToolTipRole).toString(), wedding);
        selectFirst();
        EXPECT_EQ(d->selection().oldTitleStr, "Horse Guards");
        EXPECT_EQ(drive(*d).text("photoTitlelab"), "Horse Guards");
        drive(*d).editSheet().StartEditViewAction();
        drive(*d).settle();
        EXPECT_EQ(drive(*d).findIn<QLineEdit>("eidtMetaWindow", "titlelab")->text(),
                  "Horse Guards");
        drive(*d).editSheet().HideEditViewAction();
    }

    // What the window shows is what the next edit keeps.
    d->metadataMenus().RemoveGPSDataFromPhoto();
    ASSERT_TRUE(waitForJobs(*d));
    EXPECT_EQ(outFiles(), (QStringList{"St James Park.jpg", "wedding.jpg"}));
    const QJsonObject tool = exiftoolNumbers(copy);
    EXPECT_EQ(tool["IPTC:ObjectName"].toString(), "Horse Guards");
    EXPECT_FALSE(tool.contains("GPS:GPSLatitude"));
}
