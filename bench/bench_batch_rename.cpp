// The local rename job over 5,000 distinct small photos, all named "Trip" without a counter,
// so that every name clashes, into an empty storage folder; timed beside `cp -p` of the same
// files, each side ending with a `sync`, in three rounds of the same run. The outputs are then
// counted by content: nothing may be lost. `--quick`: 20 photos, one round, no `cp`, and the
// outputs checked.
#include "batch/core/BatchRename.h"
#include "support/BenchEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QSet<QByteArray> contentsOf(const QString &folder) {
    QSet<QByteArray> hashes;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        hashes.insert(
            QCryptographicHash::hash(bench::readFile(f.filePath()), QCryptographicHash::Sha1));
    return hashes;
}
} // namespace

int main(int argc, char **argv) {
    const bool quick = bench::takeQuick(argc, argv);
    QTemporaryDir home;
    bench::useHome(home.path());
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : quick ? 20 : 5000;
    const QString fixture = bench::fixturesFolder() + "/photos/Fritest.jpeg";
    const QByteArray jpeg = bench::readFile(fixture);
    if (jpeg.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fixture));
        return 1;
    }
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    QDir().mkpath(in);
    QList<batchrename::Photo> photos;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Each its own bytes after the end marker, so the outputs can be told apart.
        const QString name = QStringLiteral("IMG_%1.jpeg").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(in + "/" + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg + QByteArray::number(i)) < 0)
            return 1;
        photos << batchrename::Photo{f.fileName(), name};
        files << f.fileName();
    }
    const QSet<QByteArray> wanted = contentsOf(in);
    bench::syncDisks();

    // The disk is shared: both sides run in each of three rounds, each into folders of its
    // own, and the medians are compared.
    std::vector<double> cpRounds, renameRounds;
    int failed = 0, lost = 0;
    qsizetype filesOut = 0, namedTrip = 0;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        const QString cp = dir.filePath(QStringLiteral("cp%1").arg(round));
        const QString out = dir.filePath(QStringLiteral("out%1").arg(round));
        QDir().mkpath(cp);
        QDir().mkpath(out);
        bench::syncDisks();
        QElapsedTimer t;
        t.start();
        if (!quick) {
            QProcess::execute("cp", QStringList{"-p"} + files + QStringList{cp});
            bench::syncDisks();
            cpRounds.push_back(t.nsecsElapsed() / 1e9);
        }

        batchrename::Settings settings;
        settings.storage = out;
        settings.naming.useCustomName = true;
        settings.naming.customText = QStringLiteral("Trip");
        JobRunner runner;
        bench::syncDisks();
        t.restart();
        if (!batchrename::start(runner, settings, photos)) {
            std::fprintf(stderr, "the rename job did not start\n");
            return 1;
        }
        const QList<JobResult> results = runner.waitForResults();
        // The job syncs what it writes; the same closing `sync` as cp's.
        bench::syncDisks();
        renameRounds.push_back(t.nsecsElapsed() / 1e9);
        for (const JobResult &r : results)
            if (!r.ok && failed++ < 3)
                std::fprintf(stderr, "not renamed: %s\n", qPrintable(r.reason));
        const QSet<QByteArray> got = contentsOf(out);
        lost += int((wanted - got).size());
        const QStringList names = QDir(out).entryList(QDir::Files);
        filesOut = names.size();
        namedTrip = std::count_if(names.begin(), names.end(), [](const QString &n) {
            return n.startsWith(QLatin1String("Trip"));
        });
        QDir(cp).removeRecursively();
        QDir(out).removeRecursively();
    }
    if (quick) {
        std::printf("renamed=%d failed=%d files_out=%lld named_trip=%lld lost=%d\n", count - failed,
                    failed, qlonglong(filesOut), qlonglong(namedTrip), lost);
        bench::Checks checks;
        checks.expect("renamed", failed == 0);
        checks.expect("files_out", filesOut == count);
        checks.expect("named", namedTrip == count);
        checks.expect("lost", lost == 0);
        return checks.exitCode();
    }
    const double renameSeconds = bench::median(renameRounds), cpSeconds = bench::median(cpRounds);
    std::printf("renamed=%d failed=%d files_out=%lld (last round)\n", count - failed, failed,
                qlonglong(filesOut));
    std::printf("medians of 3 rounds: rename_s=%.3f cp_s=%.3f rename_vs_cp=%.2f (goal <= 0.80) "
                "photos=%d lost=%d\n",
                renameSeconds, cpSeconds, renameSeconds / cpSeconds, count, lost);
    return lost == 0 && failed == 0 ? 0 : 1;
}
