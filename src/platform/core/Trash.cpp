// GIO first: its D-Bus headers name a field "signals", which Qt makes a keyword.
#include <gio/gio.h>

#include "platform/core/Trash.h"

#include "platform/core/FreeFileName.h"
#include "platform/core/JobRunner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString homeTrashFolder();
} // namespace

int GioTrash::moveToHomeTrash(const QString &path, QString *why) {
    QMutexLocker made(&homeTrashMade);
    if (!homeTrashReady) {
        const QString folder = homeTrashFolder();
        for (const QString &made :
             {folder, folder + QStringLiteral("/files"), folder + QStringLiteral("/info")})
            if (::mkdir(QFile::encodeName(made).constData(), 0700) != 0 && errno != EEXIST)
                return 0;
        // Only folders of our own, never a link to somewhere else.
        for (const QString &made :
             {folder, folder + QStringLiteral("/files"), folder + QStringLiteral("/info")}) {
            struct stat st {};
            if (::lstat(QFile::encodeName(made).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                st.st_uid != ::getuid())
                return 0;
        }
        homeTrash = folder;
        homeTrashReady = true;
    }
    made.unlock();
    const QByteArray from = QFile::encodeName(path);
    struct stat file {
    }, trashFolder{};
    if (::lstat(from.constData(), &file) != 0 || S_ISDIR(file.st_mode) ||
        ::stat(QFile::encodeName(homeTrash).constData(), &trashFolder) != 0 ||
        file.st_dev != trashFolder.st_dev)
        return 0;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray info =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        '\n';
    const QString base = QFileInfo(path).fileName();
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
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
        const int moved =
            renameWithoutReplacing(path, homeTrash + QStringLiteral("/files/") + name);
        if (moved == 0)
            return 1;
        ::unlink(infoName.constData());
        if (moved != EEXIST)
            return 0; // GIO may still manage it, through a volume's own trash
    }
    if (why)
        *why = QStringLiteral("the Trash holds too many files of its name");
    return -1;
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

TrashBatchReport moveFilesToTrash(const QStringList &paths,
                                  const std::function<void(int done)> &progress) {
    // Each file's outcome in its own place, so the threads share nothing but the count.
    struct Outcome {
        bool ok = false;
        QString why;
    };
    QList<Outcome> outcomes(paths.size());
    Outcome *places = outcomes.data();
    Trash &to = trash();
    constexpr qsizetype batch = 32;
    const qsizetype batches = (paths.size() + batch - 1) / batch;
    std::atomic<int> done{0};
    // Trashing is renames in one or two folders, which threads would only queue on.
    const int threads = to.takesManyAtOnce() ? std::min(8, std::max(2, JobRunner::cores())) : 1;
    JobRunner::sideBySide(batches, threads, [&](qsizetype b) {
        const qsizetype last = std::min(paths.size(), (b + 1) * batch);
        for (qsizetype i = b * batch; i < last; ++i)
            places[i].ok = to.moveToTrash(paths.at(i), &places[i].why);
        const int now = done.fetch_add(int(last - b * batch)) + int(last - b * batch);
        if (progress)
            progress(now);
    });
    TrashBatchReport report;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (outcomes.at(i).ok)
            report.trashed << paths.at(i);
        else
            report.notTrashed << QStringLiteral("%1: %2").arg(paths.at(i), outcomes.at(i).why);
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
