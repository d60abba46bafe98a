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
    };
    return made;
}

} // namespace CraftedFiles
