#include "platform/core/RawDecode.h"

#include "platform/core/Exiv2Support.h"
#include "platform/core/RawHelper.h"

#include <QStringList>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace {

// A few kilobytes read ahead past the last byte are a decoder's habit; more is data missing. A
// RAW whose sensor data is missing or cut short (a header that promises megapixels, a pruned
// file) is decoded by LibRaw all the same, from nothing: zeros, or the file's own metadata, make
// a black or noisy picture, often without any error. The helper counts what its decoders ask
// for beyond the file's end.
constexpr qint64 kReadAhead = 64 * 1024;

// The damage the helper met, in words; empty when it met none.
QString damageOf(const RawHelper::Answer &a) {
    QStringList found;
    if (a.number(QStringLiteral("cutshort")) || a.number(QStringLiteral("beyond")) > kReadAhead)
        found << QStringLiteral("unexpected end of file");
    if (a.number(QStringLiteral("corrupt")))
        found << QStringLiteral("data corrupted");
    if (found.isEmpty())
        return {};
    return QStringLiteral("the RAW's sensor data is damaged (%1)")
        .arg(found.join(QStringLiteral(", ")));
}

bool isImageDirectory(const std::string &group) {
    if (group == "Image" || group.rfind("SubImage", 0) == 0)
        return true;
    return group.size() > 5 && group.rfind("Image", 0) == 0 &&
           std::isdigit(static_cast<unsigned char>(group[5]));
}

// For a RAW built on TIFF, whether the directory of its sensor data lists every strip or tile
// the picture needs, each inside the file. A pruned file keeps its directory and loses its data:
// LibRaw then decodes the blocks it finds, and the rest of the picture stays black.
QString missingBlocks(const QByteArray &data) {
    struct Directory {
        std::map<uint16_t, std::vector<qint64>> tags;
        qint64 one(uint16_t tag, qint64 otherwise = 0) const {
            const auto it = tags.find(tag);
            return it == tags.end() || it->second.empty() ? otherwise : it->second.front();
        }
    };
    std::map<std::string, Directory> directories;
    try {
        ensureExiv2Initialised();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(data.constData()), long(data.size()));
        const int type = image->imageType();
        if (type != Exiv2::ImageType::tiff && type != Exiv2::ImageType::cr2 &&
            type != Exiv2::ImageType::orf && type != Exiv2::ImageType::rw2)
            return {};
        image->readMetadata();
        for (const Exiv2::Exifdatum &d : image->exifData()) {
            if (!isImageDirectory(d.groupName()) || d.count() == 0)
                continue;
            std::vector<qint64> &values = directories[d.groupName()].tags[d.tag()];
            if (d.count() > 1 << 20)
                continue;
            for (long i = 0; i < d.count(); ++i)
                values.push_back(d.toLong(i));
        }
    } catch (const std::exception &) {
        return {};
    }
    // The sensor's picture: the largest directory that says it holds a colour filter array or
    // linear raw data (DNG, TIFF-EP), the other formats' own layouts being LibRaw's to read.
    const Directory *full = nullptr;
    qint64 area = 0;
    for (const auto &[group, dir] : directories) {
        const qint64 w = dir.one(0x0100), h = dir.one(0x0101), photometric = dir.one(0x0106);
        if ((photometric != 32803 && photometric != 34892) || (dir.one(0x00fe) & 1) != 0 ||
            w <= 0 || h <= 0 || w * h <= area)
            continue;
        full = &dir;
        area = w * h;
    }
    if (!full)
        return {};
    const qint64 width = full->one(0x0100), height = full->one(0x0101);
    const qint64 planes = full->one(0x011c, 1) == 2 ? std::max<qint64>(1, full->one(0x0115, 1)) : 1;
    const bool tiled = full->tags.count(0x0144) > 0;
    qint64 needed = 0;
    if (tiled) {
        const qint64 tw = full->one(0x0142), th = full->one(0x0143);
        if (tw <= 0 || th <= 0)
            return {};
        needed = ((width + tw - 1) / tw) * ((height + th - 1) / th) * planes;
    } else {
        const qint64 rows = std::clamp<qint64>(full->one(0x0116, height), 1, height);
        needed = ((height + rows - 1) / rows) * planes;
    }
    const auto at = [&](uint16_t tag) {
        const auto it = full->tags.find(tag);
        return it == full->tags.end() ? std::vector<qint64>() : it->second;
    };
    const std::vector<qint64> offsets = at(tiled ? 0x0144 : 0x0111);
    const std::vector<qint64> counts = at(tiled ? 0x0145 : 0x0117);
    // Some RAWs keep one strip of all their data, or say where it lies elsewhere: only a
    // listing of several blocks is held to the picture's count.
    if (offsets.size() > 1 || tiled) {
        if (qint64(offsets.size()) < needed || qint64(counts.size()) < needed)
            return QStringLiteral("%1 of its %2 %3 are missing")
                .arg(needed - std::min<qint64>(offsets.size(), counts.size()))
                .arg(needed)
                .arg(tiled ? QStringLiteral("tiles") : QStringLiteral("strips"));
    }
    for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
        if (offsets[i] < 0 || counts[i] < 0 || offsets[i] + counts[i] > data.size())
            return QStringLiteral("its data lies beyond the end of the file");
    return {};
}

} // namespace

QString rawSensorDataMissing(const QByteArray &data) {
    return missingBlocks(data);
}

RawDevelopment developRaw(const QByteArray &data, bool cameraTurn) {
    RawDevelopment out;
    if (const QString missing = missingBlocks(data); !missing.isEmpty()) {
        out.reason = QStringLiteral("the RAW's sensor data is missing: %1").arg(missing);
        out.damaged = true;
        return out;
    }
    const RawHelper::Answer a = RawHelper::run(QStringLiteral("develop"), data,
                                               cameraTurn ? QStringLiteral("turn") : QString());
    if (!a.answered()) {
        out.reason = a.ending == RawHelper::Answer::Ending::Refused
                         ? QStringLiteral("the raw image cannot be decoded")
                         : a.reason;
        out.damaged = a.ending == RawHelper::Answer::Ending::TooLong;
        return out;
    }
    // The errors come while the sensor data is read: checked before any pixel is used.
    out.reason = damageOf(a);
    if (!out.reason.isEmpty()) {
        out.damaged = true;
        return out;
    }
    const int width = int(a.number(QStringLiteral("width")));
    const int height = int(a.number(QStringLiteral("height")));
    if (!a.number(QStringLiteral("developed")) || width <= 0 || height <= 0 ||
        a.payload.size() < qsizetype(width) * height * 3) {
        out.reason = QStringLiteral("the raw image cannot be decoded");
        return out;
    }
    out.image = QImage(reinterpret_cast<const uchar *>(a.payload.constData()), width, height,
                       qsizetype(width) * 3, QImage::Format_RGB888)
                    .copy(); // the view borrows the answer's bytes, gone with it
    return out;
}

QSize rawDevelopedSize(const QByteArray &data) {
    if (data.isEmpty())
        return {};
    const RawHelper::Answer a = RawHelper::run(QStringLiteral("size"), data);
    const int width = int(a.number(QStringLiteral("width")));
    const int height = int(a.number(QStringLiteral("height")));
    if (!a.answered() || width <= 0 || height <= 0)
        return {};
    return {width, height};
}

std::optional<std::pair<qint64, qint64>> rawSensorRegion(const QByteArray &data) {
    if (data.size() < 16 || data.mid(4, 4) == "ftyp")
        return std::nullopt;
    const RawHelper::Answer a = RawHelper::run(QStringLiteral("region"), data);
    const qint64 offset = a.number(QStringLiteral("offset"));
    const qint64 size = a.number(QStringLiteral("size"));
    if (!a.answered() || offset <= 0 || size <= 0 || offset >= data.size())
        return std::nullopt;
    return std::pair(offset, std::min<qint64>(size, data.size() - offset));
}
