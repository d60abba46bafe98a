#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace bench {

// The shared sample files: $PK_FIXTURES_DIR when set, else the folder the build was given.
inline QString fixturesFolder() {
    return qEnvironmentVariable("PK_FIXTURES_DIR", QStringLiteral(PK_BENCH_FIXTURES));
}

// Points HOME and the XDG folders at `home`, so that a run never reads or writes the user's
// settings, data or Trash. Call before the application object exists.
inline void useHome(const QString &home) {
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
}

// "100k", "1m", "2500": the size a figure's key names, so that runs of other sizes never
// print under one key.
inline QByteArray sizeKey(long long count) {
    if (count >= 1000000 && count % 1000000 == 0)
        return QByteArray::number(count / 1000000) + 'm';
    if (count >= 1000 && count % 1000 == 0)
        return QByteArray::number(count / 1000) + 'k';
    return QByteArray::number(count);
}

inline bool &quickFlag() {
    static bool quick = false;
    return quick;
}

// A quick run (`--quick` among the arguments): small counts, the bench's correctness checks
// and no baselines; ctest runs it, so it judges no time. The argument is taken out of argv,
// so the positional arguments keep their places.
inline bool takeQuick(int &argc, char **argv) {
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], "--quick") != 0) {
            ++i;
            continue;
        }
        // The argument after it moves into place i, so i is looked at again.
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        argv[--argc] = nullptr;
        quickFlag() = true;
    }
    return quickFlag();
}

inline bool quick() {
    return quickFlag();
}

// Every timed side ends with its writes on the disk; a quick run times nothing, and a `sync`
// waits on whatever else the machine is writing.
inline void syncDisks() {
    if (!quick())
        QProcess::execute(QStringLiteral("sync"), {});
}

// The whole of the file at `path`; empty when it cannot be read.
inline QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts `source` at `target`: a hard link, which costs no disk space but shares the source's
// cached pages, or a copy of its own when `copy` is set or the link cannot be made.
inline bool placeFile(const QString &source, const QString &target, bool copy) {
    if (!copy &&
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(source, target);
}

// The milliseconds `work` takes.
inline double timedMs(const std::function<void()> &work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The middle of `values`, or the mean of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Runs the event loop until `done` holds, looking every `ms` milliseconds from a timer, for at
// most `limitMs` when one is given; returns whether `done` held. The loop sleeps between
// events: processEvents with a time returns at once when nothing is pending, so a loop around
// it spins and takes a core from the work it waits for.
inline bool sleepUntil(const std::function<bool()> &done, int ms, int limitMs = -1) {
    bool held = done();
    if (held)
        return true;
    const QDeadlineTimer deadline(limitMs); // a negative time never expires
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || deadline.hasExpired())
            loop.quit();
    });
    timer.start(ms);
    loop.exec();
    return held;
}

// The longest the event loop went without a turn while the meter runs: a 10 ms tick notes the
// widest gap between two of its turns.
class StallMeter {
  public:
    StallMeter() {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, &tick_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        last_ = longest_ = 0;
        clock_.start();
        tick_.start();
    }
    void stop() { tick_.stop(); }
    double longestMs() const { return longest_ / 1e6; }

  private:
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

// A quick run's checks, one line each ("check NAME=ok" or "check NAME=FAILED: detail"); the
// run fails when any did not hold.
class Checks {
  public:
    bool expect(const char *name, bool holds, const QString &detail = QString()) {
        failures_ += holds ? 0 : 1;
        std::printf("check %s=%s%s\n", name, holds ? "ok" : "FAILED",
                    holds || detail.isEmpty() ? "" : qPrintable(QStringLiteral(": ") + detail));
        std::fflush(stdout);
        return holds;
    }
    // The exit code of the run: non-zero when a check failed.
    int exitCode() const { return failures_ == 0 ? 0 : 1; }

  private:
    int failures_ = 0;
};

} // namespace bench
