#include "platform/core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

QString notRegularReason(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("not a regular file (a FIFO)");
    if (S_ISDIR(mode))
        return QStringLiteral("not a regular file (a folder)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("not a regular file (a device)");
    if (S_ISSOCK(mode))
        return QStringLiteral("not a regular file (a socket)");
    return QStringLiteral("not a regular file");
}

// A descriptor open for reading on the regular file at `path`, with its status in `*st`;
// -1 with a reason for anything else.
int openRegular(const QString &path, QString *error, struct stat *st) {
    const QByteArray native = QFile::encodeName(path);
    // Checked before opening too: opening some devices already does something.
    if (::stat(native.constData(), st) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno))), -1;
    if (!S_ISREG(st->st_mode))
        return fail(error, notRegularReason(st->st_mode)), -1;
    // O_NONBLOCK lets the open of a FIFO that took the file's place return at once.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno))), -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        fail(error, notRegularReason(st->st_mode));
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool RegularFile::open(QFile &file, const QString &path, QString *error) {
    if (path.isEmpty())
        return fail(error, QStringLiteral("no file"));
    struct stat st {};
    const int fd = openRegular(path, error, &st);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        fail(error, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

bool RegularFile::isRegular(const QString &path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

RegularFile::OpenFile::~OpenFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<QByteArray> RegularFile::OpenFile::readAgain(QString *error) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        fail(error, QStringLiteral("the file is not open"));
        return std::nullopt;
    }
    // One byte more than the size seen, to see the file end.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(error, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

std::optional<QByteArray> RegularFile::readAll(const QString &path, QString *error,
                                               QByteArray *room, OpenFile *keepOpen) {
    if (path.isEmpty()) {
        fail(error, QStringLiteral("no file"));
        return std::nullopt;
    }
    struct stat st {};
    const int fd = openRegular(path, error, &st);
    if (fd < 0)
        return std::nullopt;
    if (keepOpen) {
        if (keepOpen->fd_ >= 0)
            ::close(keepOpen->fd_);
        keepOpen->fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    if (room && room->isDetached() && room->capacity() > qsizetype(st.st_size)) {
        QByteArray bytes = std::move(*room);
        // One byte more than the size seen, to see the file end.
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                fail(error, QString::fromLocal8Bit(std::strerror(errno)));
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (got < bytes.size()) {
            bytes.truncate(got);
            ::close(fd);
            return bytes;
        }
        // It grew meanwhile: read whole below.
        ::lseek(fd, 0, SEEK_SET);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        fail(error, file.errorString());
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    return bytes;
}
