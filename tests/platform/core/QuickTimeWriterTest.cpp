// The one QuickTime writer: its date items, and the checks that keep a bad write from ever
// taking a video's place.
#include "platform/core/QuickTimeWriter.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/VideoMetadata.h"
#include "platform/core/WriteCheck.h"
#include "support/ImageTestHelpers.h"
#include "support/Mutations.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace {

QByteArray digest(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

QStringList temporaries(const QString &dir) {
    return QDir(dir).entryList({QLatin1String(SafeWrite::kTemporaryPrefix) + "*"},
                               QDir::Files | QDir::Hidden);
}

QStringList assignmentsOf(const QDateTime &date) {
    QStringList out;
    for (const auto &item : QuickTimeWriter::creationDateItems(date))
        out << QuickTimeWriter::assignment(item);
    return out;
}

// Every value exiftool lists of one tag, each copy of it too.
QStringList allCopies(const QString &path, const QString &tag) {
    QStringList out;
    const QStringList lines = programOutput("exiftool", {"-a", "-s3", "-n", "-" + tag, path})
                                  .split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
        out << line.trimmed();
    return out;
}

} // namespace

TEST(QuickTimeWriter, DateItemsKeepTheWallClockWithItsOffsetAndTheHeaderInUtc) {
    const QDateTime west(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone(-7 * 3600 - 1800));
    const QList<QuickTimeWriter::Item> items = QuickTimeWriter::creationDateItems(west);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0],
              (QuickTimeWriter::Item{"UserData:DateTimeOriginal", "2021:03:04 05:06:07-07:30"}));
    EXPECT_EQ(items[1], (QuickTimeWriter::Item{"Keys:CreationDate", "2021:03:04 05:06:07-07:30"}));
    EXPECT_EQ(items[2], (QuickTimeWriter::Item{"QuickTime:CreateDate", "2021:03:04 12:36:07"}));
    const QDateTime utc(QDate(2021, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    EXPECT_EQ(QuickTimeWriter::creationDateItems(utc)[0].value, "2021:03:04 05:06:07+00:00");
    EXPECT_TRUE(QuickTimeWriter::creationDateItems(QDateTime()).isEmpty());
    EXPECT_EQ(QuickTimeWriter::assignment(items[1]),
              "-Keys:CreationDate=2021:03:04 05:06:07-07:30");
    EXPECT_TRUE(QuickTimeWriter::isQuickTimeName("/a/IMG_1.MOV"));
    EXPECT_TRUE(QuickTimeWriter::isQuickTimeName("clip.mp4"));
    EXPECT_FALSE(QuickTimeWriter::isQuickTimeName("clip.avi"));
}

TEST(QuickTimeWriter, InPlaceWriteKeepsEveryTrackAndRefusesWhatDoesNotReadBack) {
    QTemporaryDir dir;
    const QString mov = copyFixture("IMG_0123.mov", dir.path());
    QFile::setPermissions(mov, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // A comment a file manager keeps beside the video, where the file system keeps any.
    const QByteArray comment("the harbour at dusk");
    const QByteArray name = QFile::encodeName(mov);
    const bool attributes = ::setxattr(name.constData(), "user.xdg.comment", comment.constData(),
                                       size_t(comment.size()), 0) == 0;
    const int tracks = VideoMetadata::trackCount(mov);
    EXPECT_EQ(tracks, 4); // video, audio and two "mebx" timed-metadata tracks
    const QDateTime date(QDate(2022, 5, 6), QTime(7, 8, 9), QTimeZone(2 * 3600));
    QString why;
    ASSERT_TRUE(QuickTimeWriter::writeInPlace(mov, assignmentsOf(date), date, {}, &why))
        << why.toStdString();
    EXPECT_EQ(VideoMetadata::creationDate(mov), date);
    EXPECT_EQ(VideoMetadata::trackCount(mov), tracks);
    EXPECT_EQ(QFile::permissions(mov) &
                  (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (attributes) {
        char kept[64] = {};
        const ssize_t got = ::getxattr(name.constData(), "user.xdg.comment", kept, sizeof kept);
        EXPECT_EQ(QByteArray(kept, int(std::max<ssize_t>(got, 0))), comment);
    }

    // A date the new file does not hold, or a title it lacks: the video stays as it was.
    const QByteArray before = digest(mov);
    EXPECT_FALSE(
        QuickTimeWriter::writeInPlace(mov, assignmentsOf(date), date.addSecs(60), {}, &why));
    EXPECT_EQ(why, "the new file does not hold the date");
    EXPECT_FALSE(QuickTimeWriter::writeInPlace(mov, assignmentsOf(date), date, "Trip", &why));
    EXPECT_EQ(why, "the new file does not hold the title");
    EXPECT_EQ(digest(mov), before);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty())
        << temporaries(dir.path()).join(", ").toStdString();
}

TEST(QuickTimeWriter, NoVideoGivesNoTemporary) {
    QTemporaryDir dir;
    const QString fake = dir.filePath("fake.mp4");
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, '\0'));
    f.close();
    QString why;
    EXPECT_TRUE(QuickTimeWriter::writeTemporary(fake, {"-Keys:CreationDate=2021:01:01 00:00:00"},
                                                dir.path(), {}, {}, &why)
                    .isEmpty());
    EXPECT_EQ(why, "not a video that can be read");
    EXPECT_TRUE(temporaries(dir.path()).isEmpty());
}

// Damaged videos (atom sizes, counts, versions and offsets, cut short) are read or refused by
// the reads that check a write, and a write of one gives a checked temporary or leaves nothing.
TEST(QuickTimeWriter, DamagedVideosAreReadOrRefusedAndLeaveNothingBehind) {
    QTemporaryDir dir;
    QFile fixture(fixturePath(QStringLiteral("IMG_0123.mov")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray video = fixture.readAll();
    const qsizetype moov = video.indexOf("moov") - 4;
    ASSERT_GT(moov, 0);
    Mutations damage(video, isoBoxFields(video), 19, moov, video.size());
    const QString path = dir.filePath(QStringLiteral("damaged.mov"));
    const QDateTime date(QDate(2022, 5, 6), QTime(7, 8, 9), QTimeZone(2 * 3600));
    int read = 0, refused = 0;
    for (int i = 0; i < 200; ++i) {
        QString what;
        const QByteArray bytes = damage.next(&what);
        SCOPED_TRACE(what.toStdString());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        const int tracks = VideoMetadata::trackCount(path);
        VideoMetadata::metadataItems(path);
        VideoMetadata::creationDateInItsZone(path);
        ++(tracks < 0 ? refused : read);
        if (i % 20 != 0)
            continue;
        QString why;
        const QString temp =
            QuickTimeWriter::writeTemporary(path, assignmentsOf(date), dir.path(), date, {}, &why);
        if (temp.isEmpty()) {
            EXPECT_FALSE(why.isEmpty());
        } else {
            EXPECT_EQ(VideoMetadata::trackCount(temp), tracks);
            EXPECT_EQ(VideoMetadata::creationDate(temp), date);
            QFile::remove(temp);
        }
        EXPECT_TRUE(temporaries(dir.path()).isEmpty());
    }
    EXPECT_GT(read, 20);
    EXPECT_GT(refused, 20);
}

// Layouts the fixtures lack: media data after or before the header, with a 64-bit or an
// open-ended size, a chapter track (whose handler boxes exiftool lists twice in one group), a
// large free box. A date is written keeping every packet and every other tag; a fragmented
// video, which exiftool cannot write, is refused and left as it was.
TEST(QuickTimeWriter, VideosOfOtherLayoutsKeepEverythingOrAreRefusedUntouched) {
    QTemporaryDir dir;
    const QString mov = copyFixture("IMG_0123.mov", dir.path());
    const QString mp4 = copyFixture("clip.mp4", dir.path());
    const QString chapters = dir.filePath("chapters.txt");
    ASSERT_TRUE(writeAll(chapters, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\n"
                                   "END=1500\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\n"
                                   "START=1500\nEND=2900\ntitle=Two\n"));
    const QString chaptered = dir.filePath("chaptered.mov");
    programOutput("ffmpeg", {"-v", "error", "-i", mov, "-i", chapters, "-map", "0", "-map_chapters",
                             "1", "-c", "copy", chaptered});
    const QString faststart = dir.filePath("faststart.mp4");
    programOutput("ffmpeg",
                  {"-v", "error", "-i", mp4, "-c", "copy", "-movflags", "+faststart", faststart});
    const QString fragmented = dir.filePath("fragmented.mp4");
    programOutput("ffmpeg", {"-v", "error", "-i", mp4, "-c", "copy", "-movflags",
                             "frag_keyframe+empty_moov", fragmented});
    ASSERT_EQ(VideoMetadata::trackCount(chaptered), 5);
    ASSERT_EQ(allCopies(chaptered, "Track5:HandlerType"), QStringList({"text", "url"}));

    // The 8-byte "wide" box before the media data becomes the room of a 64-bit size.
    QByteArray bytes = readAll(mov);
    const qsizetype wide = bytes.indexOf("wide") - 4;
    ASSERT_TRUE(wide > 0 && bytes.mid(wide, 4) == QByteArray::fromHex("00000008") &&
                bytes.mid(wide + 12, 4) == "mdat");
    const quint64 mdatSize = bytes.mid(wide + 8, 4).toHex().toULongLong(nullptr, 16) + 8;
    QByteArray header = QByteArray::fromHex("00000001") + "mdat";
    for (int shift = 56; shift >= 0; shift -= 8)
        header += char((mdatSize >> shift) & 0xff);
    const QString wideSize = dir.filePath("wide-size.mov");
    ASSERT_TRUE(writeAll(wideSize, bytes.replace(wide, 16, header)));
    // The media data, last in the file, runs to its end (a size of 0).
    bytes = readAll(faststart);
    const qsizetype mdat = bytes.lastIndexOf("mdat") - 4;
    const QString openEnded = dir.filePath("open-ended.mp4");
    ASSERT_TRUE(writeAll(openEnded, bytes.replace(mdat, 4, QByteArray(4, '\0'))));
    // A megabyte of free space after the header.
    const QString spacious = dir.filePath("spacious.mp4");
    ASSERT_TRUE(writeAll(spacious, readAll(mp4) + QByteArray::fromHex("00100008") + "free" +
                                       QByteArray(1 << 20, '\0')));

    const QDateTime date(QDate(2022, 5, 6), QTime(7, 8, 9), QTimeZone(2 * 3600));
    for (const QString &path : {chaptered, wideSize, faststart, openEnded, spacious}) {
        SCOPED_TRACE(path.toStdString());
        const QString hashes = streamHashes(path);
        ASSERT_FALSE(hashes.isEmpty());
        const int tracks = VideoMetadata::trackCount(path);
        QString why;
        ASSERT_TRUE(QuickTimeWriter::writeInPlace(path, assignmentsOf(date), date, {}, &why))
            << why.toStdString();
        EXPECT_EQ(streamHashes(path), hashes);
        EXPECT_EQ(VideoMetadata::trackCount(path), tracks);
        EXPECT_EQ(exiftoolJson(path, {"-G1", "-n"}).value("Keys:CreationDate").toString(),
                  "2022:05:06 07:08:09+02:00");
    }
    EXPECT_EQ(allCopies(chaptered, "Track5:HandlerType"), QStringList({"text", "url"}));

    // A handler changed where exiftool lists its tag twice is a change all the same.
    bytes = readAll(chaptered);
    const QString relabelled = dir.filePath("relabelled.mov");
    ASSERT_TRUE(writeAll(relabelled, bytes.replace(bytes.lastIndexOf("mhlrtext"), 8, "mhlrsbtl")));
    const QStringList losses = videoLossesIn(chaptered, relabelled, {});
    ASSERT_EQ(losses.size(), 1);
    EXPECT_TRUE(losses[0].contains("Track5:HandlerType")) << losses[0].toStdString();

    const QByteArray before = readAll(fragmented);
    QString why;
    EXPECT_FALSE(QuickTimeWriter::writeInPlace(fragmented, assignmentsOf(date), date, {}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readAll(fragmented), before);
    EXPECT_TRUE(temporaries(dir.path()).isEmpty())
        << temporaries(dir.path()).join(", ").toStdString();
}
