// Library exports: 1,000 photos of Test-13.0.0 grown to 2,000 assets, each original its own
// file, exported plain (byte copies, flat) and with the library's metadata written into each
// copy, both against `cp` of the same originals into one folder and one `sync`, in three
// rounds of one run. `--quick`: 10 photos out of 20 assets, one round without `cp`, and each
// copy checked: the plain one byte for byte, the other for the library's camera date.
#include "app/AppDelegate.h"
#include "export/core/LibraryMetadataExport.h"
#include "export/core/PlainExport.h"
#include "library/core/LibraryWorkingCopy.h"
#include "platform/core/ImageSource.h"
#include "platform/core/PhotosApplication.h"
#include "platform/core/Workspace.h"
#include "shell/core/Settings.h"
#include "support/BenchEnvironment.h"
#include "support/BenchLibraries.h"
#include "support/LibraryBenchGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
using bench::choose;
using bench::copyPackage;

// `cp` of every source into `folder` under a name of its own, then one `sync`.
double timeCp(const QStringList &sources, const QString &folder) {
    QDir().mkpath(folder);
    bench::syncDisks();
    QElapsedTimer t;
    t.start();
    QStringList args{QStringLiteral("-t"), folder};
    args << sources;
    QProcess::execute(QStringLiteral("cp"), args);
    bench::syncDisks();
    return t.nsecsElapsed() / 1e9;
}

template <typename Export> double timeExport(Export run, int *written, ExportReport *report) {
    bench::syncDisks();
    QElapsedTimer t;
    t.start();
    *report = run();
    bench::syncDisks();
    *written = report->writtenCount();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv) {
    const bool quick = bench::takeQuick(argc, argv);
    const int exporting = argc > 1 ? std::atoi(argv[1]) : quick ? 10 : 1000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useHome(home.path());
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    FakePhotosApplication nobody;
    setPhotosApplication(&nobody);
    Workspace::setUrlOpener([](const QUrl &) { return true; });
    userDefaults()->setValue(QLatin1String(SettingsKey::ExampleAlertSuppress), true);

    const QString library = copyPackage(QStringLiteral("Test-13.0.0"), scratch.path() + "/lib");
    commitDB(library + QStringLiteral("/database/Photos.sqlite"));
    const QString photo = scratch.path() + QStringLiteral("/photo.jpg");
    QFile::copy(bench::fixturesFolder() + QStringLiteral("/photos/St James Park.jpg"), photo);
    const bench::GeneratedLibrary grown = bench::growLibrary(library, exporting * 2, photo);
    if (!grown.ok) {
        std::fprintf(stderr, "generator: %s\n", qPrintable(grown.error));
        return 1;
    }
    AppDelegate d;
    d.launch();
    choose(d, library);
    // Each original its own file: the page cache would serve one file for all.
    const QList<int> rows = bench::photosWithOwnOriginals(d, exporting, 1, photo);
    const QList<IKImageItemPtr> &shown = d.library().photoLibBroserArray;
    QStringList sources;
    for (int row : rows)
        sources << shown.at(row)->filePath;
    const QList<ExportEntry> entries = snapshotSelection(shown, rows);

    // The disk is shared: every side runs in each of three rounds, each into folders of its
    // own, and the medians are compared.
    std::vector<double> cpRounds, plainRounds, metadataRounds;
    int plainWritten = 0, metadataWritten = 0;
    bool allWritten = true;
    bench::Checks checks;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        const QString cp = scratch.path() + QStringLiteral("/cp%1").arg(round);
        if (!quick)
            cpRounds.push_back(timeCp(sources, cp));
        PlainExportSettings plain;
        plain.storageFolder = scratch.path() + QStringLiteral("/plain%1").arg(round);
        ExportReport plainReport, metadataReport;
        plainRounds.push_back(timeExport([&] { return exportPlainCopies(entries, plain); },
                                         &plainWritten, &plainReport));
        LibraryExportSettings withMetadata;
        withMetadata.storageFolder = scratch.path() + QStringLiteral("/metadata%1").arg(round);
        metadataRounds.push_back(
            timeExport([&] { return exportWithLibraryMetadata(entries, withMetadata); },
                       &metadataWritten, &metadataReport));
        allWritten = allWritten && plainWritten == rows.size() && metadataWritten == rows.size();
        if (quick) {
            // Every original is a copy of `photo`; the library's camera date of each entry is
            // what its copy with metadata reads back.
            const QByteArray original = bench::readFile(photo);
            int same = 0, dated = 0;
            for (const ExportOutcome &o : plainReport.photos)
                same += !o.outputPath.isEmpty() && bench::readFile(o.outputPath) == original;
            for (qsizetype i = 0; i < metadataReport.photos.size() && i < entries.size(); ++i) {
                const PRPicFileInfo *r = entries[i].item->photoLibFileNode.get();
                const QString wanted =
                    r ? QString(r->cameraDate.text()).replace(QLatin1Char('-'), QLatin1Char(':'))
                      : QString();
                const QString got = ImageSource::exifDictionary(
                                        bench::readFile(metadataReport.photos[i].outputPath))
                                        .value(QStringLiteral("DateTimeOriginal"))
                                        .toString();
                dated += !wanted.isEmpty() && got == wanted;
            }
            std::printf("photos=%lld plain_written=%d plain_same_bytes=%d metadata_written=%d "
                        "metadata_dated=%d\n",
                        qlonglong(rows.size()), plainWritten, same, metadataWritten, dated);
            checks.expect("photos", rows.size() == exporting);
            checks.expect("plain_written", plainWritten == rows.size(),
                          plainReport.notWritten().join(QLatin1String("; ")));
            checks.expect("plain_same_bytes", same == rows.size());
            checks.expect("metadata_written", metadataWritten == rows.size(),
                          metadataReport.notWritten().join(QLatin1String("; ")));
            checks.expect("metadata_camera_date", dated == rows.size());
        }
        for (const QString &folder : {cp, plain.storageFolder, withMetadata.storageFolder})
            QDir(folder).removeRecursively();
    }
    if (quick) {
        setPhotosApplication(nullptr);
        return checks.exitCode();
    }
    const double cpSeconds = bench::median(cpRounds), plainSeconds = bench::median(plainRounds),
                 metadataSeconds = bench::median(metadataRounds);
    const auto ratio = [cpSeconds](double s) { return cpSeconds > 0 ? s / cpSeconds : 0.0; };

    std::printf("photos=%lld plain_written=%d metadata_written=%d (last round)\n",
                qlonglong(rows.size()), plainWritten, metadataWritten);
    std::printf("medians of 3 rounds: export_s=%.3f plain_s=%.3f cp_sync_s=%.3f\n", metadataSeconds,
                plainSeconds, cpSeconds);
    std::printf("export_vs_cp=%.2f (goal <= 0.90) plain_vs_cp=%.2f (goal <= 0.90)\n",
                ratio(metadataSeconds), ratio(plainSeconds));
    setPhotosApplication(nullptr);
    return allWritten ? 0 : 1;
}
