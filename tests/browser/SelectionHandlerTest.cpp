#include "app/AppDelegate.h"
#include "browser/DropTargets.h"
#include "browser/LocalPhotoModel.h"
#include "browser/MainWindowController.h"
#include "browser/MapWindow.h"
#include "browser/core/LocalImport.h"
#include "metadata/DateWindows.h"
#include "metadata/EditSheet.h"
#include "metadata/GpsWindow.h"
#include "platform/MapView.h"
#include "platform/core/JobRunner.h"
#include "platform/core/RawHelper.h"
#include "platform/core/WindowThread.h"
#include "platform/core/Workspace.h"
#include "shell/Jobs.h"
#include "shell/core/Settings.h"
#include "support/AppDriver.h"
#include "support/ImageTestHelpers.h"
#include "support/JobWait.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Whether Show Map has a position to show; without one it says so in a sheet, closed here.
bool showMapFindsAPosition(AppDelegate &d) {
    d.mainWindowController().mapWindow().ShowMapAction();
    for (QMessageBox *sheet : d.window->findChildren<QMessageBox *>())
        if (sheet->isVisible() && sheet->text() == "No GPS Data") {
            sheet->buttons().first()->click();
            return false;
        }
    QWidget *mapWindow = drive(d).find("mapWindow");
    const bool shown = mapWindow && mapWindow->isVisible();
    if (mapWindow)
        mapWindow->hide();
    return shown;
}
} // namespace

TEST(SelectionHandler, FirstSelectedPhotoFillsTheState) {
    clearUserDefaults();
    Workspace::setUrlOpener([](const QUrl &) { return true; });
    QTemporaryDir dir;
    const QString park = copyFixture("St James Park.jpg", dir.path());
    const QString palm = copyFixture("IMG_1994.JPG", dir.path());
    {
        AppDelegate d;
        d.launch();
        d.mainWindowController().appendLocalItem(makeLocalItem(palm));
        d.mainWindowController().appendLocalItem(makeLocalItem(park));
        d.mainWindowController().LoadImportedPhotsonMainThread();
        drive(d).selectRows("localImageBrowserView", {1});
        EXPECT_EQ(d.selection().currentChooseFilePath, park);
        EXPECT_EQ(d.selection().currentFileName, "St James Park.jpg");
        EXPECT_EQ(d.selection().oldCameraModeStr, "NIKON D7000");
        EXPECT_EQ(d.selection().oldCameraDateStr, "2018:10:13 09:18:12");
        EXPECT_TRUE(showMapFindsAPosition(d));
        EXPECT_NEAR(d.selection().currentCoords.x(), 51.503572, 1e-5);
        EXPECT_NEAR(d.selection().currentCoords.y(), -0.131806, 1e-5);
        EXPECT_TRUE(drive(d).find<PKMapView>("currentlocalMapView")->hasPin());
        EXPECT_GT(drive(d).find<QTreeWidget>("localExifDataView")->topLevelItemCount(), 3);
        EXPECT_FALSE(drive(d).text("photoNamelab").isEmpty());
        EXPECT_TRUE(d.selection().currentExifDictionary.contains("{GPS}"));

        // A photo without a position hides the map and keeps the old coordinates.
        drive(d).selectRows("localImageBrowserView", {0});
        EXPECT_EQ(d.selection().currentFileName, "IMG_1994.JPG");
        EXPECT_FALSE(showMapFindsAPosition(d));
        EXPECT_FALSE(drive(d).find<PKMapView>("currentlocalMapView")->isVisible());
        EXPECT_TRUE(drive(d).text("locationCitylab").isEmpty());
        EXPECT_NEAR(d.selection().currentCoords.x(), 51.503572, 1e-5);

        // Sorting by name runs as a job: Cancel leaves the list as it was, the end replaces it.
        std::reverse(d.localLists().localPhotoItemArray.begin(),
                     d.localLists().localPhotoItemArray.end());
        const QList<IKImageItemPtr> reversed = d.localLists().localPhotoItemArray;
        d.mainWindowController().ClickSortLocalPhotosByName();
        const auto cancels = d.window->statusBar()->findChildren<QPushButton *>("JobCancelButton");
        ASSERT_EQ(cancels.size(), 1);
        cancels.first()->click();
        ASSERT_TRUE(waitForJobs(d));
        EXPECT_EQ(d.localLists().localPhotoItemArray, reversed);
        d.mainWindowController().ClickSortLocalPhotosByName();
        const QPointer<JobRunner> first = d.jobs().runningJob(Jobs::OneAtATime::LocalSort);
        d.mainWindowController()
            .ClickSortLocalPhotosByName(); // a newer sort cancels the one still running
        EXPECT_TRUE(first && first->isCancelled());
        ASSERT_TRUE(waitForJobs(d));
        EXPECT_EQ(d.localLists().localPhotoItemArray.first()->fileName, "IMG_1994.JPG");
        // And clearing.
        d.mainWindowController().ClearLeftPhotos();
        EXPECT_TRUE(d.localLists().localPhotoItemArray.isEmpty());
        EXPECT_TRUE(d.localLists().localImportPhotoItemArray.isEmpty());
        EXPECT_TRUE(drive(d).text("photoNamelab").isEmpty());
    }
    Workspace::setUrlOpener({});
}

namespace {
// Files that would keep a reader busy: a CR3 with one wrong byte, on which LibRaw loops for
// ever (its handler box says a 64-bit size follows where none does), a PNG whose XMP packet
// holds 100,000 properties, and a 10-bit HEIF of one coded image without a thumbnail.
QStringList troublesomeFiles(const QString &folder) {
    QStringList made;
    QByteArray cr3 = readAll(fixturesDir() + QStringLiteral("/cameras/Canon-R6-pruned.CR3"));
    const qsizetype hdlr = cr3.indexOf("hdlr");
    if (hdlr >= 4) {
        cr3.replace(hdlr - 4, 4, QByteArray("\0\0\0\1", 4));
        made << folder + QStringLiteral("/looping.CR3");
        writeAll(made.last(), cr3);
    }
    QByteArray packet = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta "
                        "xmlns:x='adobe:ns:meta/'><rdf:RDF "
                        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                        "rdf:about='' xmlns:k='http://ns.kestry.example/k/'>";
    for (int i = 0; i < 100000; ++i)
        packet += "<k:p" + QByteArray::number(i) + ">v</k:p" + QByteArray::number(i) + ">";
    packet += "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    const QString png = folder + QStringLiteral("/many-properties.png");
    const QString xmp = folder + QStringLiteral("/many.xmp");
    if (QImage(64, 48, QImage::Format_RGB32).save(png) && writeAll(xmp, packet) &&
        QProcess::execute(QStringLiteral("exiftool"),
                          {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                           QStringLiteral("-XMP<=") + xmp, png}) == 0)
        made << png;
    QImage deep(1200, 800, QImage::Format_RGBA64);
    deep.fill(QColor(200, 120, 40));
    const QString source = folder + QStringLiteral("/deep.png");
    const QString heif = folder + QStringLiteral("/deep.heic");
    if (deep.convertToFormat(QImage::Format_RGBX64).save(source) &&
        QProcess::execute(QStringLiteral("heif-enc"),
                          {QStringLiteral("-b"), QStringLiteral("10"), QStringLiteral("--no-thumb"),
                           source, QStringLiteral("-o"), heif}) == 0)
        made << heif;
    return made;
}
} // namespace

// The window's thread never reads a file: selecting each kind of file (a JPEG, a HEIF, videos,
// RAWs, and files that would keep a reader busy) and opening what reads the selected photo
// leave the reading to workers. The watch names each decoder started on the window's thread.
TEST(SelectionHandler, TheWindowNeverWaitsOnAFile) {
    clearUserDefaults();
    Workspace::setUrlOpener([](const QUrl &) { return true; });
    RawHelper::setDeadlines(500, 500);
    QTemporaryDir dir;
    QStringList paths;
    for (const QString name : {"St James Park.jpg", "IMG_3092.heic", "IMG_0123.mov", "clip.mp4"})
        paths << copyFixture(name, dir.path());
    for (const QString name :
         {"../cameras/CanonRaw.cr3", "../cameras/Nikon.nef", "../cameras/Panasonic.rw2"})
        paths << copyFixture(name, dir.path());
    const QStringList troublesome = troublesomeFiles(dir.path());
    ASSERT_EQ(troublesome.size(), 3);
    paths << troublesome;
    {
        AppDelegate d;
        d.launch();
        for (const QString &path : paths)
            d.mainWindowController().appendLocalItem(makeLocalItem(path));
        WindowThread::watch(true);
        d.mainWindowController().LoadImportedPhotsonMainThread();
        const auto closeAll = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != d.window && w->isVisible())
                    w->hide();
        };
        for (int i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].toStdString());
            drive(d).selectRows("localImageBrowserView", {i});
            EXPECT_FALSE(drive(d).text("photoNamelab").isEmpty());
            drive(d).editSheet().StartEditViewAction();
            drive(d).settle();
            closeAll();
            d.dateWindows().ShowChangeDateWindow();
            drive(d).settle();
            closeAll();
            drive(d).gpsWindow().EditeGPSExifDataPhoto();
            drive(d).settle();
            closeAll();
            ASSERT_TRUE(waitForJobs(d));
            QTest::qWait(50);
        }
        WindowThread::watch(false);
        const QStringList offences = WindowThread::takeOffences();
        EXPECT_TRUE(offences.isEmpty()) << offences.join("\n").toStdString();
        // The packet too large to read is shown as such.
        drive(d).selectRows("localImageBrowserView", {int(paths.indexOf(troublesome[1]))});
        EXPECT_TRUE(d.selection().currentExifDictionary.value("XMP").toString().startsWith(
            "too large to show"));
    }
    RawHelper::setDeadlines(0, 0);
    Workspace::setUrlOpener({});
}
