#include "metadata/core/RawEdits.h"

#include "base/Logging.h"
#include "platform/core/ExiftoolSession.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/ImageDestination.h"
#include "platform/core/ImagePropertyTables.h"
#include "platform/core/ImageSource.h"
#include "platform/core/PrivateFolder.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <optional>

namespace {

const QStringList kSensorTags = {QStringLiteral("StripOffsets"), QStringLiteral("StripByteCounts"),
                                 QStringLiteral("TileOffsets"), QStringLiteral("TileByteCounts")};

// Tags that say where a block lies: they change whenever a writer lays the file out anew.
bool isPosition(const QString &tag) {
    return tag.contains(QLatin1String("Offset")) || tag.endsWith(QLatin1String("Start"));
}

struct Listing {
    QJsonObject makerNote;                        // "Group:Tag" -> value, positions left out
    QMap<QString, QMap<QString, QString>> sensor; // group -> sensor tag -> value
};

Listing listingOf(const QJsonObject &tags) {
    Listing out;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key() == QLatin1String("SourceFile"))
            continue;
        const QString group = it.key().section(QLatin1Char(':'), 0, 0);
        const QString tag = it.key().section(QLatin1Char(':'), -1);
        if (kSensorTags.contains(tag))
            out.sensor[group][tag] = it.value().isDouble()
                                         ? QString::number(it.value().toDouble(), 'f', 0)
                                         : it.value().toString();
        else if (!isPosition(tag))
            out.makerNote.insert(it.key(), it.value());
    }
    return out;
}

std::vector<qint64> numbersIn(const QString &text) {
    std::vector<qint64> out;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(part.toLongLong());
    return out;
}

// The blocks a directory's offsets and byte counts name, cut at the end of the file (a RAW cut
// short keeps what it has).
QList<QByteArrayView> blocksOf(const QByteArray &file, const QMap<QString, QString> &tags) {
    const bool tiles = tags.contains(QStringLiteral("TileOffsets"));
    const std::vector<qint64> offsets = numbersIn(
        tags.value(tiles ? QStringLiteral("TileOffsets") : QStringLiteral("StripOffsets")));
    const std::vector<qint64> counts = numbersIn(
        tags.value(tiles ? QStringLiteral("TileByteCounts") : QStringLiteral("StripByteCounts")));
    QList<QByteArrayView> out;
    for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
        const qint64 start = std::clamp<qint64>(offsets[i], 0, file.size());
        const qint64 end = std::clamp<qint64>(offsets[i] + counts[i], start, file.size());
        out << QByteArrayView(file).sliced(start, end - start);
    }
    return out;
}

// The payloads of the top-level media data boxes of an ISO media file.
std::optional<QList<QByteArrayView>> mediaData(const QByteArray &file) {
    QList<QByteArrayView> out;
    qint64 at = 0;
    const auto u32 = [&](qint64 i) {
        return (quint64(uchar(file[i])) << 24) | (quint64(uchar(file[i + 1])) << 16) |
               (quint64(uchar(file[i + 2])) << 8) | quint64(uchar(file[i + 3]));
    };
    while (at + 8 <= file.size()) {
        quint64 size = u32(at);
        qint64 header = 8;
        if (size == 1) {
            if (at + 16 > file.size())
                return std::nullopt;
            size = (u32(at + 8) << 32) | u32(at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(file.size() - at);
        }
        if (size < quint64(header) || quint64(at) + size > quint64(file.size()))
            return std::nullopt;
        if (file.mid(at + 4, 4) == "mdat")
            out << QByteArrayView(file).sliced(at + header, qint64(size) - header);
        at += qint64(size);
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *why) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *why = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The edit written by exiftool within the RAW's own structure. Unlike the other exiftool
// writes, a RAW's minor faults (a cut-short thumbnail strip) do not stop it: the result is
// checked afterwards all the same.
bool rewriteWithExiftool(const ImageSource &source, const QString &suffix,
                         const QVariantMap &working, QByteArray *output, QString *why) {
    ensureExiv2Initialised();
    const QByteArray data = source.data();
    Exiv2::XmpData xmp;
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(data.constData()), long(data.size()));
        image->readMetadata();
        xmp = image->xmpData();
    } catch (const std::exception &e) {
        qCInfo(lcMetadata) << "RAW's XMP unread==" << e.what();
    }
    // RAWs built on TIFF keep an IPTC block as a TIFF does: the IPTC fields go there too.
    static const QStringList kNoIptc = {QStringLiteral("cr3"), QStringLiteral("crw"),
                                        QStringLiteral("raf"), QStringLiteral("mrw"),
                                        QStringLiteral("x3f")};
    const bool keepsIptc = !kNoIptc.contains(suffix.toLower());
    const QStringList tags =
        heifTagArguments(source.properties(0), {working}, why, &xmp, keepsIptc);
    if (tags.isEmpty()) {
        if (!why->isEmpty())
            return false;
        *output = data; // nothing changes
        return true;
    }
    const QString privateRoot = PrivateFolder::root(why);
    QTemporaryDir dir(privateRoot + QStringLiteral("/raw-edit-XXXXXX"));
    if (privateRoot.isEmpty() || !dir.isValid()) {
        *why = QStringLiteral("no temporary folder: %1").arg(dir.errorString());
        return false;
    }
    // exiftool knows a file's kind by its extension first.
    const QString path = dir.filePath(QStringLiteral("image.") + suffix);
    if (!writeFile(path, data, why))
        return false;
    const QStringList args = QStringList{QStringLiteral("-overwrite_original"),
                                         QStringLiteral("-n"), QStringLiteral("-m")} +
                             tags + QStringList{path};
    if (!ExiftoolSession::shared().run(args, nullptr, why))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read back %1: %2").arg(path, file.errorString());
        return false;
    }
    *output = file.readAll();
    return !output->isEmpty();
}

} // namespace

bool keepsMakerNoteAndSensorData(const QByteArray &original, const QByteArray &written,
                                 const QString &suffix, QString *why) {
    if (original == written)
        return true;
    // In our private folder, so that a start after a crash finds and removes them.
    const QString privateRoot = PrivateFolder::root(why);
    QTemporaryDir dir(privateRoot + QStringLiteral("/raw-check-XXXXXX"));
    if (privateRoot.isEmpty() || !dir.isValid()) {
        *why = QStringLiteral("no temporary folder: %1").arg(dir.errorString());
        return false;
    }
    const QString before = dir.filePath(QStringLiteral("before.") + suffix);
    const QString after = dir.filePath(QStringLiteral("after.") + suffix);
    if (!writeFile(before, original, why) || !writeFile(after, written, why))
        return false;
    QStringList args = {QStringLiteral("-j"), QStringLiteral("-a"), QStringLiteral("-G1"),
                        QStringLiteral("-n"), QStringLiteral("-MakerNotes:all")};
    for (const QString &tag : kSensorTags)
        args << QLatin1Char('-') + tag;
    args << before << after;
    QByteArray out;
    if (!ExiftoolSession::shared().run(args, &out, why))
        return false;
    const QJsonArray files = QJsonDocument::fromJson(out).array();
    if (files.size() != 2) {
        *why = QStringLiteral("exiftool did not list both files");
        return false;
    }
    const Listing a = listingOf(files[0].toObject()), b = listingOf(files[1].toObject());
    if (a.makerNote != b.makerNote) {
        QStringList lost;
        for (auto it = a.makerNote.begin(); it != a.makerNote.end(); ++it)
            if (b.makerNote.value(it.key()) != it.value())
                lost << it.key();
        *why = QStringLiteral("the maker note would change (%1)")
                   .arg(lost.isEmpty() ? QStringLiteral("tags added") : lost.mid(0, 5).join(", "));
        return false;
    }
    if (a.sensor.isEmpty()) {
        // An ISO media file (CR3) keeps its sensor data in media data boxes.
        const auto mediaBefore = mediaData(original), mediaAfter = mediaData(written);
        if (!mediaBefore || !mediaAfter || mediaBefore->isEmpty()) {
            *why = QStringLiteral("the sensor data cannot be found to compare");
            return false;
        }
        if (*mediaBefore != *mediaAfter) {
            *why = QStringLiteral("the sensor data would change");
            return false;
        }
        return true;
    }
    if (a.sensor.keys() != b.sensor.keys()) {
        *why = QStringLiteral("the image directories would change");
        return false;
    }
    for (auto it = a.sensor.cbegin(); it != a.sensor.cend(); ++it) {
        if (blocksOf(original, it.value()) != blocksOf(written, b.sensor.value(it.key()))) {
            *why = QStringLiteral("the image data of %1 would change").arg(it.key());
            return false;
        }
    }
    return true;
}

QByteArray editRawInPlace(const ImageSource &source, const QString &suffix,
                          const QVariantMap &working, QString *why) {
    const QString ext = suffix.toLower();
    QByteArray out;
    QString exiv2Why, exiftoolWhy;
    if (ImageDestination::rewriteCameraRawWithExiv2(source, working, &out, &exiv2Why) &&
        keepsMakerNoteAndSensorData(source.data(), out, ext, &exiv2Why))
        return out;
    qCInfo(lcMetadata) << "RAW not kept by Exiv2==" << exiv2Why;
    // exiftool fixes the offsets of the maker notes it moves.
    if (rewriteWithExiftool(source, ext, working, &out, &exiftoolWhy) &&
        keepsMakerNoteAndSensorData(source.data(), out, ext, &exiftoolWhy))
        return out;
    qCInfo(lcMetadata) << "RAW not kept by exiftool==" << exiftoolWhy;
    *why = QStringLiteral("the RAW file cannot be edited as it is: %1").arg(exiftoolWhy);
    return {};
}
