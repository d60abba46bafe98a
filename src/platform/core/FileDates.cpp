#include "platform/core/FileDates.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

qint64 msecsOf(const struct timespec &t) {
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Our creation-date attribute of `native` as we write it (ISO 8601 in UTC, with
// milliseconds); empty when it has none that reads as a date. A date in UTC or with an
// offset is turned into UTC without asking the time zone: that lookup serialises the
// threads of a batch.
QByteArray storedCreation(const QByteArray &native) {
    char buffer[128];
    const ssize_t n =
        getxattr(native.constData(), FileDates::kCreationAttribute, buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    const QDateTime stored =
        QDateTime::fromString(QString::fromLatin1(buffer, int(n)), Qt::ISODateWithMs);
    return stored.isValid() ? stored.toUTC().toString(Qt::ISODateWithMs).toLatin1() : QByteArray();
}

// Gives `native` the times `times` (access, modification), then checks that its file system
// kept the modification time: some take a date they cannot hold (FAT: 1980 to 2107) or one
// they ignore without a word. FAT keeps two seconds at a time.
bool putTimes(const QByteArray &native, const struct timespec times[2], QString *error) {
    if (utimensat(AT_FDCWD, native.constData(), times, 0) != 0)
        return fail(error, errnoText());
    struct stat kept {};
    const bool read = stat(native.constData(), &kept) == 0;
    if (read && std::abs(msecsOf(kept.st_mtim) - msecsOf(times[1])) <= 2000)
        return true;
    const QDateTime wanted = QDateTime::fromMSecsSinceEpoch(msecsOf(times[1]));
    const QDateTime held =
        read ? QDateTime::fromMSecsSinceEpoch(msecsOf(kept.st_mtim)) : QDateTime();
    return fail(error, QStringLiteral("the file system did not keep the date %1 (it holds %2)")
                           .arg(wanted.toString(Qt::ISODate), held.toString(Qt::ISODate)));
}

} // namespace

QDateTime FileDates::creationDate(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    char buffer[128];
    const ssize_t n = getxattr(native.constData(), kCreationAttribute, buffer, sizeof buffer - 1);
    if (n > 0) {
        const QDateTime stored =
            QDateTime::fromString(QString::fromLatin1(buffer, int(n)), Qt::ISODateWithMs);
        if (stored.isValid())
            return stored.toLocalTime();
    }
    struct statx sx {};
    if (statx(AT_FDCWD, native.constData(), 0, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME)) {
        return QDateTime::fromMSecsSinceEpoch(qint64(sx.stx_btime.tv_sec) * 1000 +
                                              sx.stx_btime.tv_nsec / 1000000);
    }
    return {};
}

QDateTime FileDates::modificationDate(const QString &path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1000000);
}

bool FileDates::keepsCreationDates(const QString &path) {
    char value[1];
    return getxattr(QFile::encodeName(path).constData(), kCreationAttribute, value, 0) >= 0 ||
           errno != ENOTSUP;
}

bool FileDates::setCreationDate(const QString &path, const QDateTime &date, QString *error) {
    if (!date.isValid())
        return fail(error, QStringLiteral("no date"));
    const QByteArray value = date.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    if (setxattr(QFile::encodeName(path).constData(), kCreationAttribute, value.constData(),
                 size_t(value.size()), 0) != 0 &&
        errno != ENOTSUP)
        return fail(error, errnoText());
    return true;
}

bool FileDates::setModificationDate(const QString &path, const QDateTime &date, QString *error) {
    if (!date.isValid())
        return fail(error, QStringLiteral("no date"));
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (stat(native.constData(), &before) != 0)
        return fail(error, errnoText());
    const qint64 ms = date.toMSecsSinceEpoch();
    struct timespec times[2];
    // The access time as it is: FUSE drivers of the older library (exFAT, FAT) set no time
    // unless they are given both.
    times[0] = before.st_atim;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long((ms % 1000) * 1000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000L;
    }
    return putTimes(native, times, error);
}

bool FileDates::setDates(const QString &path, const QDateTime &date, QString *error) {
    return setCreationDate(path, date, error) && setModificationDate(path, date, error);
}

bool FileDates::copyDates(const QString &source, const QString &target, QString *error) {
    // One look at the source gives all its times. They are copied as the system keeps them,
    // never through a QDateTime in local time, which asks the time zone each time.
    const QByteArray from = QFile::encodeName(source);
    struct statx sx {};
    if (statx(AT_FDCWD, from.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_MTIME))
        return fail(error, QStringLiteral("the source's dates cannot be read"));
    QByteArray created = storedCreation(from);
    if (created.isEmpty() && (sx.stx_mask & STATX_BTIME))
        created = QDateTime::fromMSecsSinceEpoch(
                      qint64(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000, Qt::UTC)
                      .toString(Qt::ISODateWithMs)
                      .toLatin1();
    const QByteArray to = QFile::encodeName(target);
    if (!created.isEmpty() &&
        setxattr(to.constData(), kCreationAttribute, created.constData(), size_t(created.size()),
                 0) != 0 &&
        errno != ENOTSUP)
        return fail(error, errnoText());
    // The source's access time too, as `cp -p` gives it: FUSE drivers of the older library
    // (exFAT, FAT) set no time unless they are given both.
    const struct timespec times[2] = {{time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)},
                                      {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)}};
    return putTimes(to, times, error);
}
