// GIO first: its D-Bus headers name a field "signals", which Qt makes a keyword.
#include <gio/gio.h>

#include "platform/core/Trash.h"

#include "platform/core/FreeFileName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
QString homeTrashFolder();
} // namespace

bool GioTrash::homeTrashMade() {
    QMutexLocker made(&homeTrashMutex);
    if (homeTrashReady)
        return true;
    const QString folder = homeTrashFolder();
    for (const QString &made :
         {folder, folder + QStringLiteral("/files"), folder + QStringLiteral("/info")})
        if (::mkdir(QFile::encodeName(made).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    // Only folders of our own, never a link to somewhere else.
    struct stat top {};
    for (const QString &made :
         {folder, folder + QStringLiteral("/files"), folder + QStringLiteral("/info")}) {
        struct stat st {};
        if (::lstat(QFile::encodeName(made).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            return false;
        if (made == folder)
            top = st;
    }
    homeTrash = folder;
    homeTrashDevice = top.st_dev;
    homeTrashReady = true;
    return true;
}

int GioTrash::claimInHomeTrash(const QString &path, int from, Claim *claim, QString *why) {
    if (!homeTrashMade())
        return 0;
    const QByteArray file8 = QFile::encodeName(path);
    struct stat file {};
    if (::lstat(file8.constData(), &file) != 0 || S_ISDIR(file.st_mode) ||
        file.st_dev != homeTrashDevice)
        return 0;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray info =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        '\n';
    const QString base = QFileInfo(path).fileName();
    for (int n = std::max(1, from); n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
        const QString target = homeTrash + QStringLiteral("/files/") + name;
        struct stat taken {};
        if (::lstat(QFile::encodeName(target).constData(), &taken) == 0)
            continue;
        const QString infoPath =
            homeTrash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        const QByteArray infoName = QFile::encodeName(infoPath);
        const int fd = ::open(infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return 0;
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        ::close(fd);
        if (!written) {
            ::unlink(infoName.constData());
            return 0;
        }
        *claim = Claim{infoPath, target, n};
        return 1;
    }
    if (why)
        *why = QStringLiteral("the Trash holds too many files of its name");
    return -1;
}

int GioTrash::moveToHomeTrash(const QString &path, QString *why) {
    for (int from = 1;;) {
        Claim c;
        if (const int claimed = claimInHomeTrash(path, from, &c, why); claimed != 1)
            return claimed;
        const int moved = renameWithoutReplacing(path, c.target);
        if (moved == 0)
            return 1;
        dropClaim(c);
        if (moved != EEXIST)
            return 0; // GIO may still manage it, through a volume's own trash
        from = c.number + 1;
    }
}

Trash::Claim GioTrash::claim(const QString &path) {
    Claim c;
    QString why;
    if (claimInHomeTrash(path, 1, &c, &why) != 1)
        return {};
    return c;
}

bool GioTrash::moveClaimed(const QString &path, const Claim &claim, QString *why) {
    if (claim.empty())
        return moveToTrash(path, why);
    // Still a file of the home trash's volume: the claim was made for it.
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) == 0 && !S_ISDIR(file.st_mode) &&
        file.st_dev == homeTrashDevice && renameWithoutReplacing(path, claim.target) == 0)
        return true;
    dropClaim(claim);
    return moveToTrash(path, why);
}

void GioTrash::dropClaim(const Claim &claim) {
    if (!claim.empty())
        ::unlink(QFile::encodeName(claim.info).constData());
}

bool GioTrash::moveToTrash(const QString &path, QString *why) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (why)
            *why = QStringLiteral("there is no such file");
        return false;
    }
    // Only files: a folder's contents were never the library's to throw away.
    if (info.isDir() && !info.isSymLink()) {
        if (why)
            *why = QStringLiteral("it is a folder");
        return false;
    }
    if (const int home = moveToHomeTrash(path, why); home != 0)
        return home > 0;
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    GError *error = nullptr;
    const bool ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (!ok) {
        if (why)
            *why = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        if (error)
            g_error_free(error);
        return false;
    }
    return true;
}

namespace {
Trash *replacementTrash = nullptr;

struct TrashedFile {
    QString file, info, deletionDate;
};

// The top folder of the file system that holds `path` (which may be missing).
QString fileSystemTop(const QString &path) {
    QString folder = QFileInfo(path).absolutePath();
    struct stat st {};
    while (::stat(QFile::encodeName(folder).constData(), &st) != 0 && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    for (;;) {
        const QString parent = QFileInfo(folder).absolutePath();
        struct stat up {};
        if (parent == folder || ::stat(QFile::encodeName(parent).constData(), &up) != 0 ||
            up.st_dev != st.st_dev)
            return folder;
        folder = parent;
    }
}

// Every file of one trash folder by the path its .trashinfo names, the newest for each;
// a volume's trash names paths from the volume's top folder.
void readTrashFolder(const QString &trash, const QString &top, QHash<QString, TrashedFile> &out) {
    const QDir info(trash + QStringLiteral("/info"));
    for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
        QFile f(info.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString path, date;
        for (const QByteArray &line : f.read(64 * 1024).split('\n')) {
            if (line.startsWith("Path="))
                path = QUrl::fromPercentEncoding(line.mid(5).trimmed());
            else if (line.startsWith("DeletionDate="))
                date = QString::fromLatin1(line.mid(13).trimmed());
        }
        if (path.isEmpty())
            continue;
        if (!path.startsWith(QLatin1Char('/')))
            path = top + QLatin1Char('/') + path;
        path = QDir::cleanPath(path);
        const auto known = out.constFind(path);
        if (known != out.constEnd() && known->deletionDate > date)
            continue;
        out.insert(path, {trash + QStringLiteral("/files/") + name.chopped(10), info.filePath(name),
                          date});
    }
}

QString homeTrashFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Trash");
}

} // namespace

TrashPutBack putBackFromTrash(const QStringList &originalPaths) {
    TrashPutBack out;
    QHash<QString, TrashedFile> trashed;
    QSet<QString> tops;
    readTrashFolder(homeTrashFolder(), QString(), trashed);
    for (const QString &path : originalPaths) {
        const QString top = fileSystemTop(path);
        if (tops.contains(top))
            continue;
        tops.insert(top);
        const QString uid = QString::number(::getuid());
        readTrashFolder(top + QStringLiteral("/.Trash/") + uid, top, trashed);
        readTrashFolder(top + QStringLiteral("/.Trash-") + uid, top, trashed);
    }
    for (const QString &path : originalPaths) {
        const auto failed = [&](const QString &why) {
            out.notReturned << QStringLiteral("%1: %2").arg(path, why);
        };
        const auto found = trashed.constFind(QDir::cleanPath(path));
        if (found == trashed.constEnd()) {
            failed(QStringLiteral("it is not in the Trash"));
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (const int error = renameWithoutReplacing(found->file, path); error != 0) {
            failed(error == EEXIST ? QStringLiteral("another file has taken its place")
                                   : QString::fromLocal8Bit(std::strerror(error)));
            continue;
        }
        QFile::remove(found->info);
        out.returned << path;
    }
    return out;
}

ClaimedTrashMoves::ClaimedTrashMoves(const QStringList &paths) : trash_(trash()), paths_(paths) {
    claims_.reserve(paths.size());
    for (const QString &path : paths)
        claims_ << trash_.claim(path);
}

ClaimedTrashMoves::~ClaimedTrashMoves() {
    for (const Trash::Claim &c : std::as_const(claims_))
        trash_.dropClaim(c);
}

TrashBatchReport ClaimedTrashMoves::move(const std::function<void(int done)> &progress) {
    TrashBatchReport report;
    constexpr qsizetype every = 32;
    for (qsizetype i = 0; i < paths_.size(); ++i) {
        QString why;
        // Taken out of the list first: moved or dropped, it is no longer ours to drop.
        const Trash::Claim c = std::exchange(claims_[i], Trash::Claim{});
        if (trash_.moveClaimed(paths_.at(i), c, &why))
            report.trashed << paths_.at(i);
        else
            report.notTrashed << QStringLiteral("%1: %2").arg(paths_.at(i), why);
        if (progress && ((i + 1) % every == 0 || i + 1 == paths_.size()))
            progress(int(i + 1));
    }
    return report;
}

Trash &trash() {
    static GioTrash gio;
    return replacementTrash ? *replacementTrash : gio;
}

void setTrash(Trash *replacement) {
    replacementTrash = replacement;
}
