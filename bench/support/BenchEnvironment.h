#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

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
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0) {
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
