// The write recipe as a job: started without waiting, committed in batches, cancellable.
#include "metadata/core/DateArithmetic.h"
#include "metadata/core/VideoEdits.h"
#include "metadata/core/WriteRecipe.h"
#include "platform/core/ImageSource.h"
#include "platform/core/JobRunner.h"
#include "support/CraftedFiles.h"
#include "support/ImageTestHelpers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

WriteRecipeOptions modelOptions(const QString &model) {
    WriteRecipeOptions o;
    o.change = [=](QVariantMap &working, const IKImageItem &) {
        QVariantMap exif = subDictionary(working, "{Exif}");
        exif["LensModel"] = model;
        working["{Exif}"] = exif;
        return true;
    };
    return o;
}

// Every file in `folder`, hidden ones too: a temporary left behind shows here.
QStringList everyFile(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

struct Ended {
    int calls = 0;
    WriteRecipeReport report;
    bool cancelled = false;
};

WriteRecipeDone recordInto(Ended &ended) {
    return [&ended](const WriteRecipeReport &r, bool c) {
        ++ended.calls;
        ended.report = r;
        ended.cancelled = c;
    };
}

class RecipeJob : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        photos = dir.filePath("photos");
        storage = dir.filePath("storage");
        QDir().mkpath(photos);
    }
    bool waitFor(JobRunner &runner) {
        QSignalSpy spy(&runner, &JobRunner::finished);
        return spy.wait(120000);
    }
    QTemporaryDir dir;
    QString photos, storage;
};

} // namespace

TEST_F(RecipeJob, ReturnsAtOnceAndReportsOnceEveryPhotoIsInPlace) {
    const QString park = copyFixture("St James Park.jpg", photos);
    const QString broken = photos + "/broken.jpg";
    ASSERT_TRUE(writeAll(broken, QByteArray(3000, 'z')));
    JobRunner runner;
    QList<int> written;
    QObject::connect(&runner, &JobRunner::resultReady, [&](int index, const JobResult &r) {
        if (r.ok) {
            written << index;
            // Reported only once it stands under its final name.
            EXPECT_TRUE(QFile::exists(r.outputPath));
            EXPECT_FALSE(QFileInfo(r.outputPath).fileName().startsWith('.'));
        }
    });
    Ended ended;
    ASSERT_TRUE(startWriteRecipe(runner, {itemFor(park), itemFor(broken)}, storage, false,
                                 modelOptions("Async"), recordInto(ended)));
    EXPECT_EQ(ended.calls, 0) << "the window must not wait for the photos";
    ASSERT_TRUE(waitFor(runner));
    ASSERT_EQ(ended.calls, 1);
    EXPECT_FALSE(ended.cancelled);
    EXPECT_EQ(written, QList<int>{0});
    ASSERT_EQ(ended.report.photos.size(), 2);
    EXPECT_TRUE(ended.report.photos[0].written);
    EXPECT_FALSE(ended.report.photos[1].written);
    EXPECT_EQ(ended.report.notWritten().size(), 1);
    EXPECT_TRUE(ended.report.notWritten().first().startsWith("broken.jpg: "));
    EXPECT_EQ(ended.report.revealPath, storage + "/St James Park.jpg");
    EXPECT_EQ(exiftool(storage + "/St James Park.jpg").value("EXIF:LensModel").toString(), "Async");
    EXPECT_EQ(everyFile(storage), QStringList{"St James Park.jpg"});
}

TEST_F(RecipeJob, OverwritingKeepsTheOriginalsPermissions) {
    const QString park = copyFixture("St James Park.jpg", photos);
    ASSERT_EQ(::chmod(QFile::encodeName(park).constData(), 0640), 0);
    const WriteRecipeReport report =
        runWriteRecipe({itemFor(park)}, storage, true, modelOptions("Kept"));
    ASSERT_EQ(report.writtenCount(), 1) << report.notWritten().join("; ").toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(park).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(exiftool(park).value("EXIF:LensModel").toString(), "Kept");
    EXPECT_EQ(everyFile(photos), QStringList{"St James Park.jpg"});
}

TEST_F(RecipeJob, ACancelledJobLeavesWholePhotosOrNone) {
    // Every worker is held in its first photo until the cancel, so the rest never start.
    const int workers = JobRunner::pool()->maxThreadCount();
    const int count = workers + 8;
    QList<IKImageItemPtr> items;
    for (int i = 0; i < count; ++i) {
        const QString path = photos + QStringLiteral("/photo%1.jpg").arg(i);
        ASSERT_TRUE(QFile::copy(fixturePath("wedding.jpg"), path));
        items << itemFor(path);
    }
    JobRunner runner;
    Ended ended;
    auto gate = std::make_shared<QSemaphore>();
    WriteRecipeOptions options = modelOptions("Stopped");
    const auto change = options.change;
    options.change = [gate, change](QVariantMap &working, const IKImageItem &item) {
        gate->acquire();
        gate->release();
        return change(working, item);
    };
    ASSERT_TRUE(startWriteRecipe(runner, items, storage, false, options, recordInto(ended)));
    runner.cancel();
    gate->release();
    ASSERT_TRUE(waitFor(runner));
    ASSERT_EQ(ended.calls, 1);
    EXPECT_TRUE(ended.cancelled);
    ASSERT_EQ(ended.report.photos.size(), count);
    int cancelled = 0;
    for (const WriteRecipeResult &photo : ended.report.photos) {
        const QString out = storage + "/" + QFileInfo(photo.sourcePath).fileName();
        if (photo.written) {
            EXPECT_EQ(photo.outputPath, out);
            EXPECT_EQ(subDictionary(ImageSource::fromPath(out).properties(0), "{Exif}")
                          .value("LensModel")
                          .toString(),
                      "Stopped");
        } else {
            ++cancelled;
            EXPECT_EQ(photo.reason, "cancelled");
            EXPECT_FALSE(QFile::exists(out));
        }
    }
    EXPECT_GE(cancelled, count - workers);
    EXPECT_EQ(ended.report.writtenCount() + cancelled, count);
    for (const QString &name : everyFile(storage))
        EXPECT_FALSE(name.startsWith('.')) << "temporary left behind: " << name.toStdString();
}

// Photos are moved into place a batch at a time after one sync; same-named photos from
// different folders still take their numbers in list order, each with its own change.
TEST_F(RecipeJob, SameNamedPhotosOfManyBatchesAreNumberedAsListed) {
    QList<IKImageItemPtr> items;
    for (int i = 0; i < 12; ++i) {
        const QString folder = photos + QStringLiteral("/f%1").arg(i);
        QDir().mkpath(folder);
        items << itemFor(copyFixture("wedding.jpg", folder));
    }
    WriteRecipeOptions options;
    options.change = [](QVariantMap &working, const IKImageItem &item) {
        QVariantMap exif = subDictionary(working, "{Exif}");
        exif["LensModel"] = QFileInfo(QFileInfo(item.filePath).absolutePath()).fileName();
        working["{Exif}"] = exif;
        return true;
    };
    const WriteRecipeReport report = runWriteRecipe(items, storage, false, options);
    ASSERT_EQ(report.photos.size(), 12);
    EXPECT_EQ(report.writtenCount(), 12);
    for (int i = 0; i < 12; ++i) {
        const QString expected =
            i == 0 ? QStringLiteral("wedding.jpg") : QStringLiteral("wedding (%1).jpg").arg(i + 1);
        EXPECT_EQ(QFileInfo(report.photos[i].outputPath).fileName(), expected);
        EXPECT_EQ(exiftool(report.photos[i].outputPath).value("EXIF:LensModel").toString(),
                  QStringLiteral("f%1").arg(i));
    }
    EXPECT_EQ(everyFile(storage).size(), 12); // no temporary left behind
}

// The video road's plan: a new wall clock keeps the capture's own offset, and a position the
// written file still holds is named, never taken for removed.
TEST(VideoRoad, KeepsTheCapturesZoneAndNamesWhatTheFileStillHolds) {
    const QJsonObject tags{{"Keys:GPSCoordinates", "48.8583 2.2945 35"},
                           {"Keys:CreationDate", "2020:01:11 10:00:00+01:00"},
                           {"ItemList:Title", "Old"}};
    const QDateTime created(QDate(2020, 1, 11), QTime(10, 0), QTimeZone(3600));
    const QVariantMap before = VideoEdits::propertiesOf(tags, created);
    EXPECT_EQ(before["{IPTC}"].toMap()["ObjectName"], "Old");
    QVariantMap after = before;
    after.insert("{GPS}", QVariant());
    after.insert("{Exif}", QVariantMap{{"DateTimeOriginal", "2020:01:11 11:30:00"}});
    after.insert("{TIFF}", QVariantMap{{"Copyright", "Kim"}});
    const VideoEdits::Plan plan = VideoEdits::planFor(before, after, tags, created);
    EXPECT_EQ(plan.expected["Keys:CreationDate"], "2020:01:11 11:30:00+01:00");
    EXPECT_EQ(plan.expected["QuickTime:CreateDate"], "2020:01:11 10:30:00");
    EXPECT_TRUE(plan.expected["Keys:GPSCoordinates"].isNull());
    EXPECT_EQ(plan.leftOut, QStringList{"copyright"});
    QJsonObject written = tags;
    written["Keys:CreationDate"] = "2020:01:11 11:30:00+01:00";
    written["UserData:DateTimeOriginal"] = "2020:01:11 11:30:00+01:00";
    written["QuickTime:CreateDate"] = "2020:01:11 10:30:00";
    EXPECT_EQ(VideoEdits::missedIn(written, plan), QStringList{"Keys:GPSCoordinates"});
    written.remove("Keys:GPSCoordinates");
    EXPECT_TRUE(VideoEdits::missedIn(written, plan).isEmpty());
}

namespace {

// Words that belong to a library or a compiler, never to a reason a user reads.
bool soundsTechnical(const QString &reason) {
    static const QRegularExpression technical(
        QStringLiteral("::|_M_|\\bstd\\b|exiv2|\\bker[A-Z]|vector|basic_string|what\\(\\)|"
                       "invalid input|unsupported feature|\\bbox\\b|\\biloc\\b|"
                       "unknown image type|corrupted image metadata"),
        QRegularExpression::CaseInsensitiveOption);
    return reason.contains(technical);
}

// `bytes` with `count` bytes from `from` on turned over by a fixed pattern.
QByteArray scrambled(QByteArray bytes, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < std::min(bytes.size(), from + count); ++i)
        bytes[i] = char(uchar(bytes[i]) ^ uchar(0x5a + 13 * i));
    return bytes;
}

} // namespace

// Damaged files were reported with the text of the exception that stopped them
// ("vector::_M_range_check: ...", Exiv2's own messages, libheif's box names), and a video the
// program cannot write with "unknown image type". Each says in plain words what is wrong, and
// nothing is written for it.
TEST_F(RecipeJob, DamagedFilesAndForeignVideosSayWhatIsWrongInPlainWords) {
    const auto camera = [](const char *name) {
        return readAll(fixturePath(QStringLiteral("../cameras/") + QLatin1String(name)));
    };
    const QByteArray park = readAll(fixturePath(QStringLiteral("St James Park.jpg")));
    const QByteArray heic = readAll(fixturePath(QStringLiteral("IMG_3092.heic")));
    const QByteArray webp = camera("RIFF.webp");
    const QByteArray dng = camera("DNG.dng");
    const QByteArray nef = camera("Nikon.nef");
    const QByteArray ricoh = camera("Ricoh.jpg");
    ASSERT_FALSE(park.isEmpty() || heic.isEmpty() || webp.isEmpty() || dng.isEmpty() ||
                 nef.isEmpty() || ricoh.isEmpty());
    const std::pair<QString, QByteArray> damaged[] = {
        {"cut-in-exif.jpg", park.left(900)},
        {"scrambled-ifd.jpg", scrambled(ricoh, 20, 400)},
        {"scrambled-tags.jpg", scrambled(park, 40, 2000)},
        {"cut.webp", webp.left(webp.size() / 2)},
        {"scrambled.webp", scrambled(webp, 30, 200)},
        {"cut.heic", heic.left(2000)},
        {"scrambled.heic", scrambled(heic, 16, 600)},
        {"cut.dng", dng.left(1500)},
        {"scrambled.dng", scrambled(dng, 8, 600)},
        {"scrambled.nef", scrambled(nef, 8, 400)},
        {"CanonRaw.cr3", camera("CanonRaw.cr3")},
    };
    QList<IKImageItemPtr> items;
    for (const auto &[name, bytes] : damaged) {
        ASSERT_TRUE(writeAll(photos + '/' + name, bytes)) << name.toStdString();
        items << itemFor(photos + '/' + name);
        const ImageSource source(bytes);
        if (!source.isValid()) {
            EXPECT_FALSE(soundsTechnical(source.errorString()))
                << name.toStdString() << ": " << source.errorString().toStdString();
        }
    }
    // Videos of kinds only QuickTime's writer could touch: their first bytes as such files
    // begin.
    const std::pair<QString, QByteArray> videos[] = {
        {"clip.avi", QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + QByteArray(64, '\0')},
        {"clip.wmv",
         QByteArray("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16) +
             QByteArray(64, '\0')},
        {"clip.mkv",
         QByteArray("\x1a\x45\xdf\xa3\x93\x42\x82\x88matroska", 16) + QByteArray(64, '\0')},
    };
    for (const auto &[name, bytes] : videos) {
        ASSERT_TRUE(writeAll(photos + '/' + name, bytes));
        items << itemFor(photos + '/' + name);
    }

    WriteRecipeOptions o = modelOptions(QStringLiteral("Lens"));
    o.addsUp = false;
    const WriteRecipeReport report = runWriteRecipe(items, storage, false, o);
    const QStringList reasons = report.notWritten();
    static const QRegularExpression plain(
        QStringLiteral(": (the file is damaged: |it is not a photo of a kind we can read|"
                       "no metadata could be read|the raw image cannot be decoded|"
                       "the camera's metadata in this RAW file is damaged|"
                       "the RAW's sensor data is damaged|"
                       "videos of this kind cannot be written)"));
    for (const QString &line : reasons) {
        EXPECT_FALSE(soundsTechnical(line)) << line.toStdString();
        EXPECT_TRUE(line.contains(plain)) << line.toStdString();
    }
    for (const auto &[name, bytes] : videos) {
        const QStringList mine = reasons.filter(name);
        ASSERT_EQ(mine.size(), 1) << name.toStdString();
        EXPECT_TRUE(mine.first().contains(QStringLiteral("videos of this kind cannot be written")))
            << mine.first().toStdString();
    }
    // What was written from a damaged file is still a file exiftool reads without error.
    for (const QString &name : QDir(storage).entryList(QDir::Files)) {
        const QJsonObject json = exiftoolJson(storage + '/' + name);
        EXPECT_FALSE(json.contains(QStringLiteral("Error"))) << name.toStdString();
    }
}

namespace {

// What exiftool reads of a group of tags, every copy, without the offsets that move with them,
// the tags the edit itself changed and the XMP writer's own name.
QJsonObject tagsOf(const QString &path, const QString &group) {
    QJsonObject tags = exiftoolJson(path, {QStringLiteral("-n"), QStringLiteral("-a"),
                                           QStringLiteral("-G1"), QStringLiteral("-") + group});
    for (const QString &key : tags.keys())
        if (key == QLatin1String("SourceFile") || key.endsWith(QLatin1String("Start")) ||
            key.endsWith(QLatin1String("Offset")) || key.endsWith(QLatin1String(":Title")) ||
            key.contains(QLatin1String(":GPS")) || key == QLatin1String("XMP-x:XMPToolkit"))
            tags.remove(key);
    return tags;
}

QStringList warningsOf(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("exiftool"),
            {QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-validate"),
             QStringLiteral("-warning"), path});
    p.waitForFinished(-1);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    lines.removeFirst(); // the count
    lines.removeAll(QString());
    return lines;
}

} // namespace

// Every camera's and editor's file takes a title and a position, and keeps every maker-note
// and XMP tag the edit did not change, with no new problem.
TEST(RecipeCameraFiles, EveryCameraFileKeepsWhatTheEditDidNotChange) {
    QTemporaryDir dir;
    const QString photos = dir.filePath("photos"), storage = dir.filePath("storage");
    ASSERT_TRUE(QDir().mkpath(photos) && QDir().mkpath(storage));
    QList<IKImageItemPtr> items;
    // CanonRaw.cr3 is refused (its metadata is damaged); the pruned R6 CR3 goes out as a JPEG.
    for (const char *name : {"Ricoh.jpg", "Sanyo.jpg", "OlympusE1.jpg", "FLIR.jpg", "DNG.dng",
                             "Nikon.nef", "RIFF.webp", "exiv2-bug1026.jpg"})
        items << itemFor(copyFixture(QStringLiteral("../cameras/") + name, photos));
    WriteRecipeOptions o;
    o.addsUp = false;
    o.useRawTemporary = true;
    o.change = [](QVariantMap &working, const IKImageItem &) {
        QVariantMap iptc = subDictionary(working, "{IPTC}");
        iptc["ObjectName"] = "A title";
        working["{IPTC}"] = iptc;
        working["{GPS}"] = QVariantMap{{"Latitude", 45.5},
                                       {"LatitudeRef", "N"},
                                       {"Longitude", 7.25},
                                       {"LongitudeRef", "E"},
                                       {"GPSVersion", QVariantList{2, 2, 0, 0}}};
        return true;
    };
    const WriteRecipeReport report = runWriteRecipe(items, storage, false, o);
    ASSERT_EQ(report.photos.size(), items.size());
    for (const WriteRecipeResult &r : report.photos) {
        SCOPED_TRACE(r.sourcePath.toStdString());
        ASSERT_TRUE(r.written) << r.reason.toStdString();
        EXPECT_EQ(QFileInfo(r.outputPath).suffix(), QFileInfo(r.sourcePath).suffix());
        for (const char *group : {"MakerNotes:all", "XMP:all"}) {
            const QJsonObject was = tagsOf(r.sourcePath, group), now = tagsOf(r.outputPath, group);
            for (auto it = was.begin(); it != was.end(); ++it)
                EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
            for (const QString &key : now.keys())
                EXPECT_TRUE(was.contains(key)) << "new: " << key.toStdString();
        }
        const QStringList before = warningsOf(r.sourcePath);
        for (const QString &w : warningsOf(r.outputPath))
            EXPECT_TRUE(before.contains(w) || w.startsWith("[minor]") ||
                        w.startsWith("Missing required"))
                << w.toStdString();
        EXPECT_NEAR(exiftoolNumbers(r.outputPath).value("GPS:GPSLatitude").toDouble(), 45.5, 1e-6);
        // The title shows where the program reads it back, whichever road wrote it.
        EXPECT_EQ(subDictionary(propertiesOf(r.outputPath), "{IPTC}").value("ObjectName"),
                  "A title");
    }
}

namespace {

// Every tag exiftool reads of a file, every copy, binary values as their bytes.
QJsonObject everyTag(const QString &path) {
    return exiftoolJson(path, {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                               QStringLiteral("-b")});
}

// The tags any write may change: what exiftool says of the file itself, values it derives,
// positions of blocks within the file (and the length of a Multi-Picture file's first image,
// which holds its metadata), and the name of the XMP writer.
bool bookkeeping(const QString &key) {
    static const QRegularExpression re(
        QStringLiteral("^(SourceFile|ExifTool:.*|System:.*|File:.*|Composite:.*|XMP-x:XMPToolkit|"
                       ".*(Offset|Offsets|Start)|MPImage1:MPImageLength|"
                       "Photoshop:IPTCDigest|IPTC:CodedCharacterSet|"
                       "IPTC:ApplicationRecordVersion|IPTC:EnvelopeRecordVersion|"
                       // A QuickTime file's media data holds a HEIF's metadata items; its metadata
                       // handler's name is exiftool's own.
                       "QuickTime:MediaDataSize|QuickTime:HandlerType)$"));
    return re.match(key).hasMatch();
}

struct WalkEdit {
    const char *name;
    std::function<bool(QVariantMap &)> change;
    QRegularExpression asked; // the tags it may change
};

} // namespace

// Every photo and camera file through the edit sheet's title, a position added, "Remove GPS
// Data" and "+1 h": exiftool reads every tag of the copy as it read the source's, but for the
// tags the edit asked to change; or the photo is refused with a reason.
TEST(RecipeCameraFiles, EveryFileKeepsEveryTagTheEditDidNotAskToChange) {
    QTemporaryDir dir;
    QStringList sources;
    for (const char *folder : {"", "../cameras/"}) {
        const QDir fixtures(fixturePath(QLatin1String(folder) + QStringLiteral(".")));
        for (const QString &name : fixtures.entryList(QDir::Files, QDir::Name))
            if (!name.endsWith(QLatin1String(".md")) && !name.startsWith(QLatin1String("LICENSE")))
                sources << fixturePath(QLatin1String(folder) + name);
    }
    // And the files other programs and damaged cards leave: refused packets in TIFF
    // structures, an odd maker-note entry, a damaged note, a strip past the end, a stripped RAW.
    const QString crafted = dir.filePath(QStringLiteral("crafted"));
    ASSERT_TRUE(QDir().mkpath(crafted));
    const QStringList made = CraftedFiles::all(crafted);
    ASSERT_FALSE(made.contains(QString())) << made.join(", ").toStdString();
    sources += made;
    const WalkEdit edits[] = {
        {"title",
         [](QVariantMap &w) {
             QVariantMap iptc = subDictionary(w, "{IPTC}");
             iptc["ObjectName"] = QStringLiteral("A title");
             w["{IPTC}"] = iptc;
             return true;
         },
         QRegularExpression(QStringLiteral("^(IPTC:ObjectName|XMP-dc:Title|.*:Title)$"))},
        {"position",
         [](QVariantMap &w) {
             QVariantMap gps = subDictionary(w, "{GPS}");
             gps.insert({{"Latitude", 45.5},
                         {"LatitudeRef", "N"},
                         {"Longitude", 7.25},
                         {"LongitudeRef", "E"}});
             if (!gps.contains("GPSVersion"))
                 gps["GPSVersion"] = QVariantList{2, 2, 0, 0};
             w["{GPS}"] = gps;
             return true;
         },
         QRegularExpression(QStringLiteral("^(GPS:.*|XMP-exif:GPS.*|.*:GPSCoordinates.*|"
                                           "IFD0:GPSInfo|ExifIFD:GPSInfo)$"))},
        {"no GPS",
         [](QVariantMap &w) {
             if (!w.contains("{GPS}"))
                 return false;
             w["{GPS}"] = QVariant();
             return true;
         },
         QRegularExpression(QStringLiteral("^(GPS:.*|XMP-exif:GPS.*|.*:GPSCoordinates.*)$"))},
        {"+1 h",
         [](QVariantMap &w) {
             QVariantMap exif = subDictionary(w, "{Exif}");
             const QDateTime was = QDateTime::fromString(exif.value("DateTimeOriginal").toString(),
                                                         QStringLiteral("yyyy:MM:dd HH:mm:ss"));
             if (!was.isValid())
                 return false;
             const QString moved =
                 was.addSecs(3600).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
             exif["DateTimeOriginal"] = moved;
             exif["DateTimeDigitized"] = moved;
             w["{Exif}"] = exif;
             QVariantMap tiff = subDictionary(w, "{TIFF}");
             tiff["DateTime"] = moved;
             w["{TIFF}"] = tiff;
             setIptcDates(w, was.addSecs(3600), was.addSecs(3600));
             return true;
         },
         QRegularExpression(QStringLiteral(
             "^(.*:DateTimeOriginal|.*:CreateDate|.*:ModifyDate|.*:DateTimeDigitized|"
             "IPTC:(Digital)?Creation(Date|Time)|IPTC:(DateCreated|TimeCreated|"
             "DigitalCreationDate|DigitalCreationTime)|XMP-photoshop:DateCreated|"
             ".*:CreationDate.*|.*:(Track|Media)(Create|Modify)Date)$"))},
    };
    int written = 0, refused = 0;
    QHash<QString, QStringList> sourceWarnings;
    for (const WalkEdit &edit : edits) {
        const QString photos = dir.filePath(QLatin1String(edit.name) + QStringLiteral("/in"));
        const QString storage = dir.filePath(QLatin1String(edit.name) + QStringLiteral("/out"));
        ASSERT_TRUE(QDir().mkpath(photos));
        QList<IKImageItemPtr> items;
        for (const QString &source : sources) {
            const QString copy = photos + QLatin1Char('/') + QFileInfo(source).fileName();
            ASSERT_TRUE(QFile::copy(source, copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            items << itemFor(copy);
        }
        WriteRecipeOptions o;
        o.addsUp = false;
        o.useRawTemporary = true;
        const auto change = edit.change;
        o.change = [change](QVariantMap &w, const IKImageItem &) { return change(w); };
        const WriteRecipeReport report = runWriteRecipe(items, storage, false, o);
        for (const WriteRecipeResult &r : report.photos) {
            SCOPED_TRACE(QStringLiteral("%1 of %2")
                             .arg(QLatin1String(edit.name), QFileInfo(r.sourcePath).fileName())
                             .toStdString());
            if (!r.written) {
                ++refused;
                EXPECT_FALSE(r.reason.isEmpty());
                std::printf("refused %s / %s: %s\n", edit.name,
                            qPrintable(QFileInfo(r.sourcePath).fileName()), qPrintable(r.reason));
                continue;
            }
            ++written;
            // A RAW written as JPEG keeps what its stand-in could take: compared by the tags
            // of the same kind only.
            const QJsonObject was = everyTag(r.sourcePath), now = everyTag(r.outputPath);
            const bool sameKind =
                QFileInfo(r.sourcePath)
                    .suffix()
                    .compare(QFileInfo(r.outputPath).suffix(), Qt::CaseInsensitive) == 0;
            QStringList differing;
            // A copy of what the edit changes moves with it; only a removal takes it away.
            const bool removal = QLatin1String(edit.name) == QLatin1String("no GPS");
            for (auto it = was.begin(); it != was.end(); ++it)
                if (edit.asked.match(it.key()).hasMatch() && !removal && sameKind &&
                    !bookkeeping(it.key()) && !now.contains(it.key()))
                    differing << QStringLiteral("lost %1").arg(it.key());
            for (auto it = was.begin(); it != was.end(); ++it)
                if (!bookkeeping(it.key()) && !edit.asked.match(it.key()).hasMatch() &&
                    now.value(it.key()) != it.value() && sameKind)
                    differing << QStringLiteral("%1: %2 -> %3")
                                     .arg(it.key(), it.value().toVariant().toString().left(60),
                                          now.value(it.key()).toVariant().toString().left(60));
            for (auto it = now.begin(); it != now.end(); ++it)
                if (!bookkeeping(it.key()) && !edit.asked.match(it.key()).hasMatch() &&
                    !was.contains(it.key()) && sameKind)
                    differing << QStringLiteral("new %1").arg(it.key());
            EXPECT_TRUE(differing.isEmpty()) << differing.join("\n").toStdString();
            // And exiftool's check finds nothing the photo did not have.
            const QString name = QFileInfo(r.sourcePath).fileName();
            if (!sourceWarnings.contains(name))
                sourceWarnings.insert(name, warningsOf(r.sourcePath));
            const QStringList before = sourceWarnings.value(name);
            for (const QString &w : warningsOf(r.outputPath))
                EXPECT_TRUE(before.contains(w) || w.startsWith("[minor]") ||
                            w.startsWith("Missing required") || !sameKind)
                    << w.toStdString();
        }
    }
    std::printf("%d written, %d refused\n", written, refused);
}
