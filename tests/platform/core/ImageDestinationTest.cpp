#include "platform/core/ImageDestination.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/ImageSource.h"
#include "platform/core/JpegSegments.h"
#include "platform/core/LargeXmp.h"
#include "platform/core/MakerNotes.h"
#include "platform/core/TiffEdit.h"
#include "platform/core/WriteCheck.h"
#include "platform/core/XmpPacketEdit.h"
#include "platform/core/XmpProperties.h"
#include "support/Mutations.h"

#include "support/CraftedFiles.h"
#include "support/ImageTestHelpers.h"
#include "support/MakeDng.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tuple>

#include <exiv2/exiv2.hpp>

namespace {

// Writes `source` with `frame` as its frame properties; empty on failure.
QByteArray rewrite(const ImageSource &source, const QVariantMap &frame,
                   const QVariantMap &destination = {}) {
    QByteArray out;
    ImageDestination dest(&out, source.type(), source.count());
    dest.setProperties(destination);
    dest.addImageFromSource(source, 0, frame);
    if (!dest.finalize()) {
        ADD_FAILURE() << dest.errorString().toStdString();
        return {};
    }
    return out;
}

struct Written {
    QTemporaryDir dir;
    QString path;
};

// The written bytes as a file, for exiftool.
void saveAs(Written &w, const QString &name, const QByteArray &bytes) {
    ASSERT_TRUE(w.dir.isValid());
    w.path = w.dir.filePath(name);
    ASSERT_TRUE(writeAll(w.path, bytes));
}

QVariantMap section(const QVariantMap &props, const char *name) {
    return props.value(QLatin1String(name)).toMap();
}

} // namespace

TEST(ImageDestinationWrite, DateGpsAndKeywordsReachTheFileAndPixelsStay) {
    QTemporaryDir dir;
    const QString copy = copyFixture(QStringLiteral("St James Park.jpg"), dir.path());
    ASSERT_FALSE(copy.isEmpty());
    // What follows the picture (a phone's second image, say) is kept byte for byte too.
    const QByteArray trailer("\xff\xd8 second image \xff\xd9");
    const QByteArray original = readAll(copy) + trailer;
    const ImageSource source(original);
    QVariantMap props = source.properties(0);

    QVariantMap exif = section(props, "{Exif}");
    exif["DateTimeOriginal"] = QStringLiteral("2021:03:04 05:06:07");
    props["{Exif}"] = exif;
    props["{GPS}"] = QVariantMap{{"Latitude", 33.856784},   {"LatitudeRef", "S"},
                                 {"Longitude", 151.215297}, {"LongitudeRef", "E"},
                                 {"Altitude", 12.5},        {"AltitudeRef", 0},
                                 {"TimeStamp", "04:05:06"}, {"DateStamp", "2021:03:04"}};
    QVariantMap iptc = section(props, "{IPTC}");
    iptc["Keywords"] = QStringList{"Sydney", "Harbour", "Opera House"};
    props["{IPTC}"] = iptc;

    const QByteArray written = rewrite(source, props);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(jpegScanData(written), jpegScanData(original));
    EXPECT_FALSE(jpegScanData(written).isEmpty());
    EXPECT_TRUE(written.endsWith(trailer));

    const QVariantMap back = ImageSource(written).properties(0);
    EXPECT_EQ(section(back, "{Exif}").value("DateTimeOriginal").toString(),
              QStringLiteral("2021:03:04 05:06:07"));
    const QVariantMap gps = section(back, "{GPS}");
    EXPECT_NEAR(gps.value("Latitude").toDouble(), 33.856784, 1e-5);
    EXPECT_EQ(gps.value("LatitudeRef").toString(), QStringLiteral("S"));
    EXPECT_NEAR(gps.value("Longitude").toDouble(), 151.215297, 1e-5);
    EXPECT_NEAR(gps.value("Altitude").toDouble(), 12.5, 1e-9);
    EXPECT_EQ(gps.value("TimeStamp").toString(), QStringLiteral("04:05:06"));
    EXPECT_FALSE(gps.contains("GPSVersion")); // the section was replaced, not merged
    EXPECT_EQ(section(back, "{IPTC}").value("Keywords").toStringList(),
              (QStringList{"Sydney", "Harbour", "Opera House"}));
    EXPECT_EQ(section(back, "{IPTC}").value("ObjectName").toString(),
              QStringLiteral("St. James's Park"));
    EXPECT_EQ(section(back, "{TIFF}"), section(source.properties(0), "{TIFF}"));

    Written w;
    saveAs(w, QStringLiteral("out.jpg"), written);
    const QJsonObject tool = exiftoolJson(w.path, {QStringLiteral("-n"), QStringLiteral("-G1")});
    EXPECT_EQ(tool.value("ExifIFD:DateTimeOriginal").toString(),
              QStringLiteral("2021:03:04 05:06:07"));
    EXPECT_NEAR(tool.value("GPS:GPSLatitude").toDouble(), 33.856784, 1e-5);
    EXPECT_EQ(tool.value("GPS:GPSLatitudeRef").toString(), QStringLiteral("S"));
    EXPECT_NEAR(tool.value("GPS:GPSLongitude").toDouble(), 151.215297, 1e-5);
    EXPECT_NEAR(tool.value("GPS:GPSAltitude").toDouble(), 12.5, 1e-9);
    const QJsonArray keywords = tool.value("IPTC:Keywords").toArray();
    ASSERT_EQ(keywords.size(), 3);
    EXPECT_EQ(keywords.at(2).toString(), QStringLiteral("Opera House"));
    EXPECT_EQ(tool.value("IFD0:Make").toString(), QStringLiteral("NIKON CORPORATION"));
}

TEST(ImageDestinationWrite, UnchangedPropertiesRoundTripExactly) {
    for (const char *name : {"St James Park.jpg", "Fritest.jpeg", "IMG_1994.JPG"}) {
        const ImageSource source = ImageSource::fromPath(fixturePath(QLatin1String(name)));
        const QVariantMap props = source.properties(0);
        const QByteArray written = rewrite(source, props, section(props, "{TIFF}"));
        EXPECT_EQ(ImageSource(written).properties(0), props) << name;
    }
}

TEST(ImageDestinationWrite, ADateChangeLeavesEveryOtherTagAsExiftoolReadsIt) {
    // The write starts from what the source decoded rather than decoding the file again: the
    // profile, comment, byte order, maker notes and previews must all come through unchanged.
    for (const char *name : {"St James Park.jpg", "wedding.jpg", "IMG_1994.JPG", "Fritest.jpeg"}) {
        const ImageSource source = ImageSource::fromPath(fixturePath(QLatin1String(name)));
        QVariantMap props = source.properties(0);
        QVariantMap exif = section(props, "{Exif}");
        exif["DateTimeOriginal"] = QStringLiteral("2024:05:06 07:08:09");
        props["{Exif}"] = exif;
        Written w;
        saveAs(w, QLatin1String(name), rewrite(source, props));

        QJsonObject before = exiftoolJson(fixturePath(QLatin1String(name)),
                                          {QStringLiteral("-G1"), QStringLiteral("-n")});
        QJsonObject after = exiftoolJson(w.path, {QStringLiteral("-G1"), QStringLiteral("-n")});
        ASSERT_FALSE(after.isEmpty()) << name;
        EXPECT_EQ(after.value("ExifIFD:DateTimeOriginal").toString(),
                  QStringLiteral("2024:05:06 07:08:09"))
            << name;
        for (QJsonObject *tags : {&before, &after})
            for (const QString &key : tags->keys())
                if (key.startsWith(QLatin1String("System:")) ||
                    key == QLatin1String("SourceFile") ||
                    key.contains(QLatin1String("DateTimeOriginal")) ||
                    // A written IPTC block always declares UTF-8, which changes its digest.
                    key == QLatin1String("IPTC:CodedCharacterSet") ||
                    key == QLatin1String("File:CurrentIPTCDigest"))
                    tags->remove(key);
        for (const QString &key : before.keys())
            EXPECT_EQ(after.value(key), before.value(key)) << name << " " << key.toStdString();
        for (const QString &key : after.keys())
            EXPECT_TRUE(before.contains(key)) << name << " gained " << key.toStdString();
    }
}

TEST(ImageDestinationWrite, NullRemovesKeysAndSections) {
    const ImageSource source =
        ImageSource::fromPath(fixturePath(QStringLiteral("St James Park.jpg")));
    QVariantMap props = source.properties(0);
    QVariantMap exif = section(props, "{Exif}");
    exif["LensModel"] = QVariant::fromValue(nullptr);
    props["{Exif}"] = exif;
    props["{GPS}"] = QVariant();
    props.remove("{TIFF}"); // not given: must stay as it was
    QVariantMap iptc = section(props, "{IPTC}");
    iptc.remove("By-line"); // left out of a whole section: removed
    props["{IPTC}"] = iptc;

    const QByteArray written = rewrite(source, props);
    const QVariantMap back = ImageSource(written).properties(0);
    EXPECT_FALSE(section(back, "{Exif}").contains("LensModel"));
    EXPECT_EQ(section(back, "{Exif}").value("DateTimeOriginal").toString(),
              QStringLiteral("2018:10:13 09:18:12"));
    EXPECT_FALSE(back.contains("{GPS}"));
    EXPECT_EQ(section(back, "{TIFF}").value("Artist").toString(), QStringLiteral("Jeff Hitchcock"));
    EXPECT_FALSE(section(back, "{IPTC}").contains("By-line"));
    EXPECT_TRUE(section(back, "{IPTC}").contains("ObjectName"));

    Written w;
    saveAs(w, QStringLiteral("nulls.jpg"), written);
    const QJsonObject tool = exiftoolJson(w.path, {QStringLiteral("-G1")});
    EXPECT_FALSE(tool.contains("ExifIFD:LensModel"));
    EXPECT_FALSE(tool.contains("GPS:GPSLatitude"));
    EXPECT_FALSE(tool.contains("IPTC:By-line"));
    EXPECT_EQ(tool.value("IFD0:Artist").toString(), QStringLiteral("Jeff Hitchcock"));
    // XMP is outside what the sections cover and must survive.
    EXPECT_EQ(tool.value("XMP-dc:Title").toString(), QStringLiteral("St. James's Park"));
}

TEST(ImageDestinationWrite, WholeIptcReplacementKeepsMakerNotes) {
    QTemporaryDir dir;
    const QString copy = copyFixture(QStringLiteral("IMG_1994.JPG"), dir.path());
    const ImageSource source = ImageSource::fromPath(copy);
    ASSERT_TRUE(source.isValid());
    const QVariantMap iptc{{"ObjectName", "Replaced"}, {"Keywords", QStringList{"only"}}};
    const QByteArray written = rewrite(source, {{"{IPTC}", iptc}});

    const QVariantMap back = ImageSource(written).properties(0);
    EXPECT_EQ(section(back, "{IPTC}"),
              (QVariantMap{{"ObjectName", "Replaced"}, {"Keywords", QStringList{"only"}}}));

    auto image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte *>(written.constData()), long(written.size()));
    image->readMetadata();
    int canonTags = 0;
    for (const Exiv2::Exifdatum &d : image->exifData())
        canonTags += d.groupName().rfind("Canon", 0) == 0 ? 1 : 0;
    EXPECT_GT(canonTags, 10);

    Written w;
    saveAs(w, QStringLiteral("iptc.jpg"), written);
    const QJsonObject tool = exiftoolJson(w.path, {QStringLiteral("-G1")});
    EXPECT_EQ(tool.value("IPTC:ObjectName").toString(), QStringLiteral("Replaced"));
    EXPECT_TRUE(tool.contains("Canon:CanonModelID") || tool.contains("Canon:CanonImageType"));
    EXPECT_EQ(tool.value("IFD0:Model").toString(), QStringLiteral("Canon PowerShot G10"));
    EXPECT_EQ(tool.value("XMP-dc:Subject").toString(), QStringLiteral("only"));
}

TEST(ImageDestinationWrite, TextForNumericTagsIsConverted) {
    const ImageSource source =
        ImageSource::fromPath(fixturePath(QStringLiteral("St James Park.jpg")));
    QVariantMap props = source.properties(0);
    QVariantMap exif = section(props, "{Exif}");
    exif["ExposureTime"] = QStringLiteral("0.008");
    exif["FNumber"] = QStringLiteral("2.8");
    exif["ISOSpeedRatings"] = QStringLiteral("100");
    exif["UserComment"] = QStringLiteral("Très bien");
    props["{Exif}"] = exif;
    const QByteArray written = rewrite(source, props);

    const QVariantMap back = section(ImageSource(written).properties(0), "{Exif}");
    EXPECT_DOUBLE_EQ(back.value("ExposureTime").toDouble(), 0.008);
    EXPECT_DOUBLE_EQ(back.value("FNumber").toDouble(), 2.8);
    EXPECT_EQ(back.value("ISOSpeedRatings").toList(), QVariantList{100});
    EXPECT_EQ(back.value("UserComment").toString(), QStringLiteral("Très bien"));

    Written w;
    saveAs(w, QStringLiteral("numbers.jpg"), written);
    const QJsonObject tool = exiftoolJson(w.path, {QStringLiteral("-G1")});
    EXPECT_EQ(tool.value("ExifIFD:ExposureTime").toString(), QStringLiteral("1/125"));
    EXPECT_DOUBLE_EQ(tool.value("ExifIFD:FNumber").toDouble(), 2.8);
    EXPECT_EQ(tool.value("ExifIFD:ISO").toInt(), 100);
    EXPECT_EQ(tool.value("ExifIFD:UserComment").toString(), QStringLiteral("Très bien"));
}

TEST(ImageDestinationWrite, NonAsciiIptcIsWrittenAsDeclaredUtf8) {
    const ImageSource source =
        ImageSource::fromPath(fixturePath(QStringLiteral("St James Park.jpg")));
    QVariantMap props = source.properties(0);
    QVariantMap iptc = section(props, "{IPTC}");
    iptc["ObjectName"] = QStringLiteral("Zürich – Öffentlich");
    props["{IPTC}"] = iptc;
    const QByteArray written = rewrite(source, props);
    const QVariantMap back = section(ImageSource(written).properties(0), "{IPTC}");
    EXPECT_EQ(back.value("ObjectName").toString(), QStringLiteral("Zürich – Öffentlich"));
    EXPECT_EQ(back.value("Keywords"), iptc.value("Keywords"));

    Written w;
    saveAs(w, QStringLiteral("utf8.jpg"), written);
    const QJsonObject tool = exiftoolJson(w.path, {QStringLiteral("-G1")});
    EXPECT_EQ(tool.value("IPTC:ObjectName").toString(), QStringLiteral("Zürich – Öffentlich"));
    EXPECT_EQ(tool.value("IPTC:CodedCharacterSet").toString(), QStringLiteral("UTF8"));
    EXPECT_EQ(tool.value("XMP-dc:Title").toString(), QStringLiteral("Zürich – Öffentlich"));
}

TEST(ImageDestinationWrite, PngTiffAndWebpGetMetadataWithoutTouchingPixels) {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::tuple<const char *, const char *, const char *> formats[] = {
        {"PNG", "public.png", "png"},
        {"TIFF", "public.tiff", "tif"},
        {"WEBP", "org.webmproject.webp", "webp"},
    };
    for (const auto &[format, type, suffix] : formats) {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format)) << format;
        const ImageSource source(encoded);
        ASSERT_TRUE(source.isValid()) << format << source.errorString().toStdString();
        EXPECT_EQ(source.type(), QLatin1String(type));
        EXPECT_EQ(source.count(), 1) << format;
        EXPECT_EQ(source.properties(0).value("PixelWidth").toInt(), 32) << format;
        EXPECT_EQ(source.properties(0).value("PixelHeight").toInt(), 16) << format;

        const QByteArray written =
            rewrite(source, {{"{TIFF}", QVariantMap{{"Artist", "Tester"}}},
                             {"{Exif}", QVariantMap{{"DateTimeOriginal", "2020:01:02 03:04:05"}}}});
        ASSERT_FALSE(written.isEmpty()) << format;
        const QVariantMap back = ImageSource(written).properties(0);
        EXPECT_EQ(section(back, "{TIFF}").value("Artist").toString(), QStringLiteral("Tester"))
            << format;
        EXPECT_EQ(QImage::fromData(written).convertToFormat(QImage::Format_RGB32),
                  QImage::fromData(encoded).convertToFormat(QImage::Format_RGB32))
            << format;

        Written w;
        saveAs(w, QStringLiteral("out.") + QLatin1String(suffix), written);
        const QJsonObject tool = exiftoolJson(w.path, {QStringLiteral("-G1")});
        EXPECT_EQ(tool.value("IFD0:Artist").toString(), QStringLiteral("Tester")) << format;
        EXPECT_EQ(tool.value("ExifIFD:DateTimeOriginal").toString(),
                  QStringLiteral("2020:01:02 03:04:05"))
            << format;
    }
}

TEST(ImageDestinationErrors, UnsupportedWritesFailWithAReason) {
    QByteArray out;
    ImageDestination avif(&out, QStringLiteral("public.avif"), 1);
    EXPECT_FALSE(avif.isValid());
    EXPECT_FALSE(avif.finalize());
    EXPECT_FALSE(avif.errorString().isEmpty());
    EXPECT_FALSE(ImageDestination::typeIdentifiers().contains(QStringLiteral("public.avif")));

    const ImageSource jpeg =
        ImageSource::fromPath(fixturePath(QStringLiteral("St James Park.jpg")));
    ImageDestination asTiff(&out, QStringLiteral("public.tiff"), 1);
    asTiff.addImageFromSource(jpeg, 0, {});
    EXPECT_FALSE(asTiff.finalize());
    EXPECT_FALSE(asTiff.errorString().isEmpty());

    ImageDestination twoFrames(&out, QStringLiteral("public.jpeg"), 2);
    EXPECT_FALSE(twoFrames.isValid());

    const ImageSource broken(QByteArray("not an image"));
    ImageDestination fromBroken(&out, QStringLiteral("public.jpeg"), 1);
    fromBroken.addImageFromSource(broken, 0, {});
    EXPECT_FALSE(fromBroken.finalize());

    ImageDestination badValue(&out, jpeg.type(), 1);
    badValue.addImageFromSource(jpeg, 0, {{"{Exif}", QVariantMap{{"ExposureTime", "fast"}}}});
    EXPECT_FALSE(badValue.finalize());
    EXPECT_TRUE(badValue.errorString().contains("ExposureTime"));
}

namespace {

// exiftool's reading of a file's maker notes, without the offsets that move with the note.
QJsonObject makerNotesOf(const QString &path) {
    QJsonObject notes =
        exiftoolJson(path, {QStringLiteral("-n"), QStringLiteral("-a"), QStringLiteral("-G1"),
                            QStringLiteral("-MakerNotes:all")});
    for (const QString &key : notes.keys())
        if (key == QLatin1String("SourceFile") || key.endsWith(QLatin1String("Start")) ||
            key.endsWith(QLatin1String("Offset")))
            notes.remove(key);
    return notes;
}

// Errors and warnings of exiftool's check ("0 2 1": errors, warnings, minor ones).
int validationProblems(const QString &path) {
    const QStringList counts =
        exiftoolJson(path, {QStringLiteral("-validate"), QStringLiteral("-n")})
            .value(QStringLiteral("Validate"))
            .toString()
            .split(QLatin1Char(' '));
    return counts.size() < 2 ? 0 : counts[0].toInt() + counts[1].toInt();
}

// The XMP tags exiftool reads, every copy counted.
QJsonObject xmpOf(const QString &path) {
    QJsonObject xmp = exiftoolJson(
        path, {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-XMP:all")});
    xmp.remove(QStringLiteral("SourceFile"));
    return xmp;
}

int xmpTagCount(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("exiftool"),
            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-XMP:all"), path});
    p.waitForFinished(-1);
    return int(p.readAllStandardOutput().count('\n'));
}

QByteArray xmpPacketOf(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-XMP"), path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

// The photo's own section `name` with `key` set, as the editing features hand it over.
QVariantMap withValue(const QString &path, const char *name, const char *key,
                      const QVariant &value) {
    QVariantMap s = section(propertiesOf(path), name);
    s.insert(QLatin1String(key), value);
    return {{QLatin1String(name), s}};
}

} // namespace

// Makers whose notes count their offsets from the Exif data: a position added or removed grows
// or shrinks the data in front of the note, and every value in it must still read as before.
TEST(ImageDestinationCameraFiles, MakerNotesReadAsBeforeWhenAPositionComesAndGoes) {
    const QVariantMap position{{"Latitude", 48.8584},
                               {"LatitudeRef", "N"},
                               {"Longitude", 2.2945},
                               {"LongitudeRef", "E"},
                               {"GPSVersion", QVariantList{2, 2, 0, 0}}};
    for (const char *name : {"Ricoh.jpg", "Sanyo.jpg", "OlympusE1.jpg", "FLIR.jpg"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString copy = copyFixture(QStringLiteral("../cameras/") + name, dir.path());
        ASSERT_FALSE(copy.isEmpty());
        const QJsonObject notes = makerNotesOf(copy);
        ASSERT_GT(notes.size(), 2);
        const int problems = validationProblems(copy);

        Written added;
        saveAs(added, QStringLiteral("added.jpg"),
               rewrite(ImageSource::fromPath(copy), {{"{GPS}", position}}));
        EXPECT_EQ(makerNotesOf(added.path), notes);
        EXPECT_LE(validationProblems(added.path), problems);
        const QJsonObject numbers = exiftoolNumbers(added.path);
        EXPECT_NEAR(numbers.value("GPS:GPSLatitude").toDouble(), 48.8584, 1e-4);
        EXPECT_NEAR(numbers.value("GPS:GPSLongitude").toDouble(), 2.2945, 1e-4);

        Written removed;
        saveAs(removed, QStringLiteral("removed.jpg"),
               rewrite(ImageSource::fromPath(added.path), {{"{GPS}", QVariant()}}));
        EXPECT_EQ(makerNotesOf(removed.path), notes);
        EXPECT_LE(validationProblems(removed.path), problems);
        EXPECT_FALSE(exiftoolNumbers(removed.path).contains("GPS:GPSLatitude"));

        // A title alone leaves the note where it was.
        Written titled;
        saveAs(titled, QStringLiteral("titled.jpg"),
               rewrite(ImageSource::fromPath(copy), withValue(copy, "{IPTC}", "ObjectName", "T")));
        EXPECT_EQ(makerNotesOf(titled.path), notes);
    }
}

// What Exiv2's own writer does to some notes, held against the source by the one comparison,
// which knows no maker: an entry of odd length padded (ShotInfo, 5,303 bytes, becomes 5,304
// and exiftool then reads 63 values fewer), a lightly damaged note laid out anew. Each loss is
// named; the program's write of the same photos keeps the note as exiftool reads it.
TEST(ImageDestinationCameraFiles, WhatAWriterLosesOfAMakerNoteIsNamedForAnyMaker) {
    QTemporaryDir dir;
    const QString dxo = fixturePath(QStringLiteral("../cameras/exiv2-bug1026.jpg"));
    const QStringList crafted = {
        CraftedFiles::withOddNoteEntry(dxo, 0x0091, dir.path(), QStringLiteral("odd.jpg")),
        CraftedFiles::withDamagedNote(dxo, dir.path(), QStringLiteral("damaged.jpg"))};
    for (const QString &path : crafted) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(path.isEmpty());
        const QByteArray bytes = readAll(path);
        // Exiv2 writes the photo with a title, from a copy of its bytes.
        QByteArray exiv2Wrote;
        {
            const QByteArray copy(bytes.constData(), bytes.size());
            auto image = Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte *>(copy.constData()), long(copy.size()));
            image->readMetadata();
            image->iptcData()["Iptc.Application2.ObjectName"] = "T";
            image->exifData()["Exif.Image.Artist"] = "Someone";
            image->writeMetadata();
            Exiv2::BasicIo &io = image->io();
            io.open();
            exiv2Wrote =
                QByteArray(reinterpret_cast<const char *>(io.mmap()), qsizetype(io.size()));
            io.munmap();
            io.close();
        }
        WriteIntent intent;
        intent.entries = {"Iptc.Application2.ObjectName", "Exif.Image.Artist"};
        intent.iptc = true;
        const WriteCheck check(bytes, QStringLiteral("jpg"));
        const QStringList losses = check.lossesIn(exiv2Wrote, intent);
        EXPECT_FALSE(losses.isEmpty());
        // (It also drops the DxO packet, which it refuses.)
        EXPECT_TRUE(losses.join(" ").contains(QLatin1String("XMP would lose")))
            << losses.join("; ").toStdString();

        // A writer that leaves the note out: no note after the write is a loss, not a sign
        // that the edit removed the Exif data.
        const JpegLayout layout = jpegLayout(bytes);
        TiffEdit noNote(jpegExifTiff(bytes, layout).toByteArray());
        Exiv2::ExifData before;
        Exiv2::ExifParser::decode(
            before, reinterpret_cast<const Exiv2::byte *>(jpegExifTiff(bytes, layout).data()),
            uint32_t(jpegExifTiff(bytes, layout).size()));
        Exiv2::ExifData without = before;
        for (auto it = without.begin(); it != without.end();)
            it = it->key() == "Exif.Photo.MakerNote" ? without.erase(it) : std::next(it);
        QString why;
        ASSERT_TRUE(noNote.apply(before, without, &why)) << why.toStdString();
        const JpegSegment *exif = layout.first(JpegSegment::Kind::Exif);
        const QByteArray dropped = bytes.left(exif->offset) + jpegExifSegment(noNote.bytes()) +
                                   bytes.mid(exif->offset + exif->size);
        EXPECT_TRUE(check.lossesIn(dropped, intent)
                        .join(" ")
                        .contains(QLatin1String("maker note would be lost")))
            << check.lossesIn(dropped, intent).join("; ").toStdString();

        // The program's own write: a title and a position.
        Written ours;
        QVariantMap change = withValue(path, "{IPTC}", "ObjectName", "T");
        change.insert("{GPS}", QVariantMap{{"Latitude", 45.5},
                                           {"LatitudeRef", "N"},
                                           {"Longitude", 7.25},
                                           {"LongitudeRef", "E"}});
        saveAs(ours, QStringLiteral("ours.jpg"), rewrite(ImageSource::fromPath(path), change));
        EXPECT_EQ(makerNoteListing(ours.path), makerNoteListing(path));
    }
}

// A JPEG's Exif data is edited within its own structure: a date of the same length changes its
// own bytes and nothing else, a title leaves the Exif segment as it was, and a removed position
// leaves no trace of the coordinates anywhere in the file.
TEST(ImageDestinationWrite, EditsInTheExifStructureMoveNothingAndLeaveNoTrace) {
    QTemporaryDir dir;
    const QString park = copyFixture(QStringLiteral("St James Park.jpg"), dir.path());
    const QByteArray bytes = readAll(park);
    const JpegLayout layout = jpegLayout(bytes);
    const QByteArrayView tiff = jpegExifTiff(bytes, layout);

    const QByteArray dated =
        rewrite(ImageSource(bytes), withValue(park, "{Exif}", "DateTimeOriginal",
                                              QStringLiteral("2011:01:02 03:04:05")));
    const QByteArrayView datedTiff = jpegExifTiff(dated, jpegLayout(dated));
    ASSERT_EQ(datedTiff.size(), tiff.size());
    int differing = 0;
    for (qsizetype i = 0; i < tiff.size(); ++i)
        differing += tiff[i] != datedTiff[i] ? 1 : 0;
    EXPECT_GT(differing, 0);
    EXPECT_LE(differing, 19); // the date's own characters
    EXPECT_TRUE(dated.contains("2011:01:02 03:04:05"));

    const QByteArray titled =
        rewrite(ImageSource(bytes), withValue(park, "{IPTC}", "ObjectName", "Horse Guards"));
    EXPECT_EQ(jpegExifTiff(titled, jpegLayout(titled)), tiff);

    // The latitude's rationals, as the file stores them.
    const Exiv2::ExifData exif = [&] {
        Exiv2::ExifData d;
        Exiv2::ExifParser::decode(d, reinterpret_cast<const Exiv2::byte *>(tiff.data()),
                                  uint32_t(tiff.size()));
        return d;
    }();
    const auto latitude = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"));
    ASSERT_NE(latitude, exif.end());
    QByteArray stored(qsizetype(latitude->size()), '\0');
    latitude->copy(reinterpret_cast<Exiv2::byte *>(stored.data()),
                   tiff.startsWith("II") ? Exiv2::littleEndian : Exiv2::bigEndian);
    ASSERT_TRUE(bytes.contains(stored));
    const QByteArray removed = rewrite(ImageSource(bytes), {{"{GPS}", QVariant()}});
    EXPECT_FALSE(removed.contains(stored));
    EXPECT_FALSE(section(ImageSource(removed).properties(0), "{GPS}").contains("Latitude"));
    Written out;
    saveAs(out, QStringLiteral("removed.jpg"), removed);
    EXPECT_FALSE(exiftoolNumbers(out.path).contains("GPS:GPSLatitude"));
    EXPECT_LE(validationProblems(out.path), validationProblems(park));
}

// Exiv2's TIFF writer rewrites the buffer it is handed; the source a write starts from, and the
// one it is compared with, stay as the file has them, and a pruned RAW whose tiles lie past its
// end is refused rather than written with its tile offsets broken.
TEST(ImageDestinationCameraFiles, TheSourceStaysAsTheFileHasItAndAPrunedRawIsRefused) {
    QTemporaryDir dir;
    for (const char *name : {"IMG_1361.dng", "DNG.dng", "Nikon.nef"}) {
        SCOPED_TRACE(name);
        const QString path = copyFixture(QStringLiteral("../cameras/") + name, dir.path());
        const QByteArray file = readAll(path);
        const ImageSource source = ImageSource::fromPath(path);
        ASSERT_TRUE(source.isValid());
        QVariantMap change = source.properties(0);
        QVariantMap tiff = change.value("{TIFF}").toMap();
        tiff.insert("Artist", "Someone with a name long enough to move things");
        change.insert("{TIFF}", tiff);
        QByteArray out;
        QString why;
        const bool written = ImageDestination::rewriteCameraRaw(source, QFileInfo(path).suffix(),
                                                                change, &out, &why);
        EXPECT_EQ(source.data(), file);
        EXPECT_EQ(readAll(path), file);
        if (QLatin1String(name) == QLatin1String("IMG_1361.dng")) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(why.contains(QLatin1String("picture"))) << why.toStdString();
            continue;
        }
        ASSERT_TRUE(written) << why.toStdString();
        Written back;
        saveAs(back, QStringLiteral("back.") + QFileInfo(path).suffix(), out);
        EXPECT_EQ(makerNoteListing(back.path), makerNoteListing(path));
        EXPECT_LE(validationProblems(back.path), validationProblems(path));
        EXPECT_EQ(imageDataBytes(back.path), imageDataBytes(path));
    }
}

// DxO writes a packet Exiv2's toolkit refuses ("Duplicate property"); exiftool reads it whole.
TEST(ImageDestinationCameraFiles, AnXmpPacketExiv2RefusesKeepsEveryPropertyThroughAnEdit) {
    QTemporaryDir dir;
    const QString copy = copyFixture(QStringLiteral("../cameras/exiv2-bug1026.jpg"), dir.path());
    ASSERT_FALSE(copy.isEmpty());
    const QJsonObject xmpBefore = xmpOf(copy);
    const int countBefore = xmpTagCount(copy);
    ASSERT_GT(countBefore, 50);
    const QByteArray packetBefore = xmpPacketOf(copy);
    ASSERT_FALSE(packetBefore.isEmpty());

    // An edit of no XMP field keeps the packet byte for byte.
    Written lens;
    saveAs(lens, QStringLiteral("lens.jpg"),
           rewrite(ImageSource::fromPath(copy),
                   withValue(copy, "{Exif}", "LensModel", "AF-S 16-85mm")));
    EXPECT_EQ(xmpPacketOf(lens.path), packetBefore);
    EXPECT_EQ(exiftoolJson(lens.path, {QStringLiteral("-G1")}).value("ExifIFD:LensModel"),
              QStringLiteral("AF-S 16-85mm"));

    // A title reaches its XMP twin; every other property stays, duplicates and all.
    Written titled;
    saveAs(titled, QStringLiteral("titled.jpg"),
           rewrite(ImageSource::fromPath(copy),
                   withValue(copy, "{IPTC}", "ObjectName", "Évian at dusk")));
    const QJsonObject xmpAfter = xmpOf(titled.path);
    EXPECT_EQ(xmpAfter.value("XMP-dc:Title").toString(), QStringLiteral("Évian at dusk"));
    EXPECT_EQ(xmpTagCount(titled.path), countBefore + 1);
    for (auto it = xmpBefore.begin(); it != xmpBefore.end(); ++it)
        EXPECT_EQ(xmpAfter.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(exiftoolJson(titled.path, {QStringLiteral("-G1")}).value("IPTC:ObjectName"),
              QStringLiteral("Évian at dusk"));
    // Our own reader sees the title too, and the next edit starts from it.
    EXPECT_EQ(section(propertiesOf(titled.path), "{IPTC}").value("ObjectName").toString(),
              QStringLiteral("Évian at dusk"));
    Written again;
    saveAs(again, QStringLiteral("again.jpg"),
           rewrite(ImageSource::fromPath(titled.path),
                   withValue(titled.path, "{IPTC}", "ObjectName", "Second")));
    EXPECT_EQ(xmpOf(again.path).value("XMP-dc:Title").toString(), QStringLiteral("Second"));
    EXPECT_EQ(xmpTagCount(again.path), countBefore + 1);
}

namespace {
// An XMP packet of `count` simple properties in a namespace of its own.
QByteArray packetOfProperties(int count) {
    QByteArray p = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta "
                   "xmlns:x='adobe:ns:meta/'><rdf:RDF "
                   "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                   "rdf:about='' xmlns:k='http://ns.kestry.example/k/'>";
    for (int i = 0; i < count; ++i)
        p += QByteArray("<k:p") + QByteArray::number(i) + ">v" + QByteArray::number(i) + "</k:p" +
             QByteArray::number(i) + ">";
    return p + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}
} // namespace

// A packet too large to read, by its size or by its properties alone, is shown as such and
// never read, by us or by Exiv2 (whose reading of it grows with the square of its properties),
// and an edit of the photo keeps it byte for byte; one under the limits is read as any other.
TEST(ImageDestinationCameraFiles, APacketTooLargeToReadIsShownAsSuchAndKeptByteForByte) {
    QTemporaryDir dir;
    const QString tiff = CraftedFiles::plainTiff(dir.path(), QStringLiteral("plain.tif"));
    // A PNG with a colour profile, as image programs write them.
    const QString png = dir.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(QImage(fixturePath(QStringLiteral("wedding.jpg"))).scaled(64, 48).save(png));
    const QString dng = dir.filePath(QStringLiteral("plain.dng"));
    ASSERT_TRUE(writeAll(dng, makeMinimalDng({}, QStringLiteral("Kestry"), QStringLiteral("K1"),
                                             QStringLiteral("2020:01:02 03:04:05"))));
    // The packet as the file holds it (exiftool may pad it): one too large to read is found
    // without reading it, as outside readers take seconds over it.
    const auto packetIn = [](const QString &path, bool tooLarge) {
        if (!tooLarge)
            return CraftedFiles::packetOf(path);
        const std::optional<LargeXmp> large = hideLargeXmp(readAll(path));
        return large ? QByteArray::fromStdString(large->packet) : QByteArray();
    };
    const std::pair<int, QStringList> cases[] = {
        {100000, {png}}, {20000, {tiff, png, dng}}, {5000, {tiff, png, dng}}};
    for (const auto &[count, files] : cases) {
        const QByteArray packet = packetOfProperties(count);
        const bool tooLarge = count > 5000;
        EXPECT_EQ(xmpPacketTooLarge(packet.toStdString()), tooLarge);
        for (const QString &file : files) {
            const QString name = QString::number(count) + QFileInfo(file).fileName();
            SCOPED_TRACE(name.toStdString());
            const QString path = CraftedFiles::withPacket(file, packet, dir.path(), name);
            ASSERT_FALSE(path.isEmpty());
            const QByteArray held = packetIn(path, tooLarge);
            ASSERT_TRUE(held.startsWith(packet.left(packet.indexOf("<?xpacket end"))));
            const ImageSource source = ImageSource::fromPath(path);
            ASSERT_TRUE(source.isValid());
            EXPECT_EQ(source.properties(0).value(QStringLiteral("XMP")).toString(),
                      tooLarge ? largeXmpNote(held.size()) : QString());
            const QVariantMap lensModel = withValue(path, "{Exif}", "LensModel", "Kestry 50");
            QByteArray written;
            QString why;
            if (file == dng)
                EXPECT_TRUE(ImageDestination::rewriteCameraRaw(source, QStringLiteral("dng"),
                                                               lensModel, &written, &why))
                    << why.toStdString();
            else
                written = rewrite(source, lensModel);
            Written lens;
            saveAs(lens, name, written);
            EXPECT_EQ(packetIn(lens.path, tooLarge), held);
            EXPECT_EQ(exiftoolJson(lens.path, {QStringLiteral("-G1")}).value("ExifIFD:LensModel"),
                      QStringLiteral("Kestry 50"));
        }
    }
}

// An edit of a photo whose packet is too large to read goes to its Exif and IPTC, the packet's
// copies of them left as they were; an edit with a part that only XMP holds (the persons shown)
// is refused whole rather than made without it.
TEST(ImageDestinationCameraFiles, AnEditWithAPartOnlyXmpHoldsIsRefusedWhereThePacketIsTooLarge) {
    QTemporaryDir dir;
    const QString tiff = CraftedFiles::plainTiff(dir.path(), QStringLiteral("plain.tif"));
    const QString path = CraftedFiles::withPacket(tiff, packetOfProperties(20000), dir.path(),
                                                  QStringLiteral("large.tif"));
    ASSERT_FALSE(path.isEmpty());
    const QByteArray held = QByteArray::fromStdString(hideLargeXmp(readAll(path))->packet);
    const ImageSource source = ImageSource::fromPath(path);
    ASSERT_TRUE(source.isValid());
    QVariantMap props = withValue(path, "{Exif}", "LensModel", "Kestry 50");
    QVariantMap iptc = section(source.properties(0), "{IPTC}");
    iptc["ObjectName"] = "Dusk";
    props["{IPTC}"] = iptc;
    Written titled;
    saveAs(titled, QStringLiteral("titled.tif"), rewrite(source, props));
    EXPECT_EQ(QByteArray::fromStdString(hideLargeXmp(readAll(titled.path))->packet), held);
    const QJsonObject tool =
        exiftoolJson(titled.path, {QStringLiteral("-G1"), QStringLiteral("-LensModel"),
                                   QStringLiteral("-IPTC:all")});
    EXPECT_EQ(tool.value("ExifIFD:LensModel").toString(), QStringLiteral("Kestry 50"));
    EXPECT_EQ(tool.value("IPTC:ObjectName").toString(), QStringLiteral("Dusk"));

    iptc["PersonInImage"] = QStringList{QStringLiteral("Ann")};
    props["{IPTC}"] = iptc;
    QByteArray out;
    ImageDestination dest(&out, source.type(), source.count());
    dest.addImageFromSource(source, 0, props);
    EXPECT_FALSE(dest.finalize());
    EXPECT_EQ(dest.errorString(), QStringLiteral("its XMP is too large to edit"));
    EXPECT_TRUE(out.isEmpty());
}

// A new file made from the pixels of a photo whose packet is too large to read takes the packet
// as it is, and is refused where the packet would have to change: the Exif and GPS copies a
// copy without them drops, an orientation turned upright.
TEST(ImageDestinationCameraFiles, ACarryNeverKeepsAPacketTooLargeToReadThatItMustChange) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(QImage(fixturePath(QStringLiteral("wedding.jpg"))).scaled(64, 48).save(png));
    const QByteArray plain = packetOfProperties(20000);
    const auto withProperty = [&](const QByteArray &property) {
        QByteArray p = plain;
        return p.replace("</rdf:Description>", property + "</rdf:Description>");
    };
    const QByteArray located = withProperty(
        "<exif:GPSLatitude xmlns:exif='http://ns.adobe.com/exif/1.0/'>51,30.5N</exif:GPSLatitude>");
    const QByteArray turned =
        withProperty("<tiff:Orientation xmlns:tiff='http://ns.adobe.com/tiff/1.0/'>6"
                     "</tiff:Orientation>");
    QImage pixels(64, 48, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(pixels.save(&buffer, "PNG"));
    const std::tuple<const char *, QByteArray, bool, bool> cases[] = {
        {"plain", plain, false, true},
        {"plain-stripped", plain, true, false},
        {"located-stripped", located, true, false},
        {"turned", turned, false, false},
    };
    for (const auto &[name, packet, withoutExifAndGps, carried] : cases) {
        SCOPED_TRACE(name);
        const QString path = CraftedFiles::withPacket(png, packet, dir.path(),
                                                      QLatin1String(name) + QStringLiteral(".png"));
        ASSERT_FALSE(path.isEmpty());
        const ImageSource source = ImageSource::fromPath(path);
        ASSERT_TRUE(source.isValid());
        QByteArray made = encoded;
        QString why;
        ASSERT_EQ(
            ImageDestination::carryMetadata(source, &made, withoutExifAndGps, pixels.size(), &why),
            carried)
            << why.toStdString();
        if (!carried) {
            EXPECT_EQ(why, QStringLiteral("its XMP is too large to carry"));
            continue;
        }
        const std::optional<LargeXmp> kept = hideLargeXmp(made);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->packet, hideLargeXmp(readAll(path))->packet);
        Written copy;
        saveAs(copy, QStringLiteral("copy.png"), made);
        EXPECT_EQ(exiftoolJson(copy.path, {QStringLiteral("-ImageSize")}).value("ImageSize"),
                  QStringLiteral("64x48"));
    }
}

// The same packet in a HEIC, which exiftool writes: it would leave a packet it finds fault
// with alone, edit and all.
TEST(ImageDestinationCameraFiles, AHeicWithAnXmpPacketExiv2RefusesTakesTheEditInIt) {
    QTemporaryDir dir;
    const QString dxo = copyFixture(QStringLiteral("../cameras/exiv2-bug1026.jpg"), dir.path());
    const QString copy = copyFixture(QStringLiteral("IMG_3092.heic"), dir.path());
    ASSERT_FALSE(dxo.isEmpty());
    ASSERT_FALSE(copy.isEmpty());
    const QString packet = dir.filePath(QStringLiteral("dxo.xmp"));
    ASSERT_TRUE(writeAll(packet, xmpPacketOf(dxo)));
    QProcess p;
    p.start(QStringLiteral("exiftool"),
            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
             QStringLiteral("-XMP<=") + packet, copy});
    ASSERT_TRUE(p.waitForFinished(-1));
    const int countBefore = xmpTagCount(copy);
    ASSERT_GT(countBefore, 50);
    const QJsonObject xmpBefore = xmpOf(copy);

    Written titled;
    saveAs(titled, QStringLiteral("titled.heic"),
           rewrite(ImageSource::fromPath(copy), withValue(copy, "{IPTC}", "ObjectName", "Dusk")));
    const QJsonObject xmpAfter = xmpOf(titled.path);
    EXPECT_EQ(xmpAfter.value("XMP-dc:Title").toString(), QStringLiteral("Dusk"));
    EXPECT_EQ(xmpTagCount(titled.path), countBefore + 1);
    for (auto it = xmpBefore.begin(); it != xmpBefore.end(); ++it)
        EXPECT_EQ(xmpAfter.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(XmpPacketEdit, ChangesOnlyWhatTheEditChangedInAPacketExiv2Refuses) {
    // A property given twice as an attribute, one in a namespace Exiv2 does not know, and a
    // prefix of our own for RDF.
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<r:RDF xmlns:r='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<r:Description r:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
        " xmlns:dc='http://purl.org/dc/elements/1.1/' xmp:Rating='3' xmp:Rating='4'>"
        "<dc:title><r:Alt><r:li xml:lang='x-default'>Old &amp; worn</r:li></r:Alt></dc:title>"
        "<dc:subject><r:Bag><r:li>a</r:li><r:li>b</r:li></r:Bag></dc:subject>"
        "<foo:bar xmlns:foo='urn:nobody-knows'>keep</foo:bar>"
        "</r:Description></r:RDF></x:xmpmeta>";
    // Exiv2 reads nothing of it, while our one pass over it finds properties: a source reads
    // such a packet leniently.
    ensureExiv2Initialised();
    Exiv2::XmpData strict;
    try {
        Exiv2::XmpParser::decode(strict, packet);
    } catch (const std::exception &) {
    }
    ASSERT_TRUE(strict.empty());
    ASSERT_FALSE(xmpProperties(QByteArray::fromStdString(packet)).properties.empty());
    const Exiv2::XmpData before = readXmpLeniently(packet);
    ASSERT_NE(before.findKey(Exiv2::XmpKey("Xmp.dc.title")), before.end());
    EXPECT_EQ(before.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"))->toString(), "3");
    EXPECT_EQ(before.findKey(Exiv2::XmpKey("Xmp.dc.subject"))->count(), 2);

    // Nothing changed: the packet as it was.
    EXPECT_EQ(editXmpPacket(packet, before, before), packet);

    Exiv2::XmpData after = before;
    after["Xmp.dc.title"] = "lang=\"x-default\" New";
    after.erase(after.findKey(Exiv2::XmpKey("Xmp.dc.subject")));
    const std::optional<std::string> edited = editXmpPacket(packet, before, after);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->find("Old &amp; worn"), std::string::npos);
    EXPECT_EQ(edited->find("<dc:subject>"), std::string::npos);
    EXPECT_NE(edited->find("xmp:Rating='3' xmp:Rating='4'"), std::string::npos);
    EXPECT_NE(edited->find("<foo:bar xmlns:foo='urn:nobody-knows'>keep</foo:bar>"),
              std::string::npos);
    EXPECT_NE(edited->find("<r:Description"), std::string::npos);
    const Exiv2::XmpData back = readXmpLeniently(*edited);
    EXPECT_EQ(back.findKey(Exiv2::XmpKey("Xmp.dc.title"))->toString(), "lang=\"x-default\" New");
    EXPECT_EQ(back.findKey(Exiv2::XmpKey("Xmp.dc.subject")), back.end());

    // A packet cut short cannot be edited, and says so rather than writing a broken one.
    for (size_t cut = 0; cut < packet.size(); cut += 7) {
        const std::string part = packet.substr(0, cut);
        const Exiv2::XmpData some = readXmpLeniently(part);
        const std::optional<std::string> result = editXmpPacket(part, some, after);
        if (result) {
            EXPECT_EQ(readXmpLeniently(*result).findKey(Exiv2::XmpKey("Xmp.dc.title"))->toString(),
                      "lang=\"x-default\" New");
        }
    }
}

// Damaged copies of the camera and editor files go through the readers and writers this
// change added (the maker note's place, the lenient XMP reading and its edit, a title's write)
// without a crash, under the sanitizers too, and a write either fails with a reason or holds
// the title.
TEST(ImageDestinationCameraFiles, DamagedCameraFilesAreReadAndWrittenSafely) {
    for (const char *name : {"Ricoh.jpg", "OlympusE1.jpg", "FLIR.jpg", "exiv2-bug1026.jpg",
                             "DNG.dng", "Nikon.nef", "RIFF.webp"}) {
        const QByteArray base = readAll(fixturePath(QStringLiteral("../cameras/") + name));
        ASSERT_FALSE(base.isEmpty()) << name;
        Mutations mutations(base, {}, 7, 0, std::min<qsizetype>(base.size(), 4096));
        for (int i = -1; i < 40; ++i) {
            QString what = QStringLiteral("whole");
            const QByteArray bytes = i < 0 ? base : mutations.next(&what);
            SCOPED_TRACE(std::string(name) + ": " + what.toStdString());
            (void)makerNotePlace(bytes);
            (void)ImageSource::exifDictionary(bytes); // the Exif alone, as the date checks read it
            const ImageSource source(bytes);
            if (!source.isValid())
                continue;
            QVariantMap props = source.properties(0);
            QVariantMap iptc = section(props, "{IPTC}");
            iptc["ObjectName"] = "Damaged";
            props["{IPTC}"] = iptc;
            QByteArray out;
            ImageDestination dest(&out, source.type(), source.count());
            if (!dest.isValid())
                continue;
            dest.addImageFromSource(source, 0, props);
            if (!dest.finalize()) {
                EXPECT_FALSE(dest.errorString().isEmpty());
                continue;
            }
            const ImageSource back(out);
            EXPECT_EQ(section(back.properties(0), "{IPTC}").value("ObjectName"), "Damaged")
                << back.isValid() << " " << back.errorString().toStdString() << " "
                << source.type().toStdString();
        }
    }
    // The DxO packet itself, damaged as text.
    const std::string packet =
        xmpPacketOf(fixturePath(QStringLiteral("../cameras/exiv2-bug1026.jpg"))).toStdString();
    Mutations texts(QByteArray::fromStdString(packet), {}, 3);
    for (int i = 0; i < 300; ++i) {
        QString what;
        const std::string text = texts.nextText(&what).toStdString();
        const Exiv2::XmpData before = readXmpLeniently(text);
        Exiv2::XmpData after = before;
        after["Xmp.dc.title"] = "lang=\"x-default\" T";
        if (const std::optional<std::string> edited = editXmpPacket(text, before, after)) {
            EXPECT_NE(edited->find("T</rdf:li>"), std::string::npos) << what.toStdString();
        }
    }
}

namespace {

QByteArray exiftoolBinary(const QString &path, const QString &tag) {
    QProcess p;
    p.start(QStringLiteral("exiftool"), {QStringLiteral("-b"), QLatin1Char('-') + tag, path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

} // namespace

// A Multi-Picture index counts its images' offsets from its own segment: an edit that grows a
// segment after it moves the index with the images, and a write that leaves the index pointing
// where they no longer lie is a loss.
TEST(ImageDestinationCameraFiles, TheImagesOfAMultiPictureIndexAreFoundWhereItSaysAfterAnEdit) {
    QTemporaryDir dir;
    const QString path = CraftedFiles::withMultiPicture(
        fixturePath(QStringLiteral("St James Park.jpg")), dir.path(), QStringLiteral("mpf.jpg"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(exiftoolBinary(path, QStringLiteral("MPImage2")), CraftedFiles::second());
    const QByteArray bytes = readAll(path);
    Written w;
    const QByteArray written =
        rewrite(ImageSource(bytes), withValue(path, "{IPTC}", "ObjectName", "A longer title"));
    saveAs(w, QStringLiteral("mpf.jpg"), written);
    EXPECT_EQ(exiftool(w.path).value("IPTC:ObjectName").toString(), "A longer title");
    EXPECT_EQ(exiftoolBinary(w.path, QStringLiteral("MPImage2")), CraftedFiles::second());
    EXPECT_EQ(exiftoolBinary(w.path, QStringLiteral("ICC_Profile")),
              exiftoolBinary(path, QStringLiteral("ICC_Profile")));

    // The same file with the index as it was: its second image is not where it says.
    const JpegLayout was = jpegLayout(bytes), now = jpegLayout(written);
    const std::optional<MpfIndex> index = jpegMpfIndex(written, now);
    ASSERT_TRUE(index && jpegMpfIndex(bytes, was));
    QByteArray stale = written;
    const qsizetype segment = index->base - 8;
    stale.replace(
        segment, index->images.back().offsetAt + 4 - segment,
        bytes.mid(jpegMpfIndex(bytes, was)->base - 8, index->images.back().offsetAt + 4 - segment));
    ASSERT_NE(stale, written);
    WriteIntent intent;
    intent.entries = {"Iptc.Application2.ObjectName", "Iptc.Envelope.CharacterSet"};
    intent.iptc = true;
    intent.xmp = {xmpPropertyKey("Xmp.dc.title")};
    const WriteCheck check(bytes, QStringLiteral("jpg"));
    EXPECT_TRUE(check.lossesIn(written, intent).isEmpty())
        << check.lossesIn(written, intent).join("; ").toStdString();
    EXPECT_TRUE(check.lossesIn(stale, intent).join(" ").contains(QLatin1String("Multi-Picture")))
        << check.lossesIn(stale, intent).join("; ").toStdString();

    // An index of four thousand images, each the whole file (a crafted one), is not read image
    // by image, thousands of times over: its segment is compared as a block, to the byte.
    QByteArray many("MPF\0MM\0*\0\0\0\x08\0\x01\xb0\x02\0\x07", 18);
    const quint32 images = 4000;
    for (quint32 v : {images * 16, quint32(8 + 2 + 12 + 4)})
        many.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    many.append(QByteArray(4, '\0'));
    for (quint32 i = 0; i < images; ++i)
        many.append(QByteArray("\0\0\0\0", 4))
            .append(char(0x7f))
            .append(QByteArray("\xff\xff\xff", 3))
            .append(QByteArray(8, '\0'));
    QByteArray crafted = bytes.left(2);
    crafted.append(char(0xff)).append(char(0xe2));
    crafted.append(char((many.size() + 2) >> 8)).append(char((many.size() + 2) & 0xff));
    crafted += many + bytes.mid(2);
    const JpegLayout craftedLayout = jpegLayout(crafted);
    const std::optional<MpfIndex> craftedIndex = jpegMpfIndex(crafted, craftedLayout);
    ASSERT_TRUE(craftedIndex);
    ASSERT_EQ(craftedIndex->images.size(), size_t(images));
    const WriteCheck craftedCheck(crafted, QStringLiteral("jpg"));
    ASSERT_TRUE(craftedCheck.isValid()) << craftedCheck.errorString().toStdString();
    EXPECT_TRUE(craftedCheck.lossesIn(crafted, {}).isEmpty())
        << craftedCheck.lossesIn(crafted, {}).join("; ").toStdString();
    QByteArray resized = crafted;
    resized[craftedIndex->images.back().sizeAt + 3] = 'x';
    EXPECT_FALSE(craftedCheck.lossesIn(resized, {}).isEmpty());
}

// Layouts other programs write, written through an edit rather than refused, every tag exiftool
// reads kept but the title: a PNG whose XMP is compressed, a big-endian TIFF of two pages with
// an entry no reader knows, a WebP with a chunk of odd length.
TEST(ImageDestinationCameraFiles, OtherProgramsLayoutsTakeAnEditAndKeepEverythingElse) {
    QTemporaryDir dir;
    const QStringList paths = {
        CraftedFiles::pngWithCompressedXmp(dir.path(), QStringLiteral("xmp.png")),
        CraftedFiles::pagedTiff(dir.path(), QStringLiteral("pages.tif")),
        CraftedFiles::webpWithOddChunk(dir.path(), QStringLiteral("odd.webp"))};
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(path.isEmpty());
        const ImageSource source = ImageSource::fromPath(path);
        ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
        QByteArray out;
        ImageDestination dest(&out, source.type(), source.count());
        dest.setSuffix(QFileInfo(path).suffix());
        for (int i = 0; i < source.count(); ++i)
            dest.addImageFromSource(source, i, withValue(path, "{IPTC}", "ObjectName", "T"));
        ASSERT_TRUE(dest.finalize()) << dest.errorString().toStdString();
        Written w;
        saveAs(w, QFileInfo(path).fileName(), out);
        const QStringList args = {QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-u"),
                                  QStringLiteral("-b")};
        const QJsonObject before = exiftoolJson(path, args), after = exiftoolJson(w.path, args);
        EXPECT_EQ(after.value("XMP-dc:Title").toString(), "T");
        static const QRegularExpression asked(QStringLiteral(
            "^(SourceFile|System:.*|File:.*|Composite:.*|ExifTool:.*|XMP-x:XMPToolkit|"
            "IPTC\\d*:(ObjectName|CodedCharacterSet|ApplicationRecordVersion)|"
            "Photoshop:IPTCDigest|XMP-dc:Title|.*Offsets?)$"));
        for (const QString &key : before.keys()) {
            if (!asked.match(key).hasMatch()) {
                EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
            }
        }
        for (const QString &key : after.keys())
            EXPECT_TRUE(asked.match(key).hasMatch() || before.contains(key))
                << "gained " << key.toStdString();
    }
}

// Readers take a JPEG's first Exif and XMP segments; a second one of either (another
// program's) is not the edit's to drop: a write keeps it to the byte or is refused.
TEST(ImageDestinationCameraFiles, ASecondExifOrXmpSegmentIsKeptOrTheWriteRefused) {
    QTemporaryDir dir;
    const QString park = copyFixture(QStringLiteral("St James Park.jpg"), dir.path());
    const QString wedding = copyFixture(QStringLiteral("wedding.jpg"), dir.path());
    ASSERT_FALSE(park.isEmpty() || wedding.isEmpty());
    const QByteArray parkBytes = readAll(park), weddingBytes = readAll(wedding);
    const JpegLayout parkLayout = jpegLayout(parkBytes), weddingLayout = jpegLayout(weddingBytes);
    const JpegSegment *exif = parkLayout.first(JpegSegment::Kind::Exif);
    const JpegSegment *otherExif = weddingLayout.first(JpegSegment::Kind::Exif);
    ASSERT_TRUE(exif && otherExif);
    const QByteArray secondExif = weddingBytes.mid(otherExif->offset, otherExif->size);
    const QByteArray secondXmp = jpegXmpSegment(
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='Second'/></rdf:RDF></x:xmpmeta>");
    for (const QByteArray &extra : {secondExif, secondXmp}) {
        QByteArray bytes = parkBytes;
        // After every segment of the file's own, before its tables.
        const auto tables = std::find_if(
            parkLayout.segments.begin(), parkLayout.segments.end(),
            [](const JpegSegment &sg) { return sg.kind == JpegSegment::Kind::Picture; });
        ASSERT_NE(tables, parkLayout.segments.end());
        bytes.insert(tables->offset, extra);
        const QString path = dir.filePath(QStringLiteral("second.jpg"));
        ASSERT_TRUE(writeAll(path, bytes));
        QByteArray out;
        ImageDestination dest(&out, QStringLiteral("public.jpeg"), 1);
        dest.addImageFromSource(ImageSource(bytes), 0,
                                withValue(path, "{IPTC}", "ObjectName", "A title"));
        ASSERT_TRUE(dest.finalize()) << dest.errorString().toStdString();
        EXPECT_TRUE(out.contains(extra));
        // A road that dropped it would be refused.
        const WriteCheck check(bytes, QStringLiteral("jpg"));
        EXPECT_TRUE(check.lossesIn(bytes, {}).isEmpty());
        QByteArray dropped = bytes;
        dropped.remove(tables->offset, extra.size());
        EXPECT_TRUE(check.lossesIn(dropped, {}).join(" ").contains(QLatin1String("second")))
            << check.lossesIn(dropped, {}).join("; ").toStdString();
    }
}
