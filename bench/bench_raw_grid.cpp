// A folder of 200 camera RAWs in the grid: the time until every cell has its picture, the
// longest the window's thread went without answering while they loaded, and what running
// LibRaw apart costs: the helper programs the grid started, and one reading of each RAW's
// preview through a helper beside the same reading by LibRaw in this process, as the program
// did before it ran LibRaw apart, the two sides taking turns to go first, medians of 3 rounds.
// The RAWs are hard links to the camera fixtures under distinct names, so the grid's reads are
// warm: links share the cached pages of the file they name. `--quick`: a copy of each RAW,
// every cell checked to be answered, and each RAW's preview through a helper checked to be the
// one LibRaw gives in this process.
#include "app/AppDelegate.h"
#include "app/core/LaunchArguments.h"
#include "browser/LocalPhotoModel.h"
#include "browser/MainWindowController.h"
#include "platform/core/RawHelper.h"
#include "platform/core/Workspace.h"
#include "support/BenchBrowser.h"
#include "support/BenchEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <libraw/libraw.h>
#include <vector>

namespace {

// LibRaw's reading of a preview in this process, as a helper does it, the bytes copied out as
// a helper writes them; empty when LibRaw gave none.
QByteArray inProcessPreview(const QByteArray &raw) {
    QByteArray out;
    libraw_data_t *data = libraw_init(0);
    if (libraw_open_buffer(data, const_cast<char *>(raw.constData()), size_t(raw.size())) ==
            LIBRAW_SUCCESS &&
        libraw_unpack_thumb(data) == LIBRAW_SUCCESS) {
        int rc = 0;
        libraw_processed_image_t *thumb = libraw_dcraw_make_mem_thumb(data, &rc);
        if (thumb) {
            out = QByteArray(reinterpret_cast<const char *>(thumb->data),
                             qsizetype(thumb->data_size));
            libraw_dcraw_clear_mem(thumb);
        }
    }
    libraw_close(data);
    return out;
}

} // namespace

int main(int argc, char **argv) {
    const bool quick = bench::takeQuick(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    pinLocalTimeZone();
    QTemporaryDir home;
    bench::useHome(home.path());
    QApplication app(argc, argv);
    const QStringList raws{"CanonRaw.cr3", "DNG.dng",       "IMG_1361.dng",
                           "Nikon.nef",    "Panasonic.rw2", "FujiFilm.raf"};
    const int count = argc > 1 ? std::atoi(argv[1]) : quick ? int(raws.size()) : 200;
    const QString cameras = bench::fixturesFolder() + QStringLiteral("/cameras");
    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        const QString name = raws[i % raws.size()];
        const QString target =
            dir.filePath(QStringLiteral("%1_%2").arg(i, 4, 10, QLatin1Char('0')).arg(name));
        if (!bench::placeFile(cameras + "/" + name, target, quick)) {
            std::fprintf(stderr, "cannot place %s\n", qPrintable(target));
            return 1;
        }
    }

    Workspace::setUrlOpener([](const QUrl &) { return true; });
    AppDelegate d;
    d.launch();
    d.window->show();
    LocalPhotoModel *model = bench::localPhotoModel(d);

    const RawHelper::Cost before = RawHelper::cost();
    QElapsedTimer t;
    bench::StallMeter stall;
    t.start();
    stall.start();
    d.mainWindowController().importPhotosItemThreader({dir.path()});
    bool asked = false;
    double gridDone = -1;
    const bool done = bench::sleepUntil(
        [&] {
            // What a grid showing every cell asks for: each one's picture, once.
            if (!asked && d.localLists().localPhotoItemArray.size() == count) {
                for (int i = 0; i < count; ++i)
                    model->data(model->index(i), Qt::DecorationRole);
                asked = true;
            }
            if (asked && model->thumbnailsPending() == 0)
                gridDone = t.nsecsElapsed() / 1e9;
            return gridDone >= 0;
        },
        5, 600000);
    stall.stop();
    if (!done) {
        std::fprintf(stderr, "gave up after 600 s (%lld listed, %d ready)\n",
                     qlonglong(d.localLists().localPhotoItemArray.size()),
                     model->thumbnailsReady());
        return 1;
    }
    const RawHelper::Cost after = RawHelper::cost();
    if (quick) {
        // The cut-down fixtures mostly have no picture to show: each cell is answered, and
        // each RAW's preview, or its absence, is the same through a helper as in this process.
        const int pictures = bench::picturesShown(*model, count);
        QStringList differ;
        int previews = 0;
        for (const QString &name : raws) {
            const QByteArray raw = bench::readFile(cameras + "/" + name);
            const RawHelper::Answer a = RawHelper::run(QStringLiteral("thumb"), raw);
            const QByteArray own = inProcessPreview(raw);
            const QByteArray helped = a.answered() ? a.payload : QByteArray();
            previews += !helped.isEmpty();
            if (raw.isEmpty() || helped != own)
                differ << name;
        }
        std::printf("raws=%d cells_ready=%d cells_pending=%d pictures=%d previews=%d "
                    "previews_differ=%lld\n",
                    count, model->thumbnailsReady(), model->thumbnailsPending(), pictures, previews,
                    qlonglong(differ.size()));
        bench::Checks checks;
        checks.expect("cells_answered",
                      model->thumbnailsReady() == count && model->thumbnailsPending() == 0);
        checks.expect("previews_read", previews > 0);
        checks.expect("helper_as_in_process", differ.isEmpty(), differ.join(QLatin1String(", ")));
        return checks.exitCode();
    }
    std::printf("raws=%d grid_s=%.3f cells_ready=%d longest_window_stall_ms=%.1f\n", count,
                gridDone, model->thumbnailsReady(), stall.longestMs());
    std::printf("grid_helper_runs=%d grid_helper_s=%.3f\n", after.runs - before.runs,
                (after.nanoseconds - before.nanoseconds) / 1e9);

    // One preview of each kind of RAW, three times, through a helper and in this process; the
    // side that goes first changes each round, so that neither always finds the other's pages
    // and caches. The extra is the median of each round's difference.
    std::vector<double> helperMs, inProcessMs, extraMs;
    int round = 0;
    for (const QString &name : raws) {
        const QByteArray raw = bench::readFile(cameras + "/" + name);
        if (raw.isEmpty())
            continue;
        for (int i = 0; i < 3; ++i, ++round) {
            const auto helper = [&] {
                return bench::timedMs([&] { RawHelper::run(QStringLiteral("thumb"), raw); });
            };
            const auto inProcess = [&] { return bench::timedMs([&] { inProcessPreview(raw); }); };
            double h = 0, p = 0;
            if (round % 2 == 0) {
                h = helper();
                p = inProcess();
            } else {
                p = inProcess();
                h = helper();
            }
            helperMs.push_back(h);
            inProcessMs.push_back(p);
            extraMs.push_back(h - p);
        }
    }
    std::printf("preview_helper_ms=%.2f preview_in_process_ms=%.2f helper_extra_ms=%.2f\n",
                bench::median(helperMs), bench::median(inProcessMs), bench::median(extraMs));
    return 0;
}
