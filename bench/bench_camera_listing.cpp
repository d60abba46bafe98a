// Listing a camera of 3,040 photos (a "Directory Browse" folder): the time until the first
// items show and until all are listed, against the floor of the same pictures made on every
// core (each file's embedded thumbnail read and decoded, or a reduced decode where it has
// none); the longest the window's event loop went without a turn meanwhile; and how long
// closing the camera window takes to stop a listing.
// The photos are copies, each with its own bytes, of the fixture photos given an Exif thumbnail
// as a camera writes one (`photos`, the default), or of one tiny JPEG made here (`tiny`). Each
// side starts cold: the card's pages are dropped before it, and the bytes it read are printed.
// `--quick`: 24 photos, listed once and counted, without the floor and the close.
#include "app/AppDelegate.h"
#include "browser/CameraWindow.h"
#include "platform/core/CameraDevice.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/JobRunner.h"
#include "support/BenchEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The camera window itself, found by its name among the program's windows.
QWidget *cameraWindowWidget() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("deviceWindow"))
            return top;
    return nullptr;
}

// A fixture photo with a 160-pixel Exif thumbnail of its own picture, as cameras write them.
QByteArray withThumbnail(const QString &path) {
    try {
        auto photo = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        photo->readMetadata();
        QImage picture(path);
        if (picture.isNull())
            return {};
        QByteArray thumb;
        QBuffer buffer(&thumb);
        buffer.open(QIODevice::WriteOnly);
        picture.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(&buffer, "JPEG", 85);
        Exiv2::ExifThumb(photo->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                              long(thumb.size()));
        photo->writeMetadata();
        return bench::readFile(path);
    } catch (const std::exception &) {
        return {};
    }
}

bool makeCard(const QString &card, int count, bool photos) {
    const QString folder = card + QStringLiteral("/DCIM/100TEST");
    QDir().mkpath(folder);
    QList<QByteArray> sources;
    const QString scratch = card + QStringLiteral("/.source.jpg");
    if (photos) {
        for (const char *name :
             {"wedding.jpg", "Fritest.jpeg", "St James Park.jpg", "IMG_1994.JPG"}) {
            QFile::remove(scratch);
            if (!QFile::copy(bench::fixturesFolder() + QStringLiteral("/photos/") +
                                 QLatin1String(name),
                             scratch))
                return false;
            QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner);
            sources << withThumbnail(scratch);
            if (sources.last().isEmpty())
                return false;
        }
    } else {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QBuffer buffer(&sources.emplace_back());
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG"))
            return false;
    }
    QFile::remove(scratch);
    for (int i = 0; i < count; ++i) {
        QFile target(QStringLiteral("%1/P%2.jpg").arg(folder).arg(i, 5, 10, QChar('0')));
        if (!target.open(QIODevice::WriteOnly) ||
            target.write(sources[i % sources.size()]) != sources[i % sources.size()].size())
            return false;
    }
    bench::syncDisks();
    return true;
}

QStringList cardFiles(const QString &card) {
    QStringList files;
    QDirIterator it(card, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Drops the card's pages from the page cache, as a card just put in holds none.
void dropPages(const QStringList &files) {
    for (const QString &path : files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The bytes this process has read so far: from the drive (`read_bytes`, what a cold card
// costs) and through read calls whatever their source (`rchar`).
struct BytesRead {
    qint64 fromDrive = 0, throughCalls = 0;
};
BytesRead bytesRead() {
    BytesRead b;
    for (const QByteArray &line : bench::readFile(QStringLiteral("/proc/self/io")).split('\n')) {
        if (line.startsWith("read_bytes:"))
            b.fromDrive = line.mid(11).trimmed().toLongLong();
        else if (line.startsWith("rchar:"))
            b.throughCalls = line.mid(6).trimmed().toLongLong();
    }
    return b;
}
BytesRead operator-(const BytesRead &a, const BytesRead &b) {
    return {a.fromDrive - b.fromDrive, a.throughCalls - b.throughCalls};
}

// The least the listing's pictures cost: on every core, each file's embedded thumbnail read
// and decoded, or, where it has none, the photo decoded at the scale that fits a cell.
double pictureFloorSeconds(const QStringList &files, int *made) {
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
    if (!makeCard(card, count, photos)) {
        std::fprintf(stderr, "cannot make the card in %s\n", qPrintable(card));
        return 1;
    }

    // The floor before and after the listing, each cold as the listing is.
    const QStringList files = cardFiles(card);
    int floorPictures = 0;
    double floorBefore = 0;
    BytesRead before, floorRead;
    if (!quick) {
        dropPages(files);
        before = bytesRead();
        floorBefore = pictureFloorSeconds(files, &floorPictures);
        floorRead = bytesRead() - before;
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
    if (!bench::sleepUntil(ownCard, 20, 30000)) {
        std::fprintf(stderr, "the folder device did not show up\n");
        return 1;
    }
    auto device = d.cameraWindow().currentCamera();
    d.cameraWindow().ChangeToImportiOSDevicePhoto();

    // The whole listing, with the event loop's longest gap.
    QElapsedTimer clock;
    bench::StallMeter stall;
    double firstItem = -1;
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
    dropPages(files);
    before = bytesRead();
    clock.start();
    stall.start();
    d.cameraWindow().OpenDeviceAction();
    if (!bench::sleepUntil([&] { return opened; }, 20, 600000)) {
        std::fprintf(stderr, "gave up after 600 s (%lld listed)\n",
                     static_cast<long long>(d.cameraWindow().photos().size()));
        return 1;
    }
    const double listed = listedAt;
    const BytesRead listingRead = bytesRead() - before;
    stall.stop();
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
    bench::sleepUntil([&] { return d.cameraWindow().cameraCount() == 0; }, 20, 30000);
    d.cameraWindow().deviceBrowser()->addFolderDevice(card);
    d.cameraWindow().deviceBrowser()->pollNow();
    bench::sleepUntil(ownCard, 20, 30000);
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
    bench::sleepUntil([&] { return stopped || again->hasOpenSession(); }, 20, 600000);
    const double stopMs = stopped ? sinceClose.nsecsElapsed() / 1e6 : -1;

    dropPages(files);
    const double floorAfter = pictureFloorSeconds(files, &floorPictures);
    const double floor = (floorBefore + floorAfter) / 2;

    std::printf("camera_items=%lld mode=%s\n", static_cast<long long>(items),
                photos ? "photos" : "tiny");
    std::printf("camera_first_items_s=%.3f camera_listed_%s_s=%.3f camera_longest_stall_ms=%lld\n",
                firstItem, bench::sizeKey(count).constData(), listed,
                static_cast<long long>(stall.longestMs()));
    std::printf("camera_picture_floor_s=%.3f (%.3f before, %.3f after) camera_floor_pictures=%d\n",
                floor, floorBefore, floorAfter, floorPictures);
    std::printf("camera_listed_over_floor=%.2f goal<=2.00 camera_first_items_goal_s<=0.300\n",
                floor > 0 ? listed / floor : 0.0);
    std::printf("camera_listing_read_mb=%.1f (%.1f through calls) camera_floor_read_mb=%.1f "
                "(%.1f through calls)\n",
                listingRead.fromDrive / 1e6, listingRead.throughCalls / 1e6,
                floorRead.fromDrive / 1e6, floorRead.throughCalls / 1e6);
    std::printf("camera_close_to_stop_ms=%.1f camera_items_after_close=%lld\n", stopMs,
                static_cast<long long>(d.cameraWindow().photos().size() - atClose));
    return 0;
}
