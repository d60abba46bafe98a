#include "platform/core/RawHelper.h"
#include "platform/core/WindowThread.h"

#include "base/Logging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace RawHelper {

namespace {

std::atomic<int> quickDeadline{10000}, developDeadline{60000};
std::atomic<int> runs{0};
std::atomic<qint64> spent{0};

// The helper beside the program once installed, else the one this build made.
QString helperPath() {
    const QByteArray given = qgetenv("PHOTOKESTRY_RAW_HELPER");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    if (QCoreApplication::instance()) {
        const QString beside =
            QCoreApplication::applicationDirPath() + QStringLiteral("/photokestry-raw");
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
#ifdef PK_RAW_HELPER
    return QStringLiteral(PK_RAW_HELPER);
#else
    return QStringLiteral("photokestry-raw");
#endif
}

// A file in memory the helper reads or writes, gone with its last descriptor.
struct MemoryFile {
    int fd = -1;
    explicit MemoryFile(const char *name) : fd(memfd_create(name, MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (fd >= 0)
            ::close(fd);
    }
    bool write(const QByteArray &bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done),
                                       off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    QByteArray readAll() const {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (size <= 0)
            return {};
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n =
                ::pread(fd, out.data() + done, size_t(out.size() - done), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            done += n;
        }
        return out;
    }
};

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        for (int fd : {read, write})
            if (fd >= 0)
                ::close(fd);
    }
};

quint64 be32(const QByteArray &b, qsizetype i) {
    return (quint64(uchar(b[i])) << 24) | (quint64(uchar(b[i + 1])) << 16) |
           (quint64(uchar(b[i + 2])) << 8) | quint64(uchar(b[i + 3]));
}

// Whether the boxes of an ISO media file (a CR3) hold together from `from` to `to`: each box's
// size, 32 bits or the 64 that its size of 1 announces, inside its parent, and the boxes of the
// containers a reader walks into likewise. LibRaw walks into one that does not and never comes
// back.
bool boxesHold(const QByteArray &b, qsizetype from, qsizetype to, int depth) {
    if (depth > 16)
        return false;
    static const QList<QByteArray> containers = {"moov", "trak", "mdia", "minf", "stbl", "dinf",
                                                 "udta", "edts", "mvex", "moof", "traf", "iprp",
                                                 "ipco"};
    qsizetype at = from;
    while (at < to) {
        if (to - at < 8)
            return false;
        quint64 size = be32(b, at);
        qsizetype header = 8;
        if (size == 1) {
            if (to - at < 16)
                return false;
            size = (be32(b, at + 8) << 32) | be32(b, at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        if (size < quint64(header) || size > quint64(to - at))
            return false;
        const QByteArray type = b.mid(at + 4, 4);
        const qsizetype end = at + qsizetype(size);
        if (containers.contains(type) && !boxesHold(b, at + header, end, depth + 1))
            return false;
        if (type == "meta" && size >= quint64(header) + 4 &&
            !boxesHold(b, at + header + 4, end, depth + 1))
            return false;
        at = end;
    }
    return true;
}

bool boxTypeByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// LibRaw also walks into boxes of its own makers' kinds that no box list names. Where it meets
// a box whose size field says "64 bits follow" and those bits say less than the header, or so
// much that its position wraps round, it steps on the spot for ever: any such header outside
// the media data refuses the file, wherever it sits.
bool noStallingHeader(const QByteArray &b) {
    qsizetype at = 0;
    while (at + 8 <= b.size()) {
        quint64 size = be32(b, at);
        qsizetype header = 8;
        if (size == 1 && at + 16 <= b.size()) {
            size = (be32(b, at + 8) << 32) | be32(b, at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(b.size() - at);
        }
        if (size < quint64(header) || size > quint64(b.size() - at))
            return false; // boxesHold refuses these already
        const qsizetype end = at + qsizetype(size);
        if (b.mid(at + 4, 4) != "mdat") {
            for (qsizetype i = at + header; i + 16 <= end; ++i) {
                if (b[i] != 0 || b[i + 1] != 0 || b[i + 2] != 0 || b[i + 3] != 1 ||
                    !boxTypeByte(b[i + 4]) || !boxTypeByte(b[i + 5]) || !boxTypeByte(b[i + 6]) ||
                    !boxTypeByte(b[i + 7]))
                    continue;
                const quint64 wide = (be32(b, i + 8) << 32) | be32(b, i + 12);
                if (wide < 16 || wide > (quint64(1) << 62))
                    return false;
            }
        }
        at = end;
    }
    return true;
}

Answer failed(const QString &why) {
    Answer a;
    a.ending = Answer::Ending::Failed;
    a.reason = why;
    return a;
}

} // namespace

QString tooLongReason() {
    return QStringLiteral("reading this RAW file did not finish: it may be damaged");
}

void setDeadlines(int quickMs, int developMs) {
    quickDeadline = quickMs > 0 ? quickMs : 10000;
    developDeadline = developMs > 0 ? developMs : 60000;
}

Cost cost() {
    return {runs.load(), spent.load()};
}

Answer run(const QString &operation, const QByteArray &data, const QString &option) {
    WindowThread::decoderStarts("LibRaw");
    // A box tree that does not hold together is refused before any reader walks into it.
    if (data.size() >= 12 && data.mid(4, 4) == "ftyp" &&
        (!boxesHold(data, 0, data.size(), 0) || !noStallingHeader(data))) {
        Answer refused;
        refused.ending = Answer::Ending::Refused;
        refused.reason = QStringLiteral("its boxes do not hold together: the file is damaged");
        return refused;
    }
    QElapsedTimer clock;
    clock.start();
    const bool develop = operation == QLatin1String("develop");
    const int deadline = develop ? developDeadline.load() : quickDeadline.load();
    // What a development may hold at once: the sensor data twice over and the picture, for the
    // largest sensors; previews and headers need far less.
    const QByteArray megabytes = develop ? QByteArrayLiteral("4096") : QByteArrayLiteral("1024");
    MemoryFile input("pk-raw-in"), output("pk-raw-out");
    Pipe out;
    if (input.fd < 0 || output.fd < 0 || out.read < 0)
        return failed(QStringLiteral("the RAW reader cannot start: %1").arg(std::strerror(errno)));
    if (!input.write(data))
        return failed(QStringLiteral("the RAW reader cannot be given the file"));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, input.fd, 3);
    posix_spawn_file_actions_adddup2(&actions, output.fd, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = QFile::encodeName(helperPath());
    const QByteArray op = operation.toLatin1(), opt = option.toLatin1();
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    const QByteArray seconds = QByteArray::number(deadline / 1000 + 2);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(op.constData()),
                    const_cast<char *>(megabytes.constData()),
                    const_cast<char *>(opt.isEmpty() ? "-" : opt.constData()),
                    const_cast<char *>(parent.constData()),
                    const_cast<char *>(seconds.constData()), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return failed(QStringLiteral("the RAW reader cannot start: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(spawned))));
    ::close(out.write);
    out.write = -1;

    // Its one line, read until it closes its output or the deadline passes.
    QByteArray printed;
    bool tooLong = false;
    for (;;) {
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            tooLong = true;
            break;
        }
        pollfd p{out.read, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            tooLong = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(out.read, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        printed.append(buffer, qsizetype(n));
    }
    if (tooLong)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ++runs;
    spent += clock.nsecsElapsed();

    Answer answer;
    if (tooLong || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGKILL ||
                                            WTERMSIG(status) == SIGALRM))) {
        qCWarning(lcPlatform) << "RAW reader ended:" << operation << "did not finish";
        answer.ending = Answer::Ending::TooLong;
        answer.reason = tooLongReason();
        return answer;
    }
    const QString line = QString::fromUtf8(printed).trimmed();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.isEmpty()) {
        // It crashed or ran out of memory: the file took it somewhere it should not go.
        qCWarning(lcPlatform) << "RAW reader failed:" << operation << status << line;
        answer.ending = Answer::Ending::Failed;
        answer.reason = QStringLiteral("reading this RAW file failed: it may be damaged");
        return answer;
    }
    if (line.startsWith(QLatin1String("refused "))) {
        answer.ending = Answer::Ending::Refused;
        answer.reason = line.mid(8);
        return answer;
    }
    if (!line.startsWith(QLatin1String("ok")))
        return failed(QStringLiteral("the RAW reader answered what we cannot read"));
    answer.ending = Answer::Ending::Answered;
    for (const QString &pair : line.mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            answer.values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    answer.payload = output.readAll();
    return answer;
}

} // namespace RawHelper
