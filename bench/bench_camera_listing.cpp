// Listing a camera of 3,040 photos (a "Directory Browse" folder): the time until the first
// items show and until all are listed, against the floor of the same pictures made on every
// core (each file's embedded thumbnail read and decoded, or a reduced decode where it has
// none); the longest the window's event loop went without a turn meanwhile; and how long
// closing the camera window takes to stop a listing.
// The photos are hard links to the fixture photos (`photos`, the default: three without an
// embedded thumbnail, one with) or to one tiny JPEG made here (`tiny`). `--quick`: 24 copies of
// the fixture photos, listed once and counted, without the floor and the close.
#include "app/AppDelegate.h"
#include "browser/CameraWindow.h"
#include "platform/core/CameraDevice.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/JobRunner.h"
#include "support/BenchEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <unistd.h>

namespace {

// The camera window itself, found by its name among the program's windows.
QWidget *cameraWindowWidget() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("deviceWindow"))
            return top;
    return nullptr;
}

bool makeCard(const QString &card, int count, bool photos, bool copies) {
    const QString folder = card + QStringLiteral("/DCIM/100TEST");
    QDir().mkpath(folder);
    QStringList sources;
    if (photos) {
        for (const char *name :
             {"wedding.jpg", "Fritest.jpeg", "St James Park.jpg", "IMG_1994.JPG"})
            sources << bench::fixturesFolder() + QStringLiteral("/photos/") + QLatin1String(name);
    } else {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        sources << folder + QStringLiteral("/.source.jpg");
        if (!image.save(sources.first(), "JPEG"))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString target = QStringLiteral("%1/P%2.jpg").arg(folder).arg(i, 5, 10, QChar('0'));
        const QString &source = sources[i % sources.size()];
        // A hard link, or a copy where the fixtures live on another file system.
        if ((copies || ::link(QFile::encodeName(source).constData(),
                              QFile::encodeName(target).constData()) != 0) &&
            !QFile::copy(source, target))
            return false;
    }
    if (!photos)
        QFile::remove(sources.first());
    return true;
}

// Waits for `done`, sleeping in the event loop between events: it wakes for each event and
// at least every 20 ms to look again.
bool waitUntil(const std::function<bool()> &done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// The least the listing's pictures cost: on every core, each file's embedded thumbnail read
// and decoded, or, where it has none, the photo decoded at the scale that fits a cell.
double pictureFloorSeconds(const QString &card, int *made) {
    QStringList files;
    QDirIterator it(card, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    std::atomic<int> pictures{0};
    ensureExiv2Initialised(); // the program's own set-up, thread-safe XMP included
    QElapsedTimer clock;
    clock.start();
    JobRunner::sideBySide(files.size(), 0, [&](qsizetype i) {
        QImage image;
        try {
            auto photo = Exiv2::ImageFactory::open(QFile::encodeName(files[i]).toStdString());
            photo->readMetadata();
            Exiv2::PreviewManager previews(*photo);
            const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
            if (!list.empty()) {
                const Exiv2::PreviewImage preview = previews.getPreviewImage(list.front());
                image.loadFromData(preview.pData(), int(preview.size()));
            }
        } catch (const std::exception &) {
        }
        if (image.isNull()) {
            QImageReader reader(files[i]);
            const QSize size = reader.size();
            if (size.isValid() && (size.width() > 256 || size.height() > 256))
                reader.setScaledSize(size.scaled(256, 256, Qt::KeepAspectRatio));
            image = reader.read();
        }
        if (!image.isNull())
            ++pictures;
    });
    *made = pictures.load();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    const bool quick = bench::takeQuick(argc, argv);
    QTemporaryDir home;
    bench::useHome(home.path());
    // Only the bench's own card: no camera or memory card of the machine joins the run.
    qputenv("PHOTOKESTRY_CAMERA_AUTODETECT", "0");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : quick ? 24 : 3040;
    const bool photos = !(argc > 2 && QByteArray(argv[2]) == "tiny");
    QTemporaryDir cards;
    const QString card = cards.filePath(QStringLiteral("card"));
    if (!makeCard(card, count, photos, quick)) {
        std::fprintf(stderr, "cannot make the card in %s\n", qPrintable(card));
        return 1;
    }

    // The floor first, on a card read once already (as the listing finds it).
    int floorPictures = 0;
    double floor = 0;
    if (!quick) {
        pictureFloorSeconds(card, &floorPictures);
        floor = pictureFloorSeconds(card, &floorPictures);
    }

    AppDelegate d;
    d.launch();
    d.cameraWindow().deviceBrowser()->setAutodetectEnabled(false);
    d.cameraWindow().deviceBrowser()->addFolderDevice(card);
    d.cameraWindow().deviceBrowser()->pollNow();
    const auto ownCard = [&] {
        auto camera = d.cameraWindow().currentCamera();
        return camera && camera->address().port == QStringLiteral("disk:") + card;
    };
    if (!waitUntil(ownCard, 30000)) {
        std::fprintf(stderr, "the folder device did not show up\n");
        return 1;
    }
    auto device = d.cameraWindow().currentCamera();
    d.cameraWindow().ChangeToImportiOSDevicePhoto();

    // The whole listing, with a 10 ms tick measuring the event loop's longest gap.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    double firstItem = -1;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool opened = false, stopped = false;
    double listedAt = -1;
    QObject::connect(device.get(), &PKCameraDevice::didAddItems, [&] {
        if (firstItem < 0 && !d.cameraWindow().photos().isEmpty())
            firstItem = clock.nsecsElapsed() / 1e9;
    });
    QObject::connect(device.get(), &PKCameraDevice::didOpenSession, [&] {
        listedAt = clock.nsecsElapsed() / 1e9;
        opened = true;
    });
    QObject::connect(device.get(), &PKCameraDevice::didStopListing, [&] { stopped = true; });
    clock.start();
    tick.start();
    d.cameraWindow().OpenDeviceAction();
    if (!waitUntil([&] { return opened; }, 600000)) {
        std::fprintf(stderr, "gave up after 600 s (%lld listed)\n",
                     static_cast<long long>(d.cameraWindow().photos().size()));
        return 1;
    }
    const double listed = listedAt;
    tick.stop();
    const qsizetype items = d.cameraWindow().photos().size();
    if (quick) {
        std::printf("camera_items=%lld mode=%s first_item=%d\n", static_cast<long long>(items),
                    photos ? "photos" : "tiny", firstItem >= 0 ? 1 : 0);
        bench::Checks checks;
        checks.expect("first_items", firstItem >= 0);
        checks.expect("camera_items", items == count,
                      QStringLiteral("%1 of %2 listed").arg(items).arg(count));
        // Each of the card's photos once, by its own name.
        QSet<QString> names, wanted;
        for (const IKImageItemPtr &item : d.cameraWindow().photos())
            names.insert(item->fileName);
        for (int i = 0; i < count; ++i)
            wanted.insert(QStringLiteral("P%1.jpg").arg(i, 5, 10, QChar('0')));
        checks.expect("camera_names", names == wanted);
        return checks.exitCode();
    }

    // A second camera over the same card, closed while it lists: from the close to the
    // listing's end, and the items that came after the close.
    cameraWindowWidget()->close();
    d.cameraWindow().deviceBrowser()->removeFolderDevice(card);
    d.cameraWindow().deviceBrowser()->pollNow();
    waitUntil([&] { return d.cameraWindow().cameraCount() == 0; }, 30000);
    d.cameraWindow().deviceBrowser()->addFolderDevice(card);
    d.cameraWindow().deviceBrowser()->pollNow();
    waitUntil(ownCard, 30000);
    auto again = d.cameraWindow().currentCamera();
    stopped = false;
    qsizetype atClose = -1;
    QElapsedTimer sinceClose;
    QObject::connect(again.get(), &PKCameraDevice::didStopListing, [&] { stopped = true; });
    QObject::connect(again.get(), &PKCameraDevice::didAddItems, [&] {
        if (atClose < 0 && d.cameraWindow().photos().size() >= 200) {
            cameraWindowWidget()->close();
            atClose = d.cameraWindow().photos().size();
            sinceClose.start();
        }
    });
    d.cameraWindow().ChangeToImportiOSDevicePhoto();
    d.cameraWindow().OpenDeviceAction();
    waitUntil([&] { return stopped || again->hasOpenSession(); }, 600000);
    const double stopMs = stopped ? sinceClose.nsecsElapsed() / 1e6 : -1;

    std::printf("camera_items=%lld mode=%s\n", static_cast<long long>(items),
                photos ? "photos" : "tiny");
    std::printf("camera_first_items_s=%.3f camera_listed_%s_s=%.3f camera_longest_stall_ms=%lld\n",
                firstItem, bench::sizeKey(count).constData(), listed,
                static_cast<long long>(longest));
    std::printf(
        "camera_picture_floor_s=%.3f camera_floor_pictures=%d camera_listed_over_floor=%.2f\n",
        floor, floorPictures, floor > 0 ? listed / floor : 0.0);
    std::printf("camera_close_to_stop_ms=%.1f camera_items_after_close=%lld\n", stopMs,
                static_cast<long long>(d.cameraWindow().photos().size() - atClose));
    return 0;
}
