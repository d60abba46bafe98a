#include "platform/core/ImageSource.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/ImagePropertyTables.h"
#include "platform/core/JpegSegments.h"

#include "support/CraftedFiles.h"
#include "support/ImageTestHelpers.h"
#include "support/MakeDng.h"
#include "support/TestSupport.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <new>
#include <stdexcept>

namespace {

QVariantMap dict(const QVariantMap &props, const char *name) {
    return props.value(QLatin1String(name)).toMap();
}

QStringList strings(const QVariant &v) {
    return v.toStringList();
}

QByteArray jpegOf(int width, int height, Qt::GlobalColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A blue photo with a red 160-pixel Exif thumbnail and a green 512-pixel XMP preview, as
// cameras and editors embed several previews of different sizes.
QByteArray photoWithTwoPreviews() {
    ensureExiv2Initialised();
    const QByteArray photo = jpegOf(1200, 900, Qt::blue);
    const QByteArray small = jpegOf(160, 120, Qt::red);
    const QByteArray large = jpegOf(512, 384, Qt::green);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte *>(photo.constData()), long(photo.size()));
    image->readMetadata();
    image->exifData()["Exif.Image.Make"] = std::string("Test");
    Exiv2::ExifThumb(image->exifData())
        .setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(small.constData()),
                          long(small.size()));
    Exiv2::XmpData &xmp = image->xmpData();
    Exiv2::XmpTextValue alt;
    alt.setXmpArrayType(Exiv2::XmpValue::xaAlt);
    xmp.add(Exiv2::XmpKey("Xmp.xmp.Thumbnails"), &alt);
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:format"] = std::string("JPEG");
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:width"] = std::string("512");
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:height"] = std::string("384");
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:image"] = large.toBase64().toStdString();
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.open();
    const QByteArray out(reinterpret_cast<const char *>(io.mmap()), qsizetype(io.size()));
    io.munmap();
    io.close();
    return out;
}

bool mostly(const QImage &image, Qt::GlobalColor colour) {
    const QColor want(colour), got = image.pixelColor(image.width() / 2, image.height() / 2);
    return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40 &&
           qAbs(got.blue() - want.blue()) < 40;
}

} // namespace

TEST(ImageSourceRead, NikonJpegCarriesTiffExifGpsAndIptc) {
    const ImageSource source =
        ImageSource::fromPath(fixturePath(QStringLiteral("St James Park.jpg")));
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_EQ(source.type(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(source.count(), 1);
    const QVariantMap props = source.properties(0);

    EXPECT_EQ(props.value("PixelWidth").toInt(), 2047);
    EXPECT_EQ(props.value("PixelHeight").toInt(), 1356);
    EXPECT_EQ(props.value("ColorModel").toString(), QStringLiteral("RGB"));
    EXPECT_EQ(props.value("Depth").toInt(), 8);
    EXPECT_DOUBLE_EQ(props.value("DPIWidth").toDouble(), 72.0);
    EXPECT_EQ(props.value("ProfileName").toString(), QStringLiteral("sRGB IEC61966-2.1"));

    const QVariantMap tiff = dict(props, "{TIFF}");
    EXPECT_EQ(tiff.value("Make").toString(), QStringLiteral("NIKON CORPORATION"));
    EXPECT_EQ(tiff.value("Model").toString(), QStringLiteral("NIKON D7000"));
    EXPECT_EQ(tiff.value("Artist").toString(), QStringLiteral("Jeff Hitchcock"));
    EXPECT_EQ(tiff.value("Copyright").toString(),
              QStringLiteral("Copyright 2018 Jeff Hitchcock, Some Rights Reserved"));
    EXPECT_EQ(tiff.value("DateTime").toString(), QStringLiteral("2019:07:22 21:12:11"));

    const QVariantMap exif = dict(props, "{Exif}");
    EXPECT_EQ(exif.value("DateTimeOriginal").toString(), QStringLiteral("2018:10:13 09:18:12"));
    EXPECT_EQ(exif.value("DateTimeDigitized").toString(), QStringLiteral("2018:10:13 09:18:12"));
    EXPECT_DOUBLE_EQ(exif.value("ExposureTime").toDouble(), 1.0 / 2000);
    EXPECT_EQ(exif.value("ISOSpeedRatings").toList(), QVariantList{200});
    EXPECT_EQ(exif.value("ExifVersion").toList(), (QVariantList{2, 3, 1}));
    EXPECT_EQ(exif.value("LensModel").toString(), QStringLiteral("12.0-24.0 mm f/4.0"));
    EXPECT_NEAR(exif.value("ExposureBiasValue").toDouble(), -5.0 / 3, 1e-9);

    const QVariantMap gps = dict(props, "{GPS}");
    EXPECT_NEAR(gps.value("Latitude").toDouble(), 51.50357, 1e-5);
    EXPECT_EQ(gps.value("LatitudeRef").toString(), QStringLiteral("N"));
    EXPECT_NEAR(gps.value("Longitude").toDouble(), 0.131806, 1e-5);
    EXPECT_EQ(gps.value("LongitudeRef").toString(), QStringLiteral("W"));
    EXPECT_NEAR(gps.value("Altitude").toDouble(), 2.6, 0.05);
    EXPECT_EQ(gps.value("AltitudeRef").toInt(), 0);
    EXPECT_EQ(gps.value("GPSVersion").toList(), (QVariantList{2, 3, 0, 0}));

    const QVariantMap iptc = dict(props, "{IPTC}");
    EXPECT_EQ(iptc.value("ObjectName").toString(), QStringLiteral("St. James's Park"));
    EXPECT_EQ(strings(iptc.value("Keywords")),
              (QStringList{"UK", "England", "United Kingdom", "London", "London 2018",
                           "St. James's Park"}));
    EXPECT_EQ(iptc.value("By-line").toString(), QStringLiteral("Jeff Hitchcock"));
    EXPECT_EQ(iptc.value("DateCreated").toString(), QStringLiteral("20181013"));
    EXPECT_EQ(iptc.value("TimeCreated").toString(), QStringLiteral("091812-0700"));
}

TEST(ImageSourceRead, BytesAndPathGiveTheSameProperties) {
    const QString path = fixturePath(QStringLiteral("St James Park.jpg"));
    const ImageSource fromBytes(readAll(path));
    const ImageSource fromPath = ImageSource::fromPath(path);
    EXPECT_EQ(fromBytes.properties(0), fromPath.properties(0));
    EXPECT_TRUE(fromBytes.properties(1).isEmpty());
    EXPECT_TRUE(fromBytes.properties(-1).isEmpty());
}

TEST(ImageSourceRead, Utf8IptcDecodesNonAsciiText) {
    const ImageSource source = ImageSource::fromPath(fixturePath(QStringLiteral("Fritest.jpeg")));
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    const QVariantMap iptc = dict(source.properties(0), "{IPTC}");
    EXPECT_EQ(iptc.value("ObjectName").toString(), QStringLiteral("Frítest"));
    EXPECT_EQ(strings(iptc.value("Keywords")),
              (QStringList{"Cloudy", "Cord", "Outdoor", "Sky", "Sunset Sunrise"}));
    EXPECT_EQ(dict(source.properties(0), "{TIFF}").value("Model").toString(),
              QStringLiteral("iPhone 11 Pro"));
}

TEST(ImageSourceRead, HeicMetadataComesThroughLibheif) {
    const ImageSource source = ImageSource::fromPath(fixturePath(QStringLiteral("IMG_3092.heic")));
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_EQ(source.type(), QStringLiteral("public.heic"));
    EXPECT_GE(source.count(), 1);
    const QVariantMap props = source.properties(0);
    const int w = props.value("PixelWidth").toInt();
    const int h = props.value("PixelHeight").toInt();
    EXPECT_TRUE((w == 3024 && h == 4032) || (w == 4032 && h == 3024)) << w << "x" << h;
    EXPECT_EQ(dict(props, "{TIFF}").value("Model").toString(), QStringLiteral("iPhone 6s"));
    EXPECT_EQ(dict(props, "{Exif}").value("DateTimeOriginal").toString(),
              QStringLiteral("2020:09:19 14:36:26"));
    EXPECT_NEAR(dict(props, "{Exif}").value("ExposureTime").toDouble(), 1.0 / 769, 1e-9);
}

TEST(ImageSourceRead, CanonJpegWithMakerNotes) {
    const ImageSource source = ImageSource::fromPath(fixturePath(QStringLiteral("IMG_1994.JPG")));
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    const QVariantMap props = source.properties(0);
    EXPECT_EQ(dict(props, "{TIFF}").value("Model").toString(),
              QStringLiteral("Canon PowerShot G10"));
    EXPECT_EQ(dict(props, "{Exif}").value("DateTimeOriginal").toString(),
              QStringLiteral("2020:04:15 10:25:51"));
    EXPECT_EQ(props.value("PixelWidth").toInt(), 4416);
    EXPECT_EQ(props.value("PixelHeight").toInt(), 3312);
}

TEST(ImageSourceRead, ThumbnailsFitTheAskedSize) {
    for (const char *name : {"St James Park.jpg", "IMG_1994.JPG", "IMG_3092.heic"}) {
        const ImageSource source = ImageSource::fromPath(fixturePath(QLatin1String(name)));
        const QImage thumb = source.thumbnail(200);
        ASSERT_FALSE(thumb.isNull()) << name;
        EXPECT_LE(qMax(thumb.width(), thumb.height()), 200) << name;
    }
}

TEST(ImageSourceRead, ThumbnailsComeFromThePreviewThatFillsTheSize) {
    const ImageSource source(photoWithTwoPreviews());
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();

    // Not the 160-pixel thumbnail, blurry when blown up to 256: the 512-pixel preview.
    const QImage cell = source.thumbnail(256);
    EXPECT_EQ(qMax(cell.width(), cell.height()), 256);
    EXPECT_TRUE(mostly(cell, Qt::green)) << cell.pixelColor(128, 96).name().toStdString();

    // A small size is served by the small thumbnail.
    const QImage icon = source.thumbnail(128);
    EXPECT_EQ(qMax(icon.width(), icon.height()), 128);
    EXPECT_TRUE(mostly(icon, Qt::red));

    // Larger than every preview: the photo itself, scaled.
    const QImage big = source.thumbnail(800);
    EXPECT_EQ(qMax(big.width(), big.height()), 800);
    EXPECT_TRUE(mostly(big, Qt::blue));
}

TEST(ImageSourceRead, AFilesEmbeddedPreviewIsReadFromItsHeadAlone) {
    QTemporaryDir dir;
    // The same picture as the whole file's, for JPEGs and TIFF-structured RAWs.
    for (const char *name : {"IMG_1994.JPG", "St James Park.jpg", "../cameras/Nikon.nef",
                             "../cameras/DNG.dng", "../cameras/OlympusE1.jpg"}) {
        const QString path = copyFixture(QLatin1String(name), dir.path());
        const QImage whole = ImageSource::fromPath(path).thumbnail(256, 1);
        const QImage head = ImageSource::embeddedThumbnailOf(path, 256, 1);
        if (head.isNull())
            continue; // no preview that serves: the caller reads the file whole
        EXPECT_EQ(head.size(), whole.size()) << name;
        EXPECT_EQ(head.pixel(head.width() / 2, head.height() / 2),
                  whole.pixel(whole.width() / 2, whole.height() / 2))
            << name;
    }
    // A JPEG whose picture data is cut off right after its first scan starts still gives its
    // preview: nothing past the metadata is read.
    const QString cut = dir.path() + "/cut.jpg";
    const QByteArray bytes = readAll(fixturePath("IMG_1994.JPG"));
    const qsizetype scan = jpegLayout(bytes).scan;
    ASSERT_GT(scan, 0);
    ASSERT_TRUE(writeAll(cut, bytes.left(scan + 64)));
    const QImage fromHead = ImageSource::embeddedThumbnailOf(cut, 256, 1);
    ASSERT_FALSE(fromHead.isNull());
    EXPECT_LE(qMax(fromHead.width(), fromHead.height()), 256);
    // Other kinds, and files without a preview, are left to the whole-file road.
    EXPECT_TRUE(ImageSource::embeddedThumbnailOf(fixturePath("IMG_3092.heic"), 256, 1).isNull());
    ASSERT_TRUE(writeAll(dir.path() + "/plain.jpg", QByteArray("\xff\xd8\xff\xda\x00\x02", 6)));
    EXPECT_TRUE(ImageSource::embeddedThumbnailOf(dir.path() + "/plain.jpg", 256, 1).isNull());
    EXPECT_TRUE(ImageSource::embeddedThumbnailOf(dir.path() + "/missing.jpg", 256, 1).isNull());
    // Damaged heads (segment lengths, the Exif directories, the thumbnail's own bytes) give a
    // picture or none, and never more than the asked size.
    QRandomGenerator gen(7);
    for (const char *name : {"IMG_1994.JPG", "../cameras/Nikon.nef"}) {
        const QByteArray source = readAll(fixturePath(QLatin1String(name)));
        const qsizetype head = std::min<qsizetype>(source.size(), 64 * 1024);
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes = source;
            for (int i = 0, n = 1 + int(gen.bounded(8)); i < n; ++i)
                bytes[qsizetype(gen.bounded(quint32(head)))] = char(gen.bounded(256));
            const QString damaged = dir.path() + QStringLiteral("/damaged-%1").arg(round);
            ASSERT_TRUE(writeAll(damaged, bytes));
            const QImage picture = ImageSource::embeddedThumbnailOf(damaged, 256, 1);
            EXPECT_LE(qMax(picture.width(), picture.height()), 256) << name << " " << round;
            QFile::remove(damaged);
        }
    }
}

namespace {

// A file that stops giving bytes after its first `given`, short of its end, as a failing card
// does.
class StoppingFile : public QFile {
  public:
    StoppingFile(const QString &name, qint64 given) : QFile(name), left(given) {}

  protected:
    qint64 readData(char *data, qint64 max) override {
        const qint64 read = left > 0 ? QFile::readData(data, std::min(max, left)) : 0;
        left -= std::max<qint64>(read, 0);
        return read;
    }

  private:
    qint64 left;
};

// The place of IFD0's entry `tag` in the Exif block of a JPEG Exiv2 wrote (little-endian).
qsizetype exifEntryAt(const QByteArray &jpeg, quint16 tag) {
    const qsizetype tiff = jpeg.indexOf(QByteArray("Exif\0\0II", 8)) + 6;
    const auto u16 = [&](qsizetype at) {
        return quint16(uchar(jpeg[at]) | uchar(jpeg[at + 1]) << 8);
    };
    const qsizetype ifd = tiff + qsizetype(u16(tiff + 4) | u16(tiff + 6) << 16);
    for (int i = 0; i < u16(ifd); ++i)
        if (u16(ifd + 2 + 12 * i) == tag)
            return ifd + 2 + 12 * i;
    return -1;
}

} // namespace

// The head's road to a preview gives up where the whole file's road does better: a TIFF
// structure whose packet is too large to read (the whole file's reading hides it from Exiv2),
// a file that stops giving bytes short of its end.
TEST(ImageSourceRead, AHeadThatCannotBeReadWhollyIsLeftToTheWholeFile) {
    QTemporaryDir dir;
    const QString dng = dir.filePath(QStringLiteral("preview.dng"));
    ASSERT_TRUE(
        writeAll(dng, makeMinimalDng(jpegOf(160, 120, Qt::red), QStringLiteral("Kestry"),
                                     QStringLiteral("K1"), QStringLiteral("2020:01:02 03:04:05"))));
    ASSERT_FALSE(ImageSource::embeddedThumbnailOf(dng, 256, 1).isNull());
    QByteArray packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                        "rdf:about='' xmlns:k='http://ns.kestry.example/k/'>";
    for (int i = 0; i < 20000; ++i)
        packet += "<k:p" + QByteArray::number(i) + ">v</k:p" + QByteArray::number(i) + ">";
    packet += "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const QString large =
        CraftedFiles::withPacket(dng, packet, dir.path(), QStringLiteral("large.dng"));
    ASSERT_FALSE(large.isEmpty());
    EXPECT_TRUE(ImageSource::embeddedThumbnailOf(large, 256, 1).isNull());
    const QImage whole = ImageSource::fromPath(large).thumbnail(256, 1);
    EXPECT_EQ(whole.size(), QSize(160, 120));

    // An application segment puts the first scan past the first read of the file's head.
    const QByteArray photo = photoWithTwoPreviews();
    const QByteArray padded =
        photo.left(2) + QByteArray("\xff\xe9\x9c\x42", 4) + QByteArray(40000, 'k') + photo.mid(2);
    const QString path = dir.filePath(QStringLiteral("padded.jpg"));
    ASSERT_TRUE(writeAll(path, padded));
    ASSERT_FALSE(ImageSource::embeddedThumbnailOf(path, 256, 1).isNull());
    StoppingFile stopping(path, 20000);
    ASSERT_TRUE(stopping.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ImageSource::embeddedThumbnailOf(stopping, 256, 1).isNull());
}

// An orientation entry that holds no value says nothing, on the head's road as on the whole
// file's: both give the same upright preview.
TEST(ImageSourceRead, AnEmptyOrientationLeavesThePreviewAsItIsOnEveryRoad) {
    ensureExiv2Initialised();
    const QByteArray photo = photoWithTwoPreviews();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte *>(photo.constData()), long(photo.size()));
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.open();
    QByteArray bytes(reinterpret_cast<const char *>(io.mmap()), qsizetype(io.size()));
    io.munmap();
    io.close();
    const qsizetype entry = exifEntryAt(bytes, 0x0112);
    ASSERT_GT(entry, 0);
    bytes.replace(entry + 4, 4, QByteArray(4, '\0')); // its count
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty-orientation.jpg"));
    ASSERT_TRUE(writeAll(path, bytes));
    const QImage whole = ImageSource::fromPath(path).thumbnail(128, 1);
    const QImage head = ImageSource::embeddedThumbnailOf(path, 128, 1);
    ASSERT_FALSE(whole.isNull());
    ASSERT_FALSE(head.isNull());
    EXPECT_EQ(head.size(), whole.size());
    EXPECT_GT(head.width(), head.height());
}

TEST(ImageSourceRead, TheExifBlockAloneGivesTheSameExifDictionary) {
    for (const char *name :
         {"St James Park.jpg", "wedding.jpg", "IMG_1994.JPG", "Fritest.jpeg", "IMG_3092.heic"}) {
        const QByteArray bytes = readAll(fixturePath(QLatin1String(name)));
        const QVariantMap exif = dict(ImageSource(bytes).properties(0), "{Exif}");
        ASSERT_FALSE(exif.isEmpty()) << name;
        EXPECT_EQ(ImageSource::exifDictionary(bytes), exif) << name;
    }
    EXPECT_TRUE(ImageSource::exifDictionary(QByteArray("\xff\xd8\xff\xe1\xff\xff")).isEmpty());
    EXPECT_TRUE(ImageSource::exifDictionary(QByteArray(100, 'x')).isEmpty());
}

TEST(ImageSourceRead, RawFilesKeepThePixelSizeTheirExifGives) {
    // An Olympus raw file is a TIFF with its own magic number; Exiv2 takes its pixel size from
    // the Exif data, which the source keeps apart from the decoded image.
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "TIFF"));
    ASSERT_TRUE(bytes.startsWith("II*"));
    bytes[2] = 'R';
    bytes[3] = 'O';
    const ImageSource source(bytes);
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_EQ(source.type(), QStringLiteral("com.olympus.raw-image"));
    EXPECT_EQ(source.properties(0).value("PixelWidth").toInt(), 40);
    EXPECT_EQ(source.properties(0).value("PixelHeight").toInt(), 24);
}

TEST(ImagePropertyTables, EveryExiv2KeyIsKnownToExiv2) {
    const ImageSource warmUp(QByteArray("x")); // initialises Exiv2's XMP toolkit
    for (const auto &table : {exifMappings(), tiffMappings(), gpsMappings()})
        for (const PropertyMapping &m : table)
            EXPECT_NO_THROW(Exiv2::ExifKey{m.exiv2Key}) << m.exiv2Key;
    for (const PropertyMapping &m : iptcMappings())
        EXPECT_NO_THROW(Exiv2::IptcKey{m.exiv2Key}) << m.exiv2Key;
    for (const PropertyMapping &m : exifAuxMappings())
        EXPECT_NO_THROW(Exiv2::XmpKey{m.exiv2Key}) << m.exiv2Key;
}

TEST(ImagePropertyTables, RationalsPickTheConventionalDenominator) {
    using R = std::pair<qint64, qint64>;
    EXPECT_EQ(toRational(0.008), (R{1, 125}));
    EXPECT_EQ(toRational(1.0 / 2000), (R{1, 2000}));
    EXPECT_EQ(toRational(2.8), (R{28, 10}));
    EXPECT_EQ(toRational(100), (R{100, 1}));
    EXPECT_EQ(toRational(-5.0 / 3), (R{-5, 3}));
    EXPECT_EQ(toRational(0.3), (R{3, 10}));
    EXPECT_EQ(toRational(0), (R{0, 1}));
    const R pi = toRational(3.14159265358979);
    EXPECT_NEAR(double(pi.first) / double(pi.second), 3.14159265358979, 1e-9);
}

namespace {

// Uncompressed 1x1 grey pages chained IFD to IFD, as scanners write multi-page TIFF.
QByteArray multiPageTiff(int pages) {
    const auto u16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xff)).append(char(v >> 8));
    };
    const auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    QByteArray out("II*\0", 4);
    u32(out, 8);
    const int ifdSize = 2 + 8 * 12 + 4;
    for (int p = 0; p < pages; ++p) {
        const quint32 ifd = quint32(out.size());
        const quint32 pixel = ifd + ifdSize;
        const quint32 next = p + 1 < pages ? pixel + 2 : 0;
        u16(out, 8);
        const std::pair<quint16, quint32> entries[] = {{256, 1}, {257, 1},     {258, 8}, {259, 1},
                                                       {262, 1}, {273, pixel}, {278, 1}, {279, 1}};
        for (auto [tag, value] : entries) {
            u16(out, tag);
            u16(out, tag == 273 ? 4 : 3); // LONG for the offset, SHORT for the rest
            u32(out, 1);
            u32(out, value);
        }
        u32(out, next);
        out.append(char(0x80)).append('\0');
    }
    return out;
}

} // namespace

TEST(ImageSourceRead, MultiPageTiffCountsItsPages) {
    const ImageSource source(multiPageTiff(3));
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_EQ(source.type(), QStringLiteral("public.tiff"));
    EXPECT_EQ(source.count(), 3);
    EXPECT_EQ(source.properties(0).value("ColorModel").toString(), QStringLiteral("Gray"));
    EXPECT_TRUE(source.properties(3).isEmpty());
}

// Broken files must come back as an error, never a crash or an exception.
TEST(ImageSourceBadInput, BrokenFilesReportAnError) {
    const QByteArray jpeg = readAll(fixturePath(QStringLiteral("St James Park.jpg")));
    QByteArray random(4096, '\0');
    QRandomGenerator gen(42);
    for (char &c : random)
        c = char(gen.bounded(256));

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += QByteArray("\x00\x00\x00\x0dIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00"
                      "\x90\x91\x68\x36",
                      25);
    png += QByteArray("\x7f\xff\xff\xf0tEXt", 8) + QByteArray(64, 'a');

    QByteArray tiff("II*\0", 4);
    tiff += QByteArray("\x00\x00\x10\x00", 4); // IFD0 at 1 MiB in a file of 64 bytes
    tiff += QByteArray(56, '\0');

    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", QByteArray()},   {"random", random},        {"truncated jpeg", jpeg.left(1000)},
        {"png chunk length", png}, {"tiff ifd offset", tiff},
    };
    for (const auto &[name, bytes] : cases) {
        const ImageSource source(bytes);
        const bool unusable = !source.isValid() || source.properties(0).isEmpty();
        EXPECT_TRUE(unusable) << name;
        EXPECT_FALSE(source.errorString().isEmpty()) << name;
        EXPECT_NO_THROW(source.thumbnail()) << name;
    }
}

TEST(ImageSourceRaw, ARawsSizeIsItsSensorsNotItsThumbnails) {
    QTemporaryDir dir;
    const struct {
        const char *name, *type;
        int width, height;
    } cases[] = {{"Nikon.nef", "com.nikon.raw-image", 3040, 2014},
                 {"DNG.dng", "com.adobe.raw-image", 3516, 2328},
                 // Its Exif block is the 1440x960 preview's; the header names the sensor.
                 {"FujiFilm.raf", "com.fuji.raw-image", 4256, 1424}};
    for (const auto &c : cases) {
        const QString path = copyFixture(QStringLiteral("../cameras/") + c.name, dir.path());
        ASSERT_FALSE(path.isEmpty()) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ImageSource source(file.readAll());
        ASSERT_TRUE(source.isValid()) << c.name << source.errorString().toStdString();
        EXPECT_EQ(source.type(), QLatin1String(c.type)) << c.name;
        EXPECT_EQ(source.properties(0).value("PixelWidth").toInt(), c.width) << c.name;
        EXPECT_EQ(source.properties(0).value("PixelHeight").toInt(), c.height) << c.name;
        // The outside reader agrees.
        EXPECT_EQ(exiftoolJson(path, {"-ImageSize"}).value("ImageSize").toString(),
                  QStringLiteral("%1x%2").arg(c.width).arg(c.height))
            << c.name;
    }
}

TEST(ImageSourceRaw, ARawCutShortShowsTheSizeItsExifNames) {
    // What is left of an ARW cut short: its 160x120 thumbnail directory and its Exif block.
    QTemporaryDir dir;
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString path = dir.filePath("cut.ARW");
    ASSERT_TRUE(image.save(path, "TIFF"));
    {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData &exif = file->exifData();
        exif["Exif.Image.Make"] = "SONY";
        exif["Exif.Image.Model"] = "ILCE-6000";
        exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
        file->writeMetadata();
    }
    const ImageSource source = ImageSource::fromPath(path);
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_EQ(source.type(), QStringLiteral("com.sony.arw-raw-image"));
    EXPECT_EQ(source.properties(0).value("PixelWidth").toInt(), 6000);
    EXPECT_EQ(source.properties(0).value("PixelHeight").toInt(), 4000);

    // An IIQ's first directory says 1x1: its size is read elsewhere, here from its Exif.
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::gray);
    const QString iiq = dir.filePath("back.IIQ");
    ASSERT_TRUE(dot.save(iiq, "TIFF"));
    {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(iiq).toStdString());
        file->readMetadata();
        file->exifData()["Exif.Image.Make"] = "Phase One";
        file->exifData()["Exif.Photo.PixelXDimension"] = uint32_t(11608);
        file->exifData()["Exif.Photo.PixelYDimension"] = uint32_t(8708);
        file->writeMetadata();
    }
    const ImageSource back = ImageSource::fromPath(iiq);
    ASSERT_TRUE(back.isValid()) << back.errorString().toStdString();
    EXPECT_EQ(back.properties(0).value("PixelWidth").toInt(), 11608);
    EXPECT_EQ(back.properties(0).value("PixelHeight").toInt(), 8708);
}

TEST(ImageSourceRaw, Cr3OpensThroughTheIsoMediaReaderOrSaysWhyNot) {
    QTemporaryDir dir;
    const QString r6 = copyFixture("../cameras/Canon-R6-pruned.CR3", dir.path());
    const ImageSource source = ImageSource::fromPath(r6);
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_EQ(source.type(), QStringLiteral("com.canon.cr3-raw-image"));
    const QVariantMap props = source.properties(0);
    EXPECT_EQ(props.value("PixelWidth").toInt(), 3408);
    EXPECT_EQ(props.value("PixelHeight").toInt(), 2272);
    EXPECT_EQ(dict(props, "{TIFF}").value("Model").toString(), "Canon EOS R6");
    EXPECT_EQ(dict(props, "{Exif}").value("LensModel").toString(),
              exiftoolJson(r6, {"-EXIF:LensModel"}).value("LensModel").toString());
    // Its embedded preview shows it.
    EXPECT_FALSE(source.thumbnail(256).isNull());

    // One cut down further, whose metadata Exiv2 itself refuses, says so in words.
    const ImageSource broken =
        ImageSource::fromPath(copyFixture("../cameras/CanonRaw.cr3", dir.path()));
    EXPECT_FALSE(broken.isValid());
    EXPECT_EQ(
        broken.errorString(),
        QStringLiteral("the camera's metadata in this RAW file is damaged and cannot be read"));
}

TEST(ImageSourceRaw, AnUnknownApertureIsAValueNotAnError) {
    QTemporaryDir dir;
    const ImageSource source = ImageSource::fromPath(copyFixture("../cameras/DNG.dng", dir.path()));
    ASSERT_TRUE(source.isValid());
    const QVariantList lensInfo =
        dict(source.properties(0), "{ExifAux}").value("LensInfo").toList();
    ASSERT_EQ(lensInfo.size(), 4);
    EXPECT_DOUBLE_EQ(lensInfo[0].toDouble(), 18.0);
    EXPECT_DOUBLE_EQ(lensInfo[1].toDouble(), 55.0);
    EXPECT_EQ(lensInfo[2].toString(), "0/0");
    EXPECT_EQ(lensInfo[3].toString(), "0/0");
    std::vector<ParsedNumber> numbers;
    QString why;
    ASSERT_TRUE(parseNumbers(QStringLiteral("18/1 55/1 0/0 0/0"), &numbers, &why))
        << why.toStdString();
    EXPECT_TRUE(numbers[2].unknown);
    EXPECT_FALSE(numbers[0].unknown);
    // Only 0/0 means unknown: another division by zero is still no number.
    EXPECT_FALSE(parseNumbers(QStringLiteral("5/0"), &numbers, &why));
}

// What the parsers throw on a damaged file reached users as it was ("vector::_M_range_check:
// __n (which is 3) >= this->size() (which is 0)", "corrupted image metadata"). Each kind has
// its plain words; our own reasons, plain runtime errors, pass as they are.
TEST(ImageSourceBadInput, ExceptionsBecomePlainReasons) {
    const QString damaged = QStringLiteral("the file is damaged: its metadata cannot be read");
    EXPECT_EQ(plainFailureReason(std::out_of_range(
                  "vector::_M_range_check: __n (which is 3) >= this->size() (which is 0)")),
              damaged);
    EXPECT_EQ(plainFailureReason(std::length_error("basic_string::_M_create")), damaged);
    EXPECT_EQ(plainFailureReason(std::overflow_error("Overflow in addition")), damaged);
    EXPECT_EQ(plainFailureReason(Exiv2::Error(Exiv2::kerCorruptedMetadata)), damaged);
    EXPECT_EQ(plainFailureReason(Exiv2::Error(Exiv2::kerFailedToReadImageData)), damaged);
    EXPECT_EQ(plainFailureReason(Exiv2::Error(Exiv2::kerNotAnImage, "PNG")),
              "it is not a photo of a kind we can read");
    EXPECT_EQ(plainFailureReason(Exiv2::Error(Exiv2::kerCorruptedMetadata), FileWork::Writing),
              "the file is damaged: its metadata cannot be written back");
    EXPECT_EQ(plainFailureReason(Exiv2::Error(Exiv2::kerImageWriteFailed), FileWork::Writing),
              "the new file could not be made");
    EXPECT_EQ(plainFailureReason(std::bad_alloc()), "there is not enough memory for this file");
    EXPECT_EQ(plainFailureReason(std::runtime_error("the disk is full")), "the disk is full");

    // A file cut inside its Exif block, and bytes no reader knows, through the source.
    const QByteArray jpeg = readAll(fixturePath(QStringLiteral("St James Park.jpg")));
    EXPECT_EQ(ImageSource(jpeg.left(900)).errorString(), damaged);
    EXPECT_EQ(ImageSource(QByteArray(512, 'x')).errorString(),
              "it is not a photo of a kind we can read");
    const QByteArray heic = readAll(fixturePath(QStringLiteral("IMG_3092.heic")));
    EXPECT_EQ(ImageSource(heic.left(2000)).errorString(),
              "the file is damaged: its HEIF structure cannot be read");
}
