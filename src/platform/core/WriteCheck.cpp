#include "platform/core/WriteCheck.h"

#include "platform/core/LargeXmp.h"

#include "base/Logging.h"
#include "platform/core/ExiftoolSession.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/HeifGeometry.h"
#include "platform/core/ImagePropertyTables.h"
#include "platform/core/IptcBlock.h"
#include "platform/core/JpegSegments.h"
#include "platform/core/MakerNotes.h"
#include "platform/core/RawDecode.h"
#include "platform/core/RegularFile.h"
#include "platform/core/XmpProperties.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <libheif/heif_items.h>
#include <libheif/heif_properties.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

enum class Kind { Jpeg, Png, Webp, Tiff, Heif, Iso, Other };

QByteArray digestOf(std::initializer_list<QByteArrayView> parts) {
    XXH3_state_t *state = XXH3_createState();
    XXH3_128bits_reset(state);
    for (QByteArrayView p : parts)
        XXH3_128bits_update(state, p.data(), size_t(p.size()));
    const XXH128_hash_t h = XXH3_128bits_digest(state);
    XXH3_freeState(state);
    QByteArray out(16, '\0');
    std::memcpy(out.data(), &h.high64, 8);
    std::memcpy(out.data() + 8, &h.low64, 8);
    return out;
}

QByteArray digestOf(const std::vector<QByteArrayView> &parts) {
    XXH3_state_t *state = XXH3_createState();
    XXH3_128bits_reset(state);
    for (QByteArrayView p : parts)
        XXH3_128bits_update(state, p.data(), size_t(p.size()));
    const XXH128_hash_t h = XXH3_128bits_digest(state);
    XXH3_freeState(state);
    QByteArray out(16, '\0');
    std::memcpy(out.data(), &h.high64, 8);
    std::memcpy(out.data() + 8, &h.low64, 8);
    return out;
}

// One entry as Exiv2 lists it, its value's bytes in one byte order whatever the file's, and
// the digest of the data it points at, where it points at some.
struct Entry {
    std::string key, group, name;
    uint16_t type = 0;
    long count = 0;
    QByteArray bytes, area;
    bool operator==(const Entry &o) const {
        return type == o.type && count == o.count && bytes == o.bytes && area == o.area;
    }
};

// Entries that say where a block lies: they change whenever a writer lays the file out anew,
// and what they point at is compared instead.
bool isPosition(const std::string &name) {
    const auto endsWith = [&](const char *s) {
        const size_t n = std::strlen(s);
        return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
    };
    return endsWith("Offset") || endsWith("Offsets") || endsWith("Start") ||
           name == "JPEGInterchangeFormat" || name == "ExifTag" || name == "GPSTag" ||
           name == "InteroperabilityTag" || name == "SubIFDs";
}

// The blocks a TIFF structure keeps in entries of its first directory (XMP, IPTC, Photoshop
// resources, colour profile): compared as blocks of their own.
enum BlockTag : uint16_t {
    kXmpTag = 0x02bc,
    kIptcTag = 0x83bb,
    kResourcesTag = 0x8649,
    kIccTag = 0x8773
};
bool keptAsBlock(const Exiv2::Exifdatum &d) {
    const uint16_t tag = d.tag();
    return (tag == kXmpTag || tag == kIptcTag || tag == kResourcesTag || tag == kIccTag) &&
           !Exiv2::ExifTags::isMakerGroup(d.groupName());
}

std::vector<Entry> exifEntries(const Exiv2::ExifData &exif, bool *itemized) {
    std::vector<Entry> out;
    for (const Exiv2::Exifdatum &d : exif) {
        if (keptAsBlock(d))
            continue;
        Entry e;
        e.key = d.key();
        e.group = d.groupName();
        e.name = d.tagName();
        if (e.group != "MakerNote" && Exiv2::ExifTags::isMakerGroup(e.group))
            *itemized = true;
        e.type = uint16_t(d.typeId());
        e.count = d.count();
        e.bytes = QByteArray(qsizetype(d.size()), '\0');
        if (!e.bytes.isEmpty())
            d.copy(reinterpret_cast<Exiv2::byte *>(e.bytes.data()), Exiv2::littleEndian);
        if (d.sizeDataArea() > 0) {
            const Exiv2::DataBuf area = d.dataArea();
            e.area = digestOf({QByteArrayView(reinterpret_cast<const char *>(area.pData_),
                                              qsizetype(area.size_))});
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<Entry> iptcEntries(const Exiv2::IptcData &iptc) {
    std::vector<Entry> out;
    for (const Exiv2::Iptcdatum &d : iptc) {
        Entry e;
        e.key = d.key();
        e.name = d.tagName();
        e.type = uint16_t(d.typeId());
        e.count = d.count();
        e.bytes = QByteArray(qsizetype(d.size()), '\0');
        if (!e.bytes.isEmpty())
            d.copy(reinterpret_cast<Exiv2::byte *>(e.bytes.data()), Exiv2::bigEndian);
        out.push_back(std::move(e));
    }
    return out;
}

// The bytes of the block a TIFF structure keeps under `tag`.
QByteArray blockBytes(const Exiv2::ExifData &exif, uint16_t tag) {
    for (const Exiv2::Exifdatum &d : exif) {
        if (d.tag() != tag || !keptAsBlock(d) || d.size() == 0)
            continue;
        QByteArray out(qsizetype(d.size()), '\0');
        d.copy(reinterpret_cast<Exiv2::byte *>(out.data()), Exiv2::littleEndian);
        return out;
    }
    return {};
}

quint32 be32(const QByteArray &b, qsizetype i) {
    return (quint32(uchar(b[i])) << 24) | (quint32(uchar(b[i + 1])) << 16) |
           (quint32(uchar(b[i + 2])) << 8) | quint32(uchar(b[i + 3]));
}
quint32 le32(const QByteArray &b, qsizetype i) {
    return quint32(uchar(b[i])) | (quint32(uchar(b[i + 1])) << 8) |
           (quint32(uchar(b[i + 2])) << 16) | (quint32(uchar(b[i + 3])) << 24);
}

// The boxes of an ISO media file at one level: type, payload start and end.
struct Box {
    QByteArray type;
    qsizetype payload = 0, end = 0;
};
std::optional<std::vector<Box>> boxesIn(const QByteArray &b, qsizetype from, qsizetype to) {
    std::vector<Box> out;
    qsizetype at = from;
    while (at + 8 <= to) {
        quint64 size = be32(b, at);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > to)
                return std::nullopt;
            size = (quint64(be32(b, at + 8)) << 32) | be32(b, at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        if (size < quint64(header) || size > quint64(to - at))
            return std::nullopt;
        out.push_back({b.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return out;
}

} // namespace

struct WriteCheck::Snapshot {
    QString error;
    Kind kind = Kind::Other;
    std::vector<Entry> exif;
    QByteArray exifBlock; // where the Exif data is a block of its own
    bool exifUnreadable = false;
    std::optional<MakerNotePlace> note;
    bool noteItemized = false;
    std::vector<Entry> iptc;
    QByteArray iptcBlock;
    QByteArray xmp;
    QByteArray resources; // Photoshop resources
    QByteArray icc;
    QByteArray comment;
    std::vector<std::pair<QString, QByteArray>> blocks;   // other blocks, in their order
    std::vector<std::pair<QString, QByteArray>> pictures; // name and digest
    QByteArray noteFile; // what the outside reader reads of the note
    // A WebP's canvas size, where the file is of the extended kind: a writer that makes a
    // simple file extended to give it metadata adds one.
    QByteArray canvas;
};

namespace {

using Snapshot = WriteCheck::Snapshot;

void readExifBlock(Snapshot &s, QByteArrayView tiff) {
    s.exifBlock = tiff.toByteArray();
    if (tiff.isEmpty())
        return;
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff.data()),
                                  uint32_t(tiff.size()));
        s.exif = exifEntries(exif, &s.noteItemized);
    } catch (const std::exception &) {
        s.exifUnreadable = true;
    }
}

void readIptcBlock(Snapshot &s, const QByteArray &raw) {
    s.iptcBlock = raw;
    if (raw.isEmpty())
        return;
    Exiv2::IptcData iptc;
    if (Exiv2::IptcParser::decode(iptc, reinterpret_cast<const Exiv2::byte *>(raw.constData()),
                                  uint32_t(raw.size())) == 0)
        s.iptc = iptcEntries(iptc);
}

void readJpeg(Snapshot &s, const QByteArray &b) {
    const JpegLayout layout = jpegLayout(b);
    if (!layout.isValid()) {
        s.error = QStringLiteral("its JPEG structure cannot be read");
        return;
    }
    readExifBlock(s, jpegExifTiff(b, layout));
    s.note = makerNotePlace(b);
    s.resources = jpegPhotoshopResources(b, layout);
    readIptcBlock(s, photoshopResource(s.resources, 0x0404).value_or(QByteArray()));
    s.xmp = jpegXmpPacket(b, layout);
    s.icc = jpegIccProfile(b, layout);
    // The images a Multi-Picture index lists are compared where it says they lie, its offsets
    // apart from the segment's bytes.
    std::optional<MpfIndex> mpf = jpegMpfIndex(b, layout);
    QByteArray mpfPayload;
    if (mpf) {
        struct Range {
            qint64 from, to;
        };
        std::vector<Range> ranges;
        qint64 total = 0;
        for (const MpfImage &image : mpf->images) {
            const qint64 start = image.offset == 0 ? layout.scan : mpf->base + qint64(image.offset);
            const qint64 end = image.offset == 0 ? qint64(image.size) : start + qint64(image.size);
            const qint64 from = std::clamp<qint64>(start, 0, b.size());
            ranges.push_back({from, std::clamp<qint64>(end, from, b.size())});
            total += ranges.back().to - from;
        }
        // An index whose images overlap over and over (a crafted one) would have the check read
        // the file thousands of times: its segment is then compared whole, as any other.
        if (total > 2 * qint64(b.size()))
            mpf.reset();
        const qsizetype payloadAt = mpf ? mpf->base - 4 : 0; // its header follows "MPF\0"
        for (const JpegSegment &seg : layout.segments)
            if (mpf && seg.offset + 4 == payloadAt)
                mpfPayload = JpegLayout::payload(b, seg).toByteArray();
        if (mpfPayload.isEmpty())
            mpf.reset();
        for (size_t i = 0; mpf && i < mpf->images.size(); ++i) {
            const MpfImage &image = mpf->images[i];
            std::memset(mpfPayload.data() + image.sizeAt - payloadAt, 0, 4);
            std::memset(mpfPayload.data() + image.offsetAt - payloadAt, 0, 4);
            s.pictures.emplace_back(QStringLiteral("the image %1 of its Multi-Picture index")
                                        .arg(s.pictures.size() + 1),
                                    digestOf({QByteArrayView(b).sliced(
                                        ranges[i].from, ranges[i].to - ranges[i].from)}));
        }
    }
    std::vector<QByteArrayView> picture;
    const JpegSegment *firstExif = layout.first(JpegSegment::Kind::Exif);
    const JpegSegment *firstXmp = layout.first(JpegSegment::Kind::Xmp);
    for (const JpegSegment &seg : layout.segments) {
        QByteArrayView payload = JpegLayout::payload(b, seg);
        if (mpf && seg.offset + 8 == mpf->base)
            payload = mpfPayload;
        switch (seg.kind) {
        case JpegSegment::Kind::Comment:
            s.comment += payload;
            break;
        case JpegSegment::Kind::Exif:
        case JpegSegment::Kind::Xmp:
            // Readers take the first; another one is kept as it is, to the byte.
            if (&seg != firstExif && &seg != firstXmp)
                s.blocks.emplace_back(seg.kind == JpegSegment::Kind::Exif
                                          ? QStringLiteral("second Exif segment")
                                          : QStringLiteral("second XMP segment"),
                                      payload.toByteArray());
            break;
        case JpegSegment::Kind::Other:
        case JpegSegment::Kind::XmpExtension:
            s.blocks.emplace_back(QStringLiteral("APP%1 segment").arg(seg.marker - 0xe0),
                                  payload.toByteArray());
            break;
        case JpegSegment::Kind::Picture:
            picture.push_back(QByteArrayView(b).sliced(seg.offset, seg.size));
            break;
        default:
            break;
        }
    }
    picture.push_back(QByteArrayView(b).sliced(layout.scan));
    s.pictures.emplace_back(QStringLiteral("the coded picture"), digestOf(picture));
    if (const JpegSegment *exif = layout.first(JpegSegment::Kind::Exif))
        s.noteFile =
            QByteArray("\xff\xd8", 2) + b.mid(exif->offset, exif->size) + QByteArray("\xff\xd9", 2);
}

// A file as Exiv2 is given it: a packet too large to read hidden, found once per file however
// many readings of Exiv2's the file takes.
struct ForExiv2 {
    explicit ForExiv2(const QByteArray &file)
        : large(hideLargeXmp(file)), bytes(large ? large->hidden : file) {}
    std::optional<LargeXmp> large; // its packet is compared as its bytes
    QByteArray bytes;
};

// Exiv2's reading of a whole file: its Exif entries and IPTC, and the packet as the file
// holds it.
bool readWithExiv2(Snapshot &s, const ForExiv2 &file, std::string *packet) {
    const QByteArray &b = file.bytes;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(b.constData()), long(b.size()));
        // The packet's own text, not Exiv2's encoding of what it understood.
        image->writeXmpFromPacket(true);
        image->readMetadata();
        s.exif = exifEntries(image->exifData(), &s.noteItemized);
        s.iptc = iptcEntries(image->iptcData());
        if (packet)
            *packet = file.large ? file.large->packet : image->xmpPacket();
        const QByteArray inTiff = blockBytes(image->exifData(), kXmpTag);
        if (packet && packet->empty() && !inTiff.isEmpty())
            *packet = inTiff.toStdString();
        s.resources = blockBytes(image->exifData(), kResourcesTag);
        s.iptcBlock = blockBytes(image->exifData(), kIptcTag);
        s.icc = blockBytes(image->exifData(), kIccTag);
        if (s.icc.isEmpty() && image->iccProfileDefined())
            s.icc = QByteArray(reinterpret_cast<const char *>(image->iccProfile()->pData_),
                               qsizetype(image->iccProfile()->size_));
        s.comment = QByteArray::fromStdString(image->comment());
        return true;
    } catch (const std::exception &e) {
        qCInfo(lcPlatform) << "write check cannot read the file:" << e.what();
        return false;
    }
}

// Exiv2's reading with the packet taken as the snapshot's XMP; false with `failure` as the
// snapshot's error.
bool readStructure(Snapshot &s, const ForExiv2 &file, const QString &failure) {
    std::string packet;
    if (!readWithExiv2(s, file, &packet)) {
        s.error = failure;
        return false;
    }
    s.xmp = QByteArray::fromStdString(packet);
    return true;
}

// The image data of every image directory of a TIFF structure: strips, tiles and the JPEG
// blocks they point at, cut at the end of the file as readers cut them.
void tiffPictures(Snapshot &s, const ForExiv2 &file) {
    std::map<std::string, std::map<std::string, std::vector<qint64>>> groups;
    const QByteArray &b = file.bytes;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(b.constData()), long(b.size()));
        image->readMetadata();
        for (const Exiv2::Exifdatum &d : image->exifData()) {
            // Data Exiv2 reads out itself (thumbnails, previews, a maker note's blocks), from
            // wherever their offsets count, is compared through the entries' data areas.
            if (Exiv2::ExifTags::isMakerGroup(d.groupName()) || d.sizeDataArea() > 0)
                continue;
            const std::string name = d.tagName();
            static const char *const kNames[] = {
                "StripOffsets",   "StripByteCounts",       "TileOffsets",
                "TileByteCounts", "JPEGInterchangeFormat", "JPEGInterchangeFormatLength"};
            if (std::find_if(std::begin(kNames), std::end(kNames),
                             [&](const char *n) { return name == n; }) == std::end(kNames))
                continue;
            std::vector<qint64> &values = groups[d.groupName()][name];
            for (long i = 0; i < d.count(); ++i)
                values.push_back(d.toLong(i));
        }
    } catch (const std::exception &) {
        return;
    }
    const auto blocks = [&](const std::vector<qint64> &offsets, const std::vector<qint64> &counts,
                            std::vector<QByteArrayView> &out) {
        for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
            const qint64 start = std::clamp<qint64>(offsets[i], 0, b.size());
            const qint64 end =
                std::clamp<qint64>(offsets[i] + std::max<qint64>(counts[i], 0), start, b.size());
            out.push_back(QByteArrayView(b).sliced(start, end - start));
        }
    };
    for (const auto &[group, tags] : groups) {
        std::vector<QByteArrayView> parts;
        const auto at = [&](const char *n) {
            const auto it = tags.find(n);
            return it == tags.end() ? std::vector<qint64>() : it->second;
        };
        blocks(at("StripOffsets"), at("StripByteCounts"), parts);
        blocks(at("TileOffsets"), at("TileByteCounts"), parts);
        blocks(at("JPEGInterchangeFormat"), at("JPEGInterchangeFormatLength"), parts);
        if (!parts.empty())
            s.pictures.emplace_back(
                QStringLiteral("the image data of %1").arg(QString::fromStdString(group)),
                digestOf(parts));
    }
}

// The image data of each page of a TIFF's own chain of directories, walked here: Exiv2 reads
// the first four, and a page past them must not go unseen.
void tiffPagePictures(Snapshot &s, const QByteArray &b) {
    if (b.size() < 8 || (!b.startsWith("II*\0") && !b.startsWith("MM\0*")))
        return;
    const bool big = b.startsWith("MM");
    const auto *d = reinterpret_cast<const uchar *>(b.constData());
    const auto u16 = [&](qint64 at) {
        return big ? qFromBigEndian<quint16>(d + at) : qFromLittleEndian<quint16>(d + at);
    };
    const auto u32 = [&](qint64 at) {
        return big ? qFromBigEndian<quint32>(d + at) : qFromLittleEndian<quint32>(d + at);
    };
    // A real TIFF's tables fit in the file and its pages' data, all together, too: a crafted one
    // whose pages list the whole file over and over is walked no further than that.
    qint64 numbersLeft = b.size(), bytesLeft = 2 * qint64(b.size());
    // The values of an entry of SHORT or LONG numbers, none when they do not lie in the file.
    const auto numbers = [&](qint64 entry) {
        std::vector<qint64> out;
        const quint16 type = u16(entry + 2);
        const qint64 count = u32(entry + 4), size = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (size == 0 || count > b.size() / size || count > numbersLeft)
            return out;
        numbersLeft -= count;
        const qint64 at = count * size <= 4 ? entry + 8 : qint64(u32(entry + 8));
        if (at + count * size > b.size())
            return out;
        for (qint64 i = 0; i < count; ++i)
            out.push_back(size == 2 ? u16(at + 2 * i) : u32(at + 4 * i));
        return out;
    };
    std::set<qint64> seen;
    qint64 ifd = u32(4);
    for (int page = 1; ifd >= 8 && ifd + 2 <= b.size() && page <= 1024; ++page) {
        if (!seen.insert(ifd).second)
            return;
        const int entries = u16(ifd);
        if (ifd + 2 + 12 * qint64(entries) + 4 > b.size())
            return;
        std::map<quint16, std::vector<qint64>> values;
        for (int i = 0; i < entries; ++i) {
            const qint64 entry = ifd + 2 + 12 * qint64(i);
            const quint16 tag = u16(entry);
            if (tag == 273 || tag == 279 || tag == 324 || tag == 325)
                values[tag] = numbers(entry);
        }
        std::vector<QByteArrayView> parts;
        for (const auto &[offsets, counts] : {std::pair{273, 279}, std::pair{324, 325}}) {
            const std::vector<qint64> &o = values[quint16(offsets)], &c = values[quint16(counts)];
            for (size_t i = 0; i < o.size() && i < c.size(); ++i) {
                const qint64 start = std::clamp<qint64>(o[i], 0, b.size());
                parts.push_back(QByteArrayView(b).sliced(
                    start, std::clamp<qint64>(o[i] + c[i], start, b.size()) - start));
                bytesLeft -= parts.back().size();
            }
        }
        if (bytesLeft < 0)
            return;
        if (!parts.empty())
            s.pictures.emplace_back(QStringLiteral("the image data of page %1").arg(page),
                                    digestOf(parts));
        ifd = u32(ifd + 2 + 12 * qint64(entries));
    }
}

void readTiff(Snapshot &s, const QByteArray &b) {
    const ForExiv2 file(b);
    if (!readStructure(s, file, QStringLiteral("its TIFF structure cannot be read")))
        return;
    s.note = makerNotePlace(b);
    tiffPictures(s, file);
    tiffPagePictures(s, b);
    s.noteFile = b;
    // Sensor data outside the image directories (a RAW that says where it lies elsewhere).
    const std::optional<std::pair<qint64, qint64>> sensor = rawSensorRegion(b);
    if (sensor)
        s.pictures.emplace_back(
            QStringLiteral("the sensor data"),
            digestOf({QByteArrayView(b).sliced(sensor->first, sensor->second)}));
}

struct Chunk {
    QByteArray type;
    QByteArrayView data;
};

void readPng(Snapshot &s, const QByteArray &b) {
    if (!readWithExiv2(s, ForExiv2(b), nullptr)) {
        s.error = QStringLiteral("its PNG structure cannot be read");
        return;
    }
    std::vector<QByteArrayView> picture;
    qsizetype at = 8;
    while (at + 12 <= b.size()) {
        const qint64 size = be32(b, at);
        if (size > b.size() - at - 12) {
            s.error = QStringLiteral("its PNG structure cannot be read");
            return;
        }
        const QByteArray type = b.mid(at + 4, 4);
        const QByteArrayView data = QByteArrayView(b).sliced(at + 8, size);
        const QByteArrayView whole = QByteArrayView(b).sliced(at, size + 12);
        at += 12 + size;
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        const qsizetype nul = data.indexOf('\0');
        const QByteArrayView keyword = nul < 0 ? data : data.first(nul);
        if (type == "eXIf" || type == "zxIf") {
            readExifBlock(s, data.startsWith("Exif\0\0") ? data.sliced(6) : data);
        } else if (type == "iTXt" && keyword == "XML:com.adobe.xmp") {
            const std::optional<std::string> packet = pngXmpPacket(data);
            s.xmp = packet ? QByteArray::fromStdString(*packet) : data.toByteArray();
        } else if (type == "tEXt" && keyword == "XML:com.adobe.xmp") {
            s.xmp = data.sliced(nul + 1).toByteArray();
        } else if (text && keyword.startsWith("Raw profile type")) {
            s.blocks.emplace_back(QStringLiteral("metadata text"), QByteArray()); // Exiv2's
        } else if (type == "iCCP") {
            s.icc = data.toByteArray();
        } else if (type == "iDOT") {
            // Where the picture's parts lie, for a reader that decodes them side by side.
        } else if (type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" ||
                   type == "fdAT" || type == "fcTL" || type == "acTL") {
            picture.push_back(whole);
        } else {
            s.blocks.emplace_back(QString::fromLatin1(type) + QStringLiteral(" chunk"),
                                  whole.toByteArray());
        }
    }
    // Exiv2's own reading of metadata in text chunks stands for them.
    s.blocks.erase(std::remove_if(s.blocks.begin(), s.blocks.end(),
                                  [](const auto &blk) { return blk.second.isEmpty(); }),
                   s.blocks.end());
    s.pictures.emplace_back(QStringLiteral("the coded picture"), digestOf(picture));
}

void readWebp(Snapshot &s, const QByteArray &b) {
    std::vector<QByteArrayView> picture;
    qsizetype at = 12;
    while (at + 8 <= b.size()) {
        const qint64 size = le32(b, at + 4);
        if (size > b.size() - at - 8) {
            s.error = QStringLiteral("its WebP structure cannot be read");
            return;
        }
        const QByteArray type = b.mid(at, 4);
        const QByteArrayView data = QByteArrayView(b).sliced(at + 8, size);
        at += 8 + size + (size % 2);
        if (type == "EXIF")
            readExifBlock(s, data.startsWith("Exif\0\0") ? data.sliced(6) : data);
        else if (type == "XMP ")
            s.xmp = data.toByteArray();
        else if (type == "ICCP")
            s.icc = data.toByteArray();
        else if (type == "VP8X")
            s.canvas = data.sliced(std::min<qsizetype>(4, data.size())).toByteArray();
        else if (type == "VP8 " || type == "VP8L" || type == "ALPH" || type == "ANIM" ||
                 type == "ANMF")
            picture.push_back(data);
        else
            s.blocks.emplace_back(QString::fromLatin1(type) + QStringLiteral(" chunk"),
                                  data.toByteArray());
    }
    s.pictures.emplace_back(QStringLiteral("the coded picture"), digestOf(picture));
}

// The raw bytes of the property container of an ISO media file's meta box.
QByteArray itemProperties(const QByteArray &b) {
    const auto top = boxesIn(b, 0, b.size());
    if (!top)
        return {};
    for (const Box &meta : *top) {
        if (meta.type != "meta")
            continue;
        const auto inside = boxesIn(b, meta.payload + 4, meta.end); // a full box
        if (!inside)
            return {};
        for (const Box &iprp : *inside) {
            if (iprp.type != "iprp")
                continue;
            const auto props = boxesIn(b, iprp.payload, iprp.end);
            if (!props)
                return {};
            for (const Box &ipco : *props)
                if (ipco.type == "ipco")
                    return b.mid(ipco.payload, ipco.end - ipco.payload);
        }
    }
    return {};
}

QString fourccText(uint32_t type) {
    const char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return QString::fromLatin1(text);
}

// How an item is tied into the file: its type, name and visibility, the properties it takes
// and the items it refers to (a thumbnail to its image, an alpha or depth plane to its
// image, a grid to its tiles, metadata to what it describes).
QByteArray itemLinks(heif_context *ctx, heif_item_id id) {
    QByteArray out = fourccText(heif_item_get_item_type(ctx, id)).toLatin1();
    if (const char *content = heif_item_get_mime_item_content_type(ctx, id))
        out += QByteArray(" ") + content;
    if (const char *name = heif_item_get_item_name(ctx, id))
        out += QByteArray(" name=") + name;
    out += heif_item_is_item_hidden(ctx, id) ? " hidden" : " shown";
    const int count =
        heif_item_get_properties_of_type(ctx, id, heif_item_property_type_invalid, nullptr, 0);
    std::vector<heif_property_id> props(size_t(std::max(count, 0)));
    heif_item_get_properties_of_type(ctx, id, heif_item_property_type_invalid, props.data(), count);
    out += " properties";
    for (const heif_property_id p : props)
        out += ' ' + QByteArray::number(p);
    for (const HeifReference &r : heifItemReferences(ctx, id)) {
        out += ' ' + fourccText(r.type).toLatin1();
        for (const heif_item_id to : r.to)
            out += ' ' + QByteArray::number(to);
    }
    return out;
}

// The items a metadata item describes (its "cdsc" references).
std::vector<heif_item_id> describedBy(heif_context *ctx, heif_item_id id) {
    std::vector<heif_item_id> out;
    for (const HeifReference &r : heifItemReferences(ctx, id))
        if (r.type == heif_fourcc('c', 'd', 's', 'c'))
            out.insert(out.end(), r.to.begin(), r.to.end());
    return out;
}

// The items of a HEIF file. The Exif and XMP of the primary image are what an edit changes:
// compared entry by entry and property by property, and a writer may add them. Every other
// item, the Exif and XMP of the other images of a burst too, is kept byte for byte with its
// links; the primary image, the item groups and the property container stay as they were.
void readHeifFile(Snapshot &s, const QByteArray &b) {
    std::shared_ptr<heif_context> held(heif_context_alloc(), heif_context_free);
    heif_context *ctx = held.get();
    if (heif_context_read_from_memory_without_copy(ctx, b.constData(), size_t(b.size()), nullptr)
            .code != heif_error_Ok) {
        s.error = QStringLiteral("its HEIF structure cannot be read");
        return;
    }
    heif_item_id primary = 0;
    heif_context_get_primary_image_ID(ctx, &primary);
    s.blocks.emplace_back(QStringLiteral("primary image"), QByteArray::number(primary));
    int groupCount = 0;
    heif_entity_group *groups = heif_context_get_entity_groups(ctx, 0, 0, &groupCount);
    QByteArray grouped;
    for (int g = 0; g < groupCount; ++g) {
        grouped += fourccText(groups[g].entity_group_type).toLatin1();
        for (uint32_t i = 0; i < groups[g].num_entities; ++i)
            grouped += ' ' + QByteArray::number(groups[g].entities[i]);
        grouped += ';';
    }
    if (groups)
        heif_entity_groups_release(groups, groupCount);
    s.blocks.emplace_back(QStringLiteral("item groups"), grouped);

    const int n = heif_context_get_number_of_items(ctx);
    std::vector<heif_item_id> ids(size_t(std::max(n, 0)));
    heif_context_get_list_of_item_IDs(ctx, ids.data(), n);
    std::sort(ids.begin(), ids.end());
    const auto isExif = [&](heif_item_id id) {
        return heif_item_get_item_type(ctx, id) == heif_fourcc('E', 'x', 'i', 'f');
    };
    const auto isXmp = [&](heif_item_id id) {
        const char *content = heif_item_get_item_type(ctx, id) == heif_item_type_mime
                                  ? heif_item_get_mime_item_content_type(ctx, id)
                                  : nullptr;
        return content && QByteArrayView(content) == "application/rdf+xml";
    };
    // The primary's own metadata: the first that says it describes it, else the first of
    // its kind that says nothing of what it describes. Another image's never is.
    const auto primaryOnes = [&](const auto &ofKind) {
        heif_item_id unattached = 0;
        for (const heif_item_id id : ids) {
            if (!ofKind(id))
                continue;
            const std::vector<heif_item_id> described = describedBy(ctx, id);
            if (std::find(described.begin(), described.end(), primary) != described.end())
                return id;
            if (described.empty() && !unattached)
                unattached = id;
        }
        return unattached;
    };
    const heif_item_id primaryExif = primaryOnes(isExif), primaryXmp = primaryOnes(isXmp);
    for (const heif_item_id id : ids) {
        uint8_t *data = nullptr;
        size_t size = 0;
        if (heif_item_get_item_data(ctx, id, nullptr, &data, &size).code != heif_error_Ok) {
            s.error = QStringLiteral("its HEIF items cannot be read");
            return;
        }
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        heif_release_item_data(ctx, &data);
        const QString type = fourccText(heif_item_get_item_type(ctx, id));
        const QString name = QStringLiteral("item %1 (%2)").arg(id).arg(type);
        if (id == primaryExif) {
            // Four bytes of offset to the TIFF header come first.
            const qsizetype offset = bytes.size() >= 4 ? qsizetype(be32(bytes, 0)) : -1;
            if (offset >= 0 && offset <= bytes.size() - 4)
                readExifBlock(s, QByteArrayView(bytes).sliced(4 + offset));
        } else if (id == primaryXmp) {
            s.xmp = bytes;
        }
        if (id == primaryExif || id == primaryXmp) {
            s.pictures.emplace_back(QStringLiteral("the links of the ") + name, itemLinks(ctx, id));
            continue;
        }
        const QString what =
            isExif(id) || isXmp(id) ? QStringLiteral("the metadata ") : QStringLiteral("the ");
        s.pictures.emplace_back(what + name, digestOf({QByteArrayView(bytes)}));
        s.blocks.emplace_back(QStringLiteral("links of the ") + name, itemLinks(ctx, id));
    }
    s.blocks.emplace_back(QStringLiteral("item properties"), itemProperties(b));
}

// The media data of an ISO media file other than a HEIF (a CR3): its metadata through Exiv2,
// its media data boxes by their bytes.
void readIso(Snapshot &s, const QByteArray &b) {
    if (!readStructure(s, ForExiv2(b), QStringLiteral("its structure cannot be read")))
        return;
    const auto top = boxesIn(b, 0, b.size());
    if (!top) {
        s.error = QStringLiteral("its boxes cannot be read");
        return;
    }
    std::vector<QByteArrayView> media;
    for (const Box &box : *top)
        if (box.type == "mdat")
            media.push_back(QByteArrayView(b).sliced(box.payload, box.end - box.payload));
    s.pictures.emplace_back(QStringLiteral("the media data"), digestOf(media));
}

void readOther(Snapshot &s, const QByteArray &b) {
    if (!readStructure(s, ForExiv2(b), QStringLiteral("its structure cannot be read")))
        return;
    const std::optional<std::pair<qint64, qint64>> sensor = rawSensorRegion(b);
    if (!sensor) {
        s.error = QStringLiteral("its picture cannot be found to compare");
        return;
    }
    s.pictures.emplace_back(QStringLiteral("the sensor data"),
                            digestOf({QByteArrayView(b).sliced(sensor->first, sensor->second)}));
    s.noteFile = b;
}

std::shared_ptr<Snapshot> snapshotOf(const QByteArray &b) {
    ensureExiv2Initialised();
    const ForeignXmpPrefixesForgotten forgotten;
    auto s = std::make_shared<Snapshot>();
    if (b.isEmpty()) {
        s->error = QStringLiteral("the file is empty");
        return s;
    }
    if (looksLikeHeif(b, nullptr)) {
        s->kind = Kind::Heif;
        readHeifFile(*s, b);
        return s;
    }
    const int type = Exiv2::ImageFactory::getType(
        reinterpret_cast<const Exiv2::byte *>(b.constData()), long(b.size()));
    switch (type) {
    case Exiv2::ImageType::jpeg:
        s->kind = Kind::Jpeg;
        readJpeg(*s, b);
        break;
    case Exiv2::ImageType::png:
        s->kind = Kind::Png;
        readPng(*s, b);
        break;
    case 23: // WebP
        s->kind = Kind::Webp;
        readWebp(*s, b);
        break;
    case Exiv2::ImageType::tiff:
    case Exiv2::ImageType::cr2:
    case Exiv2::ImageType::orf:
    case Exiv2::ImageType::rw2:
        s->kind = Kind::Tiff;
        readTiff(*s, b);
        break;
    case Exiv2::ImageType::bmff:
        s->kind = Kind::Iso;
        readIso(*s, b);
        break;
    default:
        s->kind = Kind::Other;
        readOther(*s, b);
        break;
    }
    return s;
}

// What differs between two lists of entries, the edit's own aside.
struct Differences {
    QStringList lost, changed, added;
    int uncertain = 0; // maker-note positions the outside reader judges
    bool any() const { return !lost.isEmpty() || !changed.isEmpty() || !added.isEmpty(); }
};

QString named(const QStringList &names) {
    QStringList shown = names.mid(0, 4);
    shown.removeDuplicates();
    return shown.join(QStringLiteral(", ")) +
           (names.size() > 4 ? QStringLiteral(", …") : QString());
}

void compareEntries(const std::vector<Entry> &was, const std::vector<Entry> &now,
                    const std::set<std::string> &asked, bool noteMoved, Differences &main,
                    Differences &note) {
    // Exiv2 takes a note apart by the maker the file names: after a change of make it reads
    // the same bytes as another maker's, and only where the note lies and what the outside
    // reader finds in it tell.
    const bool makeChanged = asked.count("Exif.Image.Make") > 0;
    std::map<std::string, std::vector<const Entry *>> a, b;
    for (const Entry &e : was)
        a[e.key].push_back(&e);
    for (const Entry &e : now)
        b[e.key].push_back(&e);
    std::set<std::string> keys;
    for (const auto &[k, v] : a)
        keys.insert(k);
    for (const auto &[k, v] : b)
        keys.insert(k);
    for (const std::string &key : keys) {
        if (asked.count(key) || key == "Exif.Photo.MakerNote" || key == "Exif.MakerNote.Offset")
            continue;
        const std::vector<const Entry *> none;
        const auto &x = a.count(key) ? a.at(key) : none;
        const auto &y = b.count(key) ? b.at(key) : none;
        const Entry &any = x.empty() ? *y.front() : *x.front();
        const bool maker = Exiv2::ExifTags::isMakerGroup(any.group);
        if (maker && makeChanged)
            continue;
        Differences &into = maker ? note : main;
        const QString name = QString::fromStdString(any.name);
        // A pointer comes and goes with what it points at, which is compared itself.
        if (isPosition(any.name) && (x.empty() || y.empty()))
            continue;
        for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
            if (i >= y.size()) {
                into.lost << name;
                continue;
            }
            if (i >= x.size()) {
                into.added << name;
                continue;
            }
            const Entry &p = *x[i], &q = *y[i];
            if (isPosition(p.name)) {
                if (p.area != q.area)
                    into.changed << name;
                continue;
            }
            if (p == q)
                continue;
            // A note laid out anew moves the offsets it holds, which Exiv2 lists as numbers or
            // inside blocks it does not take apart: the outside reader, which knows where a
            // maker keeps its offsets, judges what changed.
            if (maker && noteMoved) {
                ++into.uncertain;
                continue;
            }
            into.changed << name;
        }
    }
}

void describe(const Differences &d, const QString &what, const QString &unit, QStringList &out) {
    if (!d.lost.isEmpty())
        out << QStringLiteral("its %1 would lose %2 %3 (%4)")
                   .arg(what)
                   .arg(d.lost.size())
                   .arg(d.lost.size() == 1                ? unit
                        : unit.endsWith(QLatin1Char('y')) ? unit.chopped(1) + QStringLiteral("ies")
                                                          : unit + QLatin1Char('s'),
                        named(d.lost));
    if (!d.changed.isEmpty())
        out << QStringLiteral("its %1 would change (%2)").arg(what, named(d.changed));
    if (!d.added.isEmpty())
        out << QStringLiteral("its %1 would gain what the edit did not ask for (%2)")
                   .arg(what, named(d.added));
}

QString localName(const QString &key) {
    const qsizetype close = key.lastIndexOf(QLatin1Char('}'));
    return close < 0 ? key : key.mid(close + 1);
}

void compareXmp(const Snapshot &was, const Snapshot &now, const WriteIntent &intent,
                QStringList &out) {
    if (was.xmp == now.xmp)
        return;
    const XmpPropertyList a = xmpProperties(was.xmp);
    if (a.tooLarge) {
        out << QStringLiteral("its XMP, too large to read, would change");
        return;
    }
    if (!was.xmp.isEmpty() && !a.ok) {
        out << QStringLiteral("its XMP cannot be kept: it cannot be read to compare");
        return;
    }
    const XmpPropertyList b = xmpProperties(now.xmp);
    if (!now.xmp.isEmpty() && !b.ok) {
        out << QStringLiteral("its XMP would not read");
        return;
    }
    // A property that holds nothing (an empty list, an empty text) says nothing: writers drop
    // such, and nothing is lost with them.
    const auto empty = [](const QString &v) {
        return v == QLatin1String("T:") ||
               (v.startsWith(QLatin1Char('A')) && v.endsWith(QLatin1String("[]")));
    };
    std::map<QString, QStringList> x, y;
    for (const auto &[k, v] : a.properties)
        if (!intent.xmp.count(k) && !empty(v))
            x[k] << v;
    for (const auto &[k, v] : b.properties)
        if (!intent.xmp.count(k) && !empty(v))
            y[k] << v;
    Differences d;
    for (const auto &[k, v] : x) {
        const auto it = y.find(k);
        if (it == y.end())
            d.lost << localName(k);
        else if (it->second != v)
            d.changed << localName(k);
    }
    for (const auto &[k, v] : y)
        if (!x.count(k))
            d.added << localName(k);
    describe(d, QStringLiteral("XMP"), QStringLiteral("property"), out);
}

// Photoshop resources but the IPTC block and its digest, which the IPTC comparison covers.
std::vector<std::pair<quint16, QByteArray>> otherResources(const QByteArray &raw, bool iptcAsked) {
    std::vector<std::pair<quint16, QByteArray>> out;
    qsizetype at = 0;
    // Walk them as withIptcResource does, one by one.
    while (at + 12 <= raw.size()) {
        const quint16 id = quint16((uchar(raw[at + 4]) << 8) | uchar(raw[at + 5]));
        qsizetype name = 1 + uchar(raw[at + 6]);
        name += name % 2;
        if (at + 6 + name + 4 > raw.size())
            break;
        qint64 size = be32(raw, at + 6 + name);
        const qsizetype whole =
            std::min<qsizetype>(6 + name + 4 + size + size % 2, raw.size() - at);
        if (id != 0x0404 && !(iptcAsked && id == 0x0425))
            out.emplace_back(id, raw.mid(at, whole));
        at += whole;
    }
    return out;
}

} // namespace

WriteIntent intentOf(const Exiv2::ExifData &exifBefore, const Exiv2::IptcData &iptcBefore,
                     const Exiv2::XmpData &xmpBefore, const Exiv2::ExifData &exifAfter,
                     const Exiv2::IptcData &iptcAfter, const Exiv2::XmpData &xmpAfter) {
    WriteIntent intent;
    bool itemized = false;
    const auto differing = [&](const std::vector<Entry> &a, const std::vector<Entry> &b) {
        std::map<std::string, std::vector<const Entry *>> x, y;
        for (const Entry &e : a)
            x[e.key].push_back(&e);
        for (const Entry &e : b)
            y[e.key].push_back(&e);
        for (const auto &[k, v] : x) {
            const auto it = y.find(k);
            bool same = it != y.end() && it->second.size() == v.size();
            for (size_t i = 0; same && i < v.size(); ++i)
                same = *v[i] == *it->second[i];
            if (!same)
                intent.entries.insert(k);
        }
        for (const auto &[k, v] : y)
            if (!x.count(k))
                intent.entries.insert(k);
    };
    differing(exifEntries(exifBefore, &itemized), exifEntries(exifAfter, &itemized));
    const size_t beforeIptc = intent.entries.size();
    differing(iptcEntries(iptcBefore), iptcEntries(iptcAfter));
    intent.iptc = intent.entries.size() != beforeIptc;
    if (intent.iptc)
        for (const char *k : {"Iptc.Envelope.CharacterSet", "Iptc.Envelope.ModelVersion",
                              "Iptc.Application2.RecordVersion"})
            intent.entries.insert(k);
    // XMP by property: every key of a property that changed names it.
    std::map<QString, std::string> x, y;
    for (const Exiv2::Xmpdatum &d : xmpBefore)
        x[xmpPropertyKey(d.key())] +=
            d.key() + '\x1f' + d.typeName() + '\x1f' + d.toString() + '\x1e';
    for (const Exiv2::Xmpdatum &d : xmpAfter)
        y[xmpPropertyKey(d.key())] +=
            d.key() + '\x1f' + d.typeName() + '\x1f' + d.toString() + '\x1e';
    for (const auto &[k, v] : x)
        if (!y.count(k) || y.at(k) != v)
            intent.xmp.insert(k);
    for (const auto &[k, v] : y)
        if (!x.count(k))
            intent.xmp.insert(k);
    intent.xmp.erase(QString());
    return intent;
}

std::set<QString> xmpChanges(const QByteArray &before, const QByteArray &after) {
    std::set<QString> out;
    const XmpPropertyList a = xmpProperties(before), b = xmpProperties(after);
    std::map<QString, QStringList> x, y;
    for (const auto &[k, v] : a.properties)
        x[k] << v;
    for (const auto &[k, v] : b.properties)
        y[k] << v;
    for (const auto &[k, v] : x)
        if (!y.count(k) || y.at(k) != v)
            out.insert(k);
    for (const auto &[k, v] : y)
        if (!x.count(k))
            out.insert(k);
    return out;
}

namespace {

QString mediaDataLoss(const QString &source, const QString &written) {
    // Mapped, not read: a video may be larger than memory.
    const auto digest = [](const QString &path, QByteArray *out) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            return false;
        uchar *mapped = file.map(0, file.size());
        if (!mapped)
            return false;
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(file.size()));
        const auto top = boxesIn(bytes, 0, bytes.size());
        bool ok = false;
        if (top) {
            std::vector<QByteArrayView> media;
            for (const Box &box : *top)
                if (box.type == "mdat")
                    media.push_back(
                        QByteArrayView(bytes).sliced(box.payload, box.end - box.payload));
            *out = digestOf(media);
            ok = !media.empty();
        }
        file.unmap(mapped);
        return ok;
    };
    QByteArray a, b;
    if (!digest(source, &a))
        return QStringLiteral("its media data cannot be found to compare");
    if (!digest(written, &b) || a != b)
        return QStringLiteral("its media data would change");
    return {};
}

} // namespace

QStringList videoLossesIn(const QString &source, const QString &written,
                          const QStringList &assignments) {
    QStringList out;
    if (const QString media = mediaDataLoss(source, written); !media.isEmpty())
        out << media;
    // The tags the assignments name, as exiftool reads them: "Group:Tag", a group's "all",
    // wildcards.
    std::vector<QRegularExpression> asked;
    for (const QString &a : assignments) {
        const qsizetype end = a.indexOf(QLatin1Char('='));
        QString tag = a.mid(1, end < 0 ? -1 : end - 1);
        while (tag.endsWith(QLatin1Char('#')) || tag.endsWith(QLatin1Char('+')) ||
               tag.endsWith(QLatin1Char('-')) || tag.endsWith(QLatin1Char('<')))
            tag.chop(1);
        QString group = tag.contains(QLatin1Char(':')) ? tag.section(QLatin1Char(':'), 0, 0)
                                                       : QStringLiteral("*");
        QString name = tag.section(QLatin1Char(':'), -1);
        if (name.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("*");
        // exiftool's wildcards; a family-0 group ("XMP") holds its family-1 groups ("XMP-dc").
        const auto wildcard = [](const QString &text) {
            return QRegularExpression::escape(text)
                .replace(QStringLiteral("\\*"), QStringLiteral(".*"))
                .replace(QStringLiteral("\\?"), QStringLiteral("."));
        };
        asked.emplace_back(QRegularExpression::anchoredPattern(
                               wildcard(group) + QStringLiteral("(-[^:]*)?:") + wildcard(name)),
                           QRegularExpression::CaseInsensitiveOption);
    }
    // Family 4 numbers every copy of a tag, so that a group holding one tag twice (each
    // track's media and data handlers, items in several languages) lists all of them: plain
    // JSON keeps only one per group, and not always the same one.
    QByteArray printed;
    QString why;
    if (!ExiftoolSession::forReading().run({QStringLiteral("-j"), QStringLiteral("-a"),
                                            QStringLiteral("-G1:4"), QStringLiteral("-n"),
                                            QStringLiteral("-b"), source, written},
                                           &printed, &why)) {
        out << QStringLiteral("its metadata could not be read to compare: %1").arg(why);
        return out;
    }
    const QJsonArray files = QJsonDocument::fromJson(printed).array();
    if (files.size() != 2) {
        out << QStringLiteral("its metadata could not be read to compare");
        return out;
    }
    // Every value of each "Group:Tag", in order of value: the copy numbers count across the
    // whole file and shift when a tag is added anywhere before, so they are not compared.
    const QRegularExpression copy(QStringLiteral(":Copy\\d+:"));
    const auto valuesOf = [&](const QJsonObject &file) {
        std::map<QString, QStringList> values;
        for (auto it = file.begin(); it != file.end(); ++it) {
            QString key = it.key();
            key.replace(copy, QStringLiteral(":"));
            values[key] << QString::fromUtf8(
                QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact));
        }
        for (auto &[key, list] : values)
            list.sort();
        return values;
    };
    const std::map<QString, QStringList> was = valuesOf(files[0].toObject()),
                                         now = valuesOf(files[1].toObject());
    // What exiftool says of the files themselves, values it derives from others, where the
    // media data lies, the name of its metadata handler and of the program that wrote the
    // XMP: the writer's, not the user's.
    const auto bookkeeping = [&](const QString &key) {
        const QString group = key.section(QLatin1Char(':'), 0, 0);
        return key == QLatin1String("SourceFile") || group == QLatin1String("System") ||
               group == QLatin1String("File") || group == QLatin1String("ExifTool") ||
               group == QLatin1String("Composite") ||
               key == QLatin1String("QuickTime:MediaDataSize") ||
               key == QLatin1String("QuickTime:MediaDataOffset") ||
               key == QLatin1String("QuickTime:HandlerType") ||
               key == QLatin1String("XMP-x:XMPToolkit");
    };
    const auto isAsked = [&](const QString &key) {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const QRegularExpression &re) { return re.match(key).hasMatch(); });
    };
    QStringList changed;
    for (const auto &[key, values] : was) {
        const auto found = now.find(key);
        if (!bookkeeping(key) && !isAsked(key) && (found == now.end() || found->second != values))
            changed << key;
    }
    for (const auto &[key, values] : now)
        if (!bookkeeping(key) && !isAsked(key) && !was.count(key))
            changed << key;
    if (!changed.isEmpty())
        out << QStringLiteral("its metadata would change beyond the edit (%1)")
                   .arg(changed.mid(0, 4).join(QStringLiteral(", ")));
    return out;
}

WriteCheck WriteCheck::ofFile(const QString &path) {
    QString why;
    const std::optional<QByteArray> bytes = RegularFile::readAll(path, &why);
    WriteCheck check(bytes.value_or(QByteArray()), QFileInfo(path).suffix());
    if (!bytes) {
        auto s = std::make_shared<Snapshot>();
        s->error = QStringLiteral("it cannot be read again to compare: %1").arg(why);
        check.snapshot_ = s;
    }
    return check;
}

WriteCheck::WriteCheck(const QByteArray &source, const QString &suffix)
    : bytes_(source), suffix_(suffix.toLower()), snapshot_(snapshotOf(source)) {}

bool WriteCheck::isValid() const {
    return snapshot_ && snapshot_->error.isEmpty();
}

QString WriteCheck::errorString() const {
    return snapshot_ ? snapshot_->error : QString();
}

QByteArray WriteCheck::source() const {
    return bytes_;
}

QStringList WriteCheck::lossesIn(const QByteArray &written, const WriteIntent &intent) const {
    QStringList out;
    if (!isValid()) {
        out << QStringLiteral("what it holds cannot be compared: %1").arg(errorString());
        return out;
    }
    const Snapshot &was = *snapshot_;
    const std::shared_ptr<Snapshot> nowHeld = snapshotOf(written);
    const Snapshot &now = *nowHeld;
    if (!now.error.isEmpty() || (now.kind != was.kind && !intent.newFile)) {
        out << QStringLiteral("the written file would not read as the photo does");
        return out;
    }
    // The picture.
    if (!intent.newPicture && !intent.newFile) {
        QStringList changed;
        for (const auto &[name, digest] : was.pictures) {
            const auto it = std::find_if(now.pictures.begin(), now.pictures.end(),
                                         [&](const auto &p) { return p.first == name; });
            if (it == now.pictures.end() || it->second != digest)
                changed << name;
        }
        if (!changed.isEmpty())
            out << QStringLiteral("its picture would change (%1)").arg(named(changed));
    }
    // Blocks kept by their bytes.
    if (!intent.newFile && was.blocks != now.blocks) {
        QStringList names;
        for (const auto &blk : was.blocks)
            if (std::find(now.blocks.begin(), now.blocks.end(), blk) == now.blocks.end())
                names << blk.first;
        for (const auto &blk : now.blocks)
            if (std::find(was.blocks.begin(), was.blocks.end(), blk) == was.blocks.end())
                names << blk.first;
        names.removeDuplicates();
        out << QStringLiteral("its %1 would change")
                   .arg(names.isEmpty() ? QStringLiteral("blocks' order") : named(names));
    }
    if (!intent.newFile) {
        if (!was.canvas.isEmpty() && !now.canvas.isEmpty() && was.canvas != now.canvas)
            out << QStringLiteral("its canvas size would change");
        if (was.icc != now.icc)
            out << QStringLiteral("its colour profile would change");
        if (was.comment != now.comment)
            out << QStringLiteral("its comment would change");
        if (otherResources(was.resources, intent.iptc) !=
            otherResources(now.resources, intent.iptc))
            out << QStringLiteral("its Photoshop resources would change");
    }

    // Exif, the maker note's entries apart.
    const bool noteMoved = was.note && (!now.note || now.note->offset != was.note->offset ||
                                        now.note->bytes != was.note->bytes);
    if (was.exifBlock.isEmpty() || was.exifBlock != now.exifBlock) {
        if (was.exifUnreadable) {
            out << QStringLiteral("its Exif data, which cannot be read, would change");
        } else {
            Differences main, note;
            compareEntries(was.exif, now.exif, intent.entries, noteMoved, main, note);
            describe(main, QStringLiteral("Exif"), QStringLiteral("value"), out);
            describe(note, QStringLiteral("maker note"), QStringLiteral("value"), out);
            const bool noteAsked = intent.entries.count("Exif.Photo.MakerNote") > 0;
            if (was.note && !now.note && !noteAsked) {
                out << QStringLiteral("its maker note would be lost");
            } else if (noteMoved && !noteAsked && note.lost.isEmpty()) {
                // Moved or laid out anew: read by a reader that knows the makers, which
                // must find every value it found before.
                QString why;
                const QByteArray after = now.kind == Kind::Jpeg ? [&] {
                    const JpegLayout layout = jpegLayout(written);
                    const JpegSegment *exif = layout.first(JpegSegment::Kind::Exif);
                    return exif ? QByteArray("\xff\xd8", 2) + written.mid(exif->offset, exif->size) +
                                      QByteArray("\xff\xd9", 2)
                                : written;
                }()
                                                                : written;
                const auto suffixOf = [&](Kind kind) {
                    switch (kind) {
                    case Kind::Jpeg:
                        return QStringLiteral("jpg");
                    case Kind::Png:
                        return QStringLiteral("png");
                    case Kind::Webp:
                        return QStringLiteral("webp");
                    default:
                        return suffix_.isEmpty() ? QStringLiteral("tif") : suffix_;
                    }
                };
                const QString before = suffixOf(was.kind);
                const QString afterSuffix = !intent.newFile          ? before
                                            : now.kind == Kind::Tiff ? QStringLiteral("tif")
                                                                     : suffixOf(now.kind);
                if (!makerNotesKept(was.noteFile.isEmpty() ? bytes_ : was.noteFile, after, before,
                                    &why, afterSuffix))
                    out << why;
            }
        }
    }
    // IPTC.
    if (was.iptcBlock != now.iptcBlock || was.iptcBlock.isEmpty()) {
        Differences d, unused;
        compareEntries(was.iptc, now.iptc, intent.entries, false, d, unused);
        describe(d, QStringLiteral("IPTC"), QStringLiteral("value"), out);
    }
    compareXmp(was, now, intent, out);
    return out;
}
