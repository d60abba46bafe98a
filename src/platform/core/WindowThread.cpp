#include "platform/core/WindowThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace WindowThread {

namespace {

std::atomic<bool> watching{false};
QMutex mutex;
QStringList offences;

} // namespace

void decoderStarts(const char *what) {
    if (!watching.load(std::memory_order_relaxed))
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // Where it came from: the calls that led here, by their symbols.
    void *frames[12];
    const int count = backtrace(frames, 12);
    char **names = backtrace_symbols(frames, count);
    QStringList path;
    for (int i = 1; names && i < count; ++i) {
        const QString line = QString::fromLocal8Bit(names[i]);
        const QByteArray symbol = line.section(QLatin1Char('('), 1)
                                      .section(QLatin1Char('+'), 0, 0)
                                      .section(QLatin1Char(')'), 0, 0)
                                      .toLatin1();
        if (symbol.isEmpty())
            continue;
        int status = 0;
        char *readable = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
        path << (status == 0 && readable
                     ? QString::fromLocal8Bit(readable).section(QLatin1Char('('), 0, 0)
                     : QString::fromLatin1(symbol));
        std::free(readable);
    }
    std::free(names);
    const QString offence =
        QLatin1String(what) + QStringLiteral(" from ") + path.join(QStringLiteral(" < "));
    QMutexLocker lock(&mutex);
    if (!offences.contains(offence))
        offences << offence;
}

void watch(bool on) {
    watching = on;
}

QStringList takeOffences() {
    QMutexLocker lock(&mutex);
    QStringList out;
    out.swap(offences);
    return out;
}

} // namespace WindowThread
