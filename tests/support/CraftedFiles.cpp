#include "support/CraftedFiles.h"

#include "platform/core/JpegSegments.h"
#include "platform/core/MakerNotes.h"
#include "support/MakeDng.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QtEndian>

#include <zlib.h>

namespace CraftedFiles {

namespace {

QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool exiftool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("exiftool"),
            QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

struct Order {
    bool little = true;
    quint32 u16(const QByteArray &b, qsizetype at) const {
        return little ? quint32(uchar(b[at]) | (uchar(b[at + 1]) << 8))
                      : quint32((uchar(b[at]) << 8) | uchar(b[at + 1]));
    }
    quint32 u32(const QByteArray &b, qsizetype at) const {
        return little ? u16(b, at) | (u16(b, at + 2) << 16) : (u16(b, at) << 16) | u16(b, at + 2);
    }
    void put32(QByteArray &b, qsizetype at, quint32 v) const {
        for (int i = 0; i < 4; ++i)
            b[at + (little ? i : 3 - i)] = char((v >> (8 * i)) & 0xff);
    }
};

// Where a Nikon note's first directory lies in the file, and the note's byte order. The note
// keeps a TIFF header of its own ten bytes in, from which its offsets count.
bool nikonDirectory(const QByteArray &jpeg, qsizetype *directory, qsizetype *base, Order *order) {
    const JpegLayout layout = jpegLayout(jpeg);
    const JpegSegment *exif = layout.first(JpegSegment::Kind::Exif);
    const std::optional<MakerNotePlace> note = makerNotePlace(jpeg);
    if (!exif || !note || !note->bytes.startsWith("Nikon"))
        return false;
    *base = exif->offset + 10 + note->offset + 10;
    order->little = jpeg.mid(*base, 2) == "II";
    *directory = *base + order->u32(jpeg, *base + 4);
    return *directory + 2 < jpeg.size();
}

} // namespace

QByteArray packetOf(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-XMP"), path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

QString plainTiff(const QString &folder, const QString &name) {
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 4, y * 5, (x + y) * 2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(0);
    if (!writer.write(image))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    if (!writeBytes(path, bytes) ||
        !exiftool({QStringLiteral("-XMP-dc:Title=Plain"), QStringLiteral("-IFD0:Make=Kestry"),
                   QStringLiteral("-ExifIFD:DateTimeOriginal=2020:01:02 03:04:05"), path}))
        return {};
    return path;
}

QString withPacket(const QString &file, const QByteArray &packet, const QString &folder,
                   const QString &name) {
    const QString path = folder + QLatin1Char('/') + name;
    const QString packetFile = path + QStringLiteral(".xmp");
    QFile::remove(path);
    if (!QFile::copy(file, path) || !writeBytes(packetFile, packet))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const bool ok = exiftool({QStringLiteral("-XMP<=") + packetFile, path});
    QFile::remove(packetFile);
    return ok ? path : QString();
}

QString withOddNoteEntry(const QString &jpeg, quint16 tag, const QString &folder,
                         const QString &name) {
    QByteArray bytes = readBytes(jpeg);
    qsizetype directory = 0, base = 0;
    Order order;
    if (!nikonDirectory(bytes, &directory, &base, &order))
        return {};
    const quint32 count = order.u16(bytes, directory);
    for (quint32 k = 0; k < count; ++k) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(k);
        if (order.u16(bytes, entry) != tag)
            continue;
        order.put32(bytes, entry + 4, order.u32(bytes, entry + 4) - 1);
        const QString path = folder + QLatin1Char('/') + name;
        return writeBytes(path, bytes) ? path : QString();
    }
    return {};
}

QString withDamagedNote(const QString &jpeg, const QString &folder, const QString &name) {
    QByteArray bytes = readBytes(jpeg);
    qsizetype directory = 0, base = 0;
    Order order;
    if (!nikonDirectory(bytes, &directory, &base, &order))
        return {};
    const qsizetype from = directory + 2 + 12 * 4;
    for (qsizetype i = from; i < from + 16 && i < bytes.size(); ++i)
        bytes[i] = char(uchar(bytes[i]) ^ uchar(0x5a + 13 * i));
    const QString path = folder + QLatin1Char('/') + name;
    return writeBytes(path, bytes) ? path : QString();
}

QString withStripBeyondTheEnd(const QString &tiff, const QString &folder, const QString &name) {
    QByteArray bytes = readBytes(tiff);
    if (bytes.size() < 8)
        return {};
    Order order;
    order.little = bytes.startsWith("II");
    const qsizetype ifd = order.u32(bytes, 4);
    const quint32 count = order.u16(bytes, ifd);
    for (quint32 k = 0; k < count; ++k) {
        const qsizetype entry = ifd + 2 + 12 * qsizetype(k);
        if (order.u16(bytes, entry) != 0x0117 || order.u32(bytes, entry + 4) != 1)
            continue;
        // A count four times the file: readers that take what there is still decode it.
        const quint32 type = order.u16(bytes, entry + 2);
        if (type == 4)
            order.put32(bytes, entry + 8, quint32(bytes.size()) * 4);
        else
            return {};
        const QString path = folder + QLatin1Char('/') + name;
        return writeBytes(path, bytes) ? path : QString();
    }
    return {};
}

namespace {

QByteArray segment(uchar marker, const QByteArray &payload) {
    QByteArray out(4, '\0');
    out[0] = char(0xff);
    out[1] = char(marker);
    qToBigEndian<quint16>(quint16(payload.size() + 2), out.data() + 2);
    return out + payload;
}

// The MPF payload for a first image of `firstSize` bytes and a second of `secondSize` at
// `secondOffset` from the index's header; big-endian, as cameras write it.
QByteArray mpfPayload(quint32 firstSize, quint32 secondSize, quint32 secondOffset) {
    QByteArray t("MM\0*\0\0\0\x08", 8);
    const auto u16 = [&](quint16 v) { t.append(char(v >> 8)).append(char(v)); };
    const auto u32 = [&](quint32 v) { u16(quint16(v >> 16)), u16(quint16(v)); };
    u16(3);
    u16(0xb000), u16(7), u32(4), t.append("0100");
    u16(0xb001), u16(4), u32(1), u32(2);
    u16(0xb002), u16(7), u32(32), u32(8 + 2 + 3 * 12 + 4);
    u32(0);
    u32(0x20030000), u32(firstSize), u32(0), u16(0), u16(0);
    u32(0x00020002), u32(secondSize), u32(secondOffset), u16(0), u16(0);
    return QByteArray("MPF\0", 4) + t;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += type + data;
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(out.constData() + 4),
              uInt(out.size() - 4));
    QByteArray tail(4, '\0');
    qToBigEndian<quint32>(quint32(crc), tail.data());
    return out + tail;
}

QByteArray deflated(const QByteArray &text) {
    return qCompress(text).mid(4); // past Qt's length
}

} // namespace

QByteArray second() {
    QImage image(24, 16, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QString withMultiPicture(const QString &jpeg, const QString &folder, const QString &name) {
    const QByteArray source = readBytes(jpeg);
    const JpegLayout layout = jpegLayout(source);
    const JpegSegment *exif = layout.first(JpegSegment::Kind::Exif);
    const QByteArray icc = jpegIccProfile(source, layout);
    if (!exif || icc.isEmpty())
        return {};
    // The segments up to the Exif one before the index, the others after it.
    QByteArray head("\xff\xd8", 2), rest;
    bool exifDone = false;
    for (const JpegSegment &s : layout.segments) {
        if (s.kind != JpegSegment::Kind::Icc)
            (exifDone ? rest : head) += source.mid(s.offset, s.size);
        exifDone = exifDone || s.kind == JpegSegment::Kind::Exif;
    }
    const qsizetype third = (icc.size() + 2) / 3;
    for (int k = 0; k < 3; ++k)
        rest += segment(0xe2, QByteArray("ICC_PROFILE\0", 12) + char(k + 1) + char(3) +
                                  icc.mid(k * third, third));
    rest += segment(0xe5, QByteArray("SOMEVENDOR\0 a block of its own", 30));
    rest += segment(0xfe, "a comment");
    rest += source.mid(layout.scan);
    const QByteArray image = second();
    // The index's header lies 8 bytes into its segment: marker, length and "MPF\0".
    const qsizetype base = head.size() + 8;
    const qsizetype firstSize = head.size() + mpfPayload(0, 0, 0).size() + 4 + rest.size();
    const QByteArray bytes = head +
                             segment(0xe2, mpfPayload(quint32(firstSize), quint32(image.size()),
                                                      quint32(firstSize - base))) +
                             rest + image;
    const QString path = folder + QLatin1Char('/') + name;
    return writeBytes(path, bytes) ? path : QString();
}

QString pngWithCompressedXmp(const QString &folder, const QString &name) {
    const QString park = fixturePath(QStringLiteral("St James Park.jpg"));
    const QString path = folder + QLatin1Char('/') + name;
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(QColor(30, 120, 60));
    if (!image.save(path, "PNG") ||
        !exiftool({QStringLiteral("-tagsFromFile"), park, QStringLiteral("-EXIF:all"),
                   QStringLiteral("-XMP:all"), QStringLiteral("-ICC_Profile"),
                   QStringLiteral("-XMP-xmp:Label=Green"), QStringLiteral("-PNG:Comment=Kept"),
                   path}))
        return {};
    // Compress the XMP chunk and the comment, as other programs write them.
    const QByteArray b = readBytes(path);
    QByteArray out = b.left(8);
    for (qsizetype at = 8; at + 12 <= b.size();) {
        const qsizetype size = qFromBigEndian<quint32>(b.constData() + at);
        const QByteArray type = b.mid(at + 4, 4);
        QByteArray data = b.mid(at + 8, size);
        at += 12 + size;
        const QByteArray xmpKey("XML:com.adobe.xmp\0", 18);
        if (type == "iTXt" && data.startsWith(xmpKey) && data[18] == 0) {
            // Flag and method, an empty language and translated keyword, then the text.
            const qsizetype text = data.indexOf('\0', data.indexOf('\0', 20) + 1) + 1;
            data = xmpKey + QByteArray("\x01\0", 2) + data.mid(20, text - 20) +
                   deflated(data.mid(text));
        } else if (type == "tEXt" && data.startsWith("Comment\0")) {
            out += pngChunk("zTXt", QByteArray("Comment\0\0", 9) + deflated(data.mid(8)));
            continue;
        }
        out += pngChunk(type, data);
    }
    return writeBytes(path, out) ? path : QString();
}

QString pagedTiff(const QString &folder, const QString &name, int pages) {
    // Grey, one strip a page; the first page's directory holds an entry of no known tag.
    QByteArray t("MM\0*\0\0\0\x08", 8);
    const auto u16 = [&](QByteArray &b, quint16 v) { b.append(char(v >> 8)).append(char(v)); };
    const auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, quint16(v >> 16)), u16(b, quint16(v));
    };
    const auto page = [&](int w, int h, uchar grey, bool unknown, bool last) {
        const int entries = unknown ? 11 : 10;
        const quint32 pixels = quint32(t.size() + 2 + 12 * entries + 4);
        const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
            u16(t, tag), u16(t, type), u32(t, count);
            if (type == 3 && count == 1)
                u16(t, quint16(value)), u16(t, 0);
            else
                u32(t, value);
        };
        u16(t, quint16(entries));
        entry(254, 4, 1, last ? 2 : 0);
        entry(256, 3, 1, quint32(w));
        entry(257, 3, 1, quint32(h));
        entry(258, 3, 1, 8);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 1);
        entry(273, 4, 1, pixels);
        entry(277, 3, 1, 1);
        entry(278, 3, 1, quint32(h));
        entry(279, 4, 1, quint32(w * h));
        if (unknown)
            entry(0xc7f1, 3, 2, 0x00070009);
        u32(t, last ? 0 : quint32(pixels + quint32(w * h)));
        for (int i = 0; i < w * h; ++i)
            t.append(char(grey + i % 7));
    };
    page(32, 24, 60, true, false);
    for (int p = 1; p < pages; ++p)
        page(16 + p, 12, uchar(160 + 10 * p), false, p == pages - 1);
    const QString path = folder + QLatin1Char('/') + name;
    const QString park = fixturePath(QStringLiteral("St James Park.jpg"));
    if (!writeBytes(path, t) ||
        !exiftool({QStringLiteral("-tagsFromFile"), park, QStringLiteral("-EXIF:all"),
                   QStringLiteral("-XMP:all"), QStringLiteral("-IPTC:all"),
                   QStringLiteral("-ICC_Profile"), path}))
        return {};
    return path;
}

QString webpWithOddChunk(const QString &folder, const QString &name) {
    const QString path = folder + QLatin1Char('/') + name;
    QImage image(33, 21, QImage::Format_RGB888);
    image.fill(QColor(90, 20, 160));
    QImageWriter writer(path, "webp");
    writer.setQuality(100); // lossless: a VP8L chunk
    if (!writer.write(image) ||
        !exiftool({QStringLiteral("-tagsFromFile"), fixturePath(QStringLiteral("wedding.jpg")),
                   QStringLiteral("-EXIF:all"), QStringLiteral("-XMP:all"), path}))
        return {};
    QByteArray b = readBytes(path);
    b += QByteArray("ABCD\x05\0\0\0hello\0", 14);
    qToLittleEndian<quint32>(quint32(b.size() - 8), b.data() + 4);
    return writeBytes(path, b) ? path : QString();
}

QStringList all(const QString &folder) {
    const QString dxo = fixturePath(QStringLiteral("../cameras/exiv2-bug1026.jpg"));
    const QString reagan = fixturePath(QStringLiteral("../cameras/ReaganLargeJpg.jpg"));
    const QString plain = plainTiff(folder, QStringLiteral("plain.tif"));
    // A whole DNG (LibRaw develops it) with a Canon 350D's maker note, Exif and XMP.
    const QString whole = folder + QStringLiteral("/whole.dng");
    writeBytes(whole,
               makeMinimalDng({}, QStringLiteral("Canon"), QStringLiteral("Canon EOS 350D DIGITAL"),
                              QStringLiteral("2005:08:03 18:59:18")));
    exiftool({QStringLiteral("-tagsFromFile"), fixturePath(QStringLiteral("../cameras/DNG.dng")),
              QStringLiteral("-MakerNotes"), QStringLiteral("-XMP"), QStringLiteral("-EXIF:all"),
              whole});
    QStringList made = {
        plain,
        whole,
        withPacket(plain, packetOf(dxo), folder, QStringLiteral("dxo-packet.tif")),
        withPacket(plain, packetOf(reagan), folder, QStringLiteral("elements-packet.tif")),
        withPacket(whole, packetOf(dxo), folder, QStringLiteral("dxo-packet.dng")),
        withPacket(fixturePath(QStringLiteral("../cameras/DNG.dng")), packetOf(reagan), folder,
                   QStringLiteral("elements-packet.dng")),
        withOddNoteEntry(dxo, 0x0091, folder, QStringLiteral("odd-shotinfo.jpg")),
        withDamagedNote(dxo, folder, QStringLiteral("damaged-note.jpg")),
        withStripBeyondTheEnd(plain, folder, QStringLiteral("strip-beyond.tif")),
        withStripBeyondTheEnd(whole, folder, QStringLiteral("stripped.dng")),
        withMultiPicture(fixturePath(QStringLiteral("St James Park.jpg")), folder,
                         QStringLiteral("multi-picture.jpg")),
        pngWithCompressedXmp(folder, QStringLiteral("compressed-xmp.png")),
        pagedTiff(folder, QStringLiteral("two-pages.tif")),
        webpWithOddChunk(folder, QStringLiteral("odd-chunk.webp")),
    };
    return made;
}

} // namespace CraftedFiles
