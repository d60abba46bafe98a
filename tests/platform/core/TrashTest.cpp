// The GIO trash in the tests' private home (XDG_DATA_HOME is set before any GLib call):
// files land in Trash/files with a .trashinfo whose Path= decodes to where they were, and
// a file that cannot be trashed stays where it is.
#include "platform/core/Trash.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QString homeTrash() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
}

// The original path a .trashinfo names, percent-decoded.
QString trashInfoPath(const QString &infoFile) {
    QFile f(infoFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Path="))
            return QUrl::fromPercentEncoding(line.mid(5));
    return {};
}

} // namespace

TEST(GioTrash, FilesGoToTheHomeTrashWithInfoNamingTheirOldPath) {
    ASSERT_TRUE(homeTrash().startsWith(testHome())) << "the tests' own XDG_DATA_HOME";
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Trip é 100%");
    ASSERT_TRUE(QDir().mkpath(folder));
    GioTrash gio;
    for (const QString &name : {QStringLiteral("Frítest 50%.jpg"), QStringLiteral("a%20b.jpg")}) {
        const QString path = folder + QLatin1Char('/') + name;
        writeFile(path, name.toUtf8());
        QString why;
        ASSERT_TRUE(gio.moveToTrash(path, &why)) << why.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        // The trash may add a number to a name it already holds: find ours by its info.
        bool found = false;
        for (const QString &info :
             QDir(homeTrash() + QStringLiteral("/info")).entryList({"*.trashinfo"}, QDir::Files)) {
            if (trashInfoPath(homeTrash() + QStringLiteral("/info/") + info) != path)
                continue;
            found = true;
            const QString stored =
                homeTrash() + QStringLiteral("/files/") + info.chopped(int(strlen(".trashinfo")));
            QFile f(stored);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << stored.toStdString();
            EXPECT_EQ(f.readAll(), name.toUtf8());
        }
        EXPECT_TRUE(found) << path.toStdString();
    }
    // Nothing was made in the working directory.
    EXPECT_FALSE(QDir(QDir::currentPath() + QStringLiteral("/.Trash-0")).exists());
}

// Files of one name from two folders both go, under names of their own, and neither replaces
// a file the Trash holds without its .trashinfo; both come back to where they were.
TEST(GioTrash, FilesOfOneNameTakeNamesOfTheirOwnAndComeBack) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a/IMG_1.JPG");
    const QString b = dir.path() + QStringLiteral("/b/IMG_1.JPG");
    for (const QString &path : {a, b}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, path.toUtf8());
    }
    // A file left in the Trash's files without its .trashinfo, under the next free name.
    ASSERT_TRUE(QDir().mkpath(homeTrash() + QStringLiteral("/files")));
    const QString orphan = homeTrash() + QStringLiteral("/files/IMG_1.JPG.2");
    writeFile(orphan, "orphan");
    GioTrash gio;
    QString why;
    ASSERT_TRUE(gio.moveToTrash(a, &why)) << why.toStdString();
    ASSERT_TRUE(gio.moveToTrash(b, &why)) << why.toStdString();
    QFile kept(orphan);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "orphan");
    const TrashPutBack back = putBackFromTrash({a, b});
    EXPECT_EQ(back.returned, (QStringList{a, b})) << back.notReturned.join("; ").toStdString();
    for (const QString &path : {a, b}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), path.toUtf8());
    }
    QFile::remove(orphan);
}

TEST(GioTrash, WhatCannotBeTrashedStaysAndSaysWhy) {
    QTemporaryDir dir;
    GioTrash gio;
    QString why;
    EXPECT_FALSE(gio.moveToTrash(dir.path() + QStringLiteral("/gone.jpg"), &why));
    EXPECT_FALSE(why.isEmpty());
    // A folder is never the file of a photo.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/album")));
    writeFile(dir.path() + QStringLiteral("/album/in.jpg"), "x");
    EXPECT_FALSE(gio.moveToTrash(dir.path() + QStringLiteral("/album"), &why));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/album/in.jpg")));
}

TEST(GioTrash, AVolumeWhereNoTrashCanBeMadeKeepsTheFile) {
    QTemporaryDir dir;
    const QString mount = dir.path() + QStringLiteral("/volume");
    ASSERT_TRUE(QDir().mkpath(mount));
    QString why;
    if (!mountScratch(mount, QStringLiteral("tmpfs"), QStringLiteral("size=1m"), &why))
        GTEST_SKIP() << why.toStdString();
    // Both trash folders the volume could have are taken by plain files.
    writeFile(mount + QStringLiteral("/.Trash"), "not a folder");
    writeFile(mount + QStringLiteral("/.Trash-%1").arg(getuid()), "not a folder");
    const QString photo = mount + QStringLiteral("/wedding.jpg");
    writeFile(photo, "photo");
    GioTrash gio;
    const bool trashed = gio.moveToTrash(photo, &why);
    const bool stayed = QFile::exists(photo);
    unmountScratch(mount);
    EXPECT_FALSE(trashed);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(why.isEmpty());
}

// A move in two halves: the claims write .trashinfo files and move nothing, a batch dropped
// unmoved takes them back, and a claimed place taken meanwhile still sees its file trashed,
// under another name, ready to come back.
TEST(GioTrash, ClaimedMovesChangeNothingUntilMovedAndOutliveATakenPlace) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a/one.jpg");
    const QString b = dir.path() + QStringLiteral("/b/one.jpg");
    const QString c = dir.path() + QStringLiteral("/two.jpg");
    const QString missing = dir.path() + QStringLiteral("/missing.jpg");
    for (const QString &path : {a, b, c}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, path.toUtf8());
    }
    setTrash(nullptr);
    const QDir info(homeTrash() + QStringLiteral("/info"));
    const auto infos = [&] { return info.entryList({"*.trashinfo"}, QDir::Files); };
    const QStringList before = infos();
    {
        ClaimedTrashMoves dropped({a, b, c, missing});
        EXPECT_EQ(infos().size(), before.size() + 3);
        for (const QString &path : {a, b, c})
            EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_EQ(infos(), before);

    ClaimedTrashMoves moves({a, b, c, missing});
    // Another program takes the places claimed for the two "one.jpg".
    QStringList blockers;
    for (const QString &name : infos()) {
        const QString claimedFor = trashInfoPath(info.filePath(name));
        const QString place =
            homeTrash() + QStringLiteral("/files/") + name.chopped(int(strlen(".trashinfo")));
        if ((claimedFor == a || claimedFor == b) && !QFile::exists(place)) {
            writeFile(place, "another program's");
            blockers << place;
        }
    }
    EXPECT_EQ(blockers.size(), 2);
    QList<int> progress;
    const TrashBatchReport report = moves.move([&](int done) { progress << done; });
    EXPECT_EQ(report.trashed, (QStringList{a, b, c}));
    ASSERT_EQ(report.notTrashed.size(), 1);
    EXPECT_TRUE(report.notTrashed.first().startsWith(missing));
    EXPECT_EQ(progress, QList<int>{4});
    for (const QString &place : blockers) {
        QFile f(place);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "another program's");
    }
    const TrashPutBack back = putBackFromTrash({a, b, c});
    EXPECT_EQ(back.returned, (QStringList{a, b, c})) << back.notReturned.join("; ").toStdString();
    for (const QString &path : {a, b, c}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), path.toUtf8());
    }
    // Only the blockers' own names are left of this test, which have no .trashinfo.
    for (const QString &place : blockers)
        QFile::remove(place);
    EXPECT_EQ(infos(), before);
}
