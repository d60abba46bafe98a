#include "platform/core/ImageDestination.h"

#include "base/Logging.h"
#include "platform/core/ExiftoolSession.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/ImagePropertyTables.h"
#include "platform/core/IptcBlock.h"
#include "platform/core/JpegSegments.h"
#include "platform/core/PngExif.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/TiffEdit.h"
#include "platform/core/WriteCheck.h"
#include "platform/core/XmpPacketEdit.h"

#include <QFile>
#include <QHash>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace {

const QStringList kWritable = {
    QStringLiteral("public.jpeg"), QStringLiteral("public.tiff"),
    QStringLiteral("public.png"),  QStringLiteral("org.webmproject.webp"),
    QStringLiteral("public.heic"), QStringLiteral("public.heif")};

bool applyProperties(Exiv2::ExifData &exif, Exiv2::IptcData &iptc, Exiv2::XmpData &xmp,
                     const QVariantMap &props, QString *error, IptcPlace place) {
    bool ok = true;
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("{Exif}") || key == QLatin1String("{TIFF}") ||
            key == QLatin1String("{GPS}"))
            ok = applyExifSection(exif, key, it.value(), error) && ok;
        else if (key == QLatin1String("{IPTC}"))
            ok = applyIptcSection(iptc, xmp, it.value(), error, place) && ok;
        else if (key == QLatin1String("{ExifAux}"))
            ok = applyExifAuxSection(xmp, it.value(), error) && ok;
        // Pixel size, depth, colour model and the like describe pixels we never touch.
    }
    // The top-level orientation goes last: a removed or replaced {TIFF}, which also holds
    // it, must not take the photo's orientation along.
    const auto orientation = props.constFind(QStringLiteral("Orientation"));
    if (orientation != props.cend())
        ok = applyExifKey(exif, {"Orientation", "Exif.Image.Orientation", ValueKind::Auto},
                          orientation.value(), error) &&
             ok;
    return ok;
}

// The position the XMP mirror compares the written one with. Where the photo's position lives
// in its XMP copies alone, a "{GPS}" handed back as it was read is taken out of `layers`: it is
// no position to add to Exif. One that differs, or a removed "{GPS}", moves or takes every
// copy along.
QVariantMap positionAsked(const Exiv2::ExifData &exif, const Exiv2::XmpData &xmp,
                          std::initializer_list<QVariantMap *> layers) {
    const QVariantMap inExif = gpsSection(exif);
    const QVariantMap asRead = photoGpsSection(exif, xmp);
    if (asRead == inExif)
        return inExif;
    bool asked = false;
    for (QVariantMap *layer : layers) {
        const auto it = layer->find(QStringLiteral("{GPS}"));
        if (it == layer->end())
            continue;
        if (!isNullValue(*it) && it->toMap() == asRead)
            layer->erase(it);
        else
            asked = true;
    }
    return asked ? asRead : inExif;
}

// The edit of both layers, with the XMP copies of what it changed following; false with
// *error when a value cannot be stored.
bool applyEdit(Exiv2::ExifData &exif, Exiv2::IptcData &iptc, Exiv2::XmpData &xmp,
               QVariantMap destinationProperties, QVariantMap frameProperties, QString *error,
               IptcPlace place) {
    const ExifDates datesBefore = exifDates(exif);
    const ExifTexts textsBefore = exifTexts(exif);
    const QVariantMap positionBefore =
        positionAsked(exif, xmp, {&destinationProperties, &frameProperties});
    const Exiv2::XmpData xmpBefore = xmp;
    if (!applyProperties(exif, iptc, xmp, destinationProperties, error, place) ||
        !applyProperties(exif, iptc, xmp, frameProperties, error, place))
        return false;
    // Where the edit's IPTC dates live in XMP, the places they moved keep their values.
    std::set<std::string> taken;
    for (const Exiv2::Xmpdatum &d : xmp) {
        if (place != IptcPlace::XmpOnly || !iptc.empty())
            break;
        const auto was = xmpBefore.findKey(Exiv2::XmpKey(d.key()));
        if (was == xmpBefore.end() || was->toString() != d.toString())
            taken.insert(d.key());
    }
    mirrorExifDatesToXmp(datesBefore, exif, xmp, taken);
    mirrorExifTextsToXmp(textsBefore, exif, xmp);
    mirrorPositionToXmp(positionBefore, exif, xmp);
    return true;
}

// The file an image wrote into its memory, copied out once, with room for `more` bytes.
QByteArray writtenFile(Exiv2::Image &image, qsizetype more) {
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), "");
    const long size = io.size();
    const Exiv2::byte *bytes = io.mmap(false);
    QByteArray written;
    written.reserve(qsizetype(size) + more);
    written.append(reinterpret_cast<const char *>(bytes), qsizetype(size));
    io.munmap();
    io.close();
    return written;
}

bool sameXmp(const Exiv2::XmpData &a, const Exiv2::XmpData &b) {
    if (a.count() != b.count())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString())
            return false;
    return true;
}

bool isHeif(const QString &type) {
    return type == QLatin1String("public.heic") || type == QLatin1String("public.heif");
}

bool isJpeg(const QString &type) {
    return type == QLatin1String("public.jpeg");
}

// A TIFF structure: a TIFF, or a camera RAW built on one (NEF, DNG, CR2, ARW, ORF, RW2, PEF...).
bool isTiffStructure(const QByteArray &data) {
    const int type = Exiv2::ImageFactory::getType(
        reinterpret_cast<const Exiv2::byte *>(data.constData()), long(data.size()));
    return type == Exiv2::ImageType::tiff || type == Exiv2::ImageType::cr2 ||
           type == Exiv2::ImageType::orf || type == Exiv2::ImageType::rw2;
}

// The photo's metadata with the edit made: Exiv2's model of it, the XMP packet as text, and
// what the edit asked to change.
struct EditedMetadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    // The packet to write: the file's own text with only the changed properties written anew
    // (or a new packet where it had none); none when that text cannot be edited so.
    std::optional<std::string> packet;
    bool xmpChanged = false;
    WriteIntent intent;
    QString error;
};

// The Exiv2 key of one of our {IPTC} keys.
std::string iptcKeyOf(const char *key) {
    for (const PropertyMapping &m : iptcMappings())
        if (qstrcmp(m.key, key) == 0)
            return m.exiv2Key;
    return {};
}

// Whether every XMP property the edit changed copies an Exif entry or IPTC dataset it changed
// too. The edit of an unread packet starts from no XMP, where only copies of IPTC values and
// dates are written anew (Exif's copies move only where the packet has them).
bool xmpChangesAreCopies(const DecodedMetadata &decoded, const EditedMetadata &e) {
    const std::set<std::string> changed =
        intentOf(decoded.exif, decoded.iptc, {}, e.exif, e.iptc, {}).entries;
    const auto anyChanged = [&](std::initializer_list<std::string> keys) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](const std::string &k) { return changed.count(k) > 0; });
    };
    const auto isCopy = [&](const std::string &key) {
        // "Xmp.dc.subject[1]", "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiCity": the property.
        const std::string property = key.substr(0, key.find_first_of("[/"));
        for (const XmpTwin &t : iptcXmpTwins())
            if (property == t.exiv2Key && anyChanged({iptcKeyOf(t.key)}))
                return true;
        for (const IptcDateTwin &t : iptcDateTwins())
            if (property == t.exiv2Key && anyChanged({iptcKeyOf(t.dateKey), iptcKeyOf(t.timeKey)}))
                return true;
        for (const ExifDateTwin &t : exifDateTwins())
            if (property == t.xmpKey && anyChanged({t.exiv2Key, t.offsetExiv2Key}))
                return true;
        if (property.rfind("Xmp.exif.GPS", 0) == 0)
            return std::any_of(changed.begin(), changed.end(), [](const std::string &k) {
                return k.rfind("Exif.GPSInfo.", 0) == 0;
            });
        return false;
    };
    const auto valueIn = [](const Exiv2::XmpData &xmp, const Exiv2::Xmpdatum &d) {
        const auto it = xmp.findKey(Exiv2::XmpKey(d.key()));
        return it == xmp.end() ? std::optional<std::string>() : it->toString();
    };
    for (const Exiv2::Xmpdatum &d : e.xmp)
        if (valueIn(decoded.xmp, d) != d.toString() && !isCopy(d.key()))
            return false;
    for (const Exiv2::Xmpdatum &d : decoded.xmp)
        if (!valueIn(e.xmp, d) && !isCopy(d.key()))
            return false;
    return true;
}

EditedMetadata editOf(const DecodedMetadata &decoded, const QVariantMap &destinationProperties,
                      const QVariantMap &frameProperties) {
    EditedMetadata e;
    e.exif = decoded.exif;
    e.iptc = decoded.iptc;
    e.xmp = decoded.xmp;
    const IptcPlace place = decoded.iptcOnlyInXmp ? IptcPlace::XmpOnly
                            : decoded.iptcInXmp   ? IptcPlace::ReadFromXmp
                                                  : IptcPlace::Block;
    if (!applyEdit(e.exif, e.iptc, e.xmp, destinationProperties, frameProperties, &e.error, place))
        return e;
    e.xmpChanged = !sameXmp(e.xmp, decoded.xmp);
    if (decoded.xmpTooLarge && e.xmpChanged) {
        // A packet too large to read is kept as the file holds it: the edit goes to the other
        // blocks alone, its XMP copies of them left behind; a change that has no other place
        // is refused.
        if (!xmpChangesAreCopies(decoded, e)) {
            e.error = QStringLiteral("its XMP is too large to edit");
            return e;
        }
        e.xmp = decoded.xmp;
        e.xmpChanged = false;
    }
    if (!e.xmpChanged) {
        e.packet = decoded.xmpPacket;
    } else if (!decoded.xmpPacket.empty()) {
        e.packet = editXmpPacket(decoded.xmpPacket, decoded.xmp, e.xmp);
    } else if (e.xmp.empty()) {
        e.packet = std::string();
    } else {
        forgetForeignXmpPrefixes();
        std::string text;
        if (Exiv2::XmpParser::encode(text, e.xmp) == 0)
            e.packet = text;
    }
    e.intent = intentOf(decoded.exif, decoded.iptc, decoded.xmp, e.exif, e.iptc, e.xmp);
    // What changes in the packet is read from the texts themselves, as the comparison reads
    // the written file.
    if (e.packet && e.xmpChanged)
        e.intent.xmp = xmpChanges(QByteArray::fromStdString(decoded.xmpPacket),
                                  QByteArray::fromStdString(*e.packet));
    else if (e.packet)
        e.intent.xmp.clear();
    return e;
}

// The edited IPTC block, from the block the file holds: only the datasets that changed are
// written anew.
std::optional<QByteArray> iptcBlockOf(const QByteArray &raw, const DecodedMetadata &decoded,
                                      const EditedMetadata &e) {
    if (!e.intent.iptc)
        return raw;
    return editedIptcBlock(raw, decoded.iptc, e.iptc);
}

// The Exif TIFF data of a photo after the edit: the file's own structure edited in place, or,
// where it had none, one made anew. Empty when the edit leaves no Exif.
std::optional<QByteArray> exifTiffOf(QByteArrayView tiff, const DecodedMetadata &decoded,
                                     const EditedMetadata &e, QString *why) {
    if (e.exif.empty())
        return QByteArray();
    if (!tiff.isEmpty()) {
        TiffEdit edit(tiff.toByteArray());
        if (!edit.apply(decoded.exif, e.exif, why))
            return std::nullopt;
        return edit.bytes();
    }
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, e.exif);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

// Our road for a JPEG: its segments as they were but those whose block the edit changed, in
// their places; the Exif data edited within its own structure, so no maker note moves.
std::optional<QByteArray> jpegOurs(const QByteArray &source, const DecodedMetadata &decoded,
                                   const EditedMetadata &e, qsizetype *pictureAt, QString *why) {
    const JpegLayout layout = jpegLayout(source);
    if (!layout.isValid()) {
        *why = QStringLiteral("its JPEG segments cannot be followed");
        return std::nullopt;
    }
    if (!e.packet) {
        *why = QStringLiteral("its XMP cannot be kept");
        return std::nullopt;
    }
    const bool exifChanged =
        std::any_of(e.intent.entries.begin(), e.intent.entries.end(),
                    [](const std::string &k) { return k.rfind("Exif.", 0) == 0; });
    std::optional<QByteArray> exifSegment;
    if (exifChanged) {
        const std::optional<QByteArray> tiff =
            exifTiffOf(jpegExifTiff(source, layout), decoded, e, why);
        if (!tiff)
            return std::nullopt;
        if (tiff->size() + 6 > kJpegSegmentRoom) {
            *why = QStringLiteral("its Exif data would not fit in a JPEG segment");
            return std::nullopt;
        }
        exifSegment = tiff->isEmpty() ? QByteArray() : jpegExifSegment(*tiff);
    }
    std::optional<QByteArray> xmpSegment;
    if (e.xmpChanged) {
        const QByteArray packet = QByteArray::fromStdString(*e.packet);
        if (packet.size() + 29 > kJpegSegmentRoom) {
            *why = QStringLiteral("its XMP would not fit in a JPEG segment");
            return std::nullopt;
        }
        xmpSegment = packet.isEmpty() ? QByteArray() : jpegXmpSegment(packet);
    }
    std::optional<QByteArray> photoshopSegments;
    if (e.intent.iptc) {
        const QByteArray resources = jpegPhotoshopResources(source, layout);
        const std::optional<QByteArray> raw =
            resources.isEmpty() ? QByteArray() : photoshopResource(resources, 0x0404);
        const std::optional<QByteArray> iptc = raw ? iptcBlockOf(*raw, decoded, e) : std::nullopt;
        const std::optional<QByteArray> edited =
            iptc ? withIptcResource(resources, *iptc) : std::nullopt;
        if (!edited) {
            *why = QStringLiteral("its IPTC block cannot be edited in place");
            return std::nullopt;
        }
        photoshopSegments = jpegPhotoshopSegments(*edited);
    }
    QByteArray out("\xff\xd8", 2);
    out.reserve(layout.scan + 1024);
    // New blocks go where readers look first: Exif right after the JFIF segment, the XMP and
    // IPTC blocks after it.
    const auto leading = [&](const JpegSegment &s) {
        return s.marker == 0xe0 && s.kind == JpegSegment::Kind::Other;
    };
    bool exifDone = !exifSegment, xmpDone = !xmpSegment, iptcDone = !photoshopSegments;
    const auto placeNew = [&] {
        if (!exifDone && !layout.first(JpegSegment::Kind::Exif))
            out += *exifSegment, exifDone = true;
        if (!xmpDone && !layout.first(JpegSegment::Kind::Xmp))
            out += *xmpSegment, xmpDone = true;
        if (!iptcDone && !layout.first(JpegSegment::Kind::Photoshop))
            out += *photoshopSegments, iptcDone = true;
    };
    bool placed = false;
    bool firstExif = true, firstXmp = true;
    for (const JpegSegment &s : layout.segments) {
        if (!placed && !leading(s)) {
            placeNew();
            placed = true;
        }
        const QByteArrayView whole = QByteArrayView(source).sliced(s.offset, s.size);
        if (s.kind == JpegSegment::Kind::Exif && firstExif) {
            firstExif = false;
            out += exifSegment ? QByteArrayView(*exifSegment) : whole;
            exifDone = true;
        } else if (s.kind == JpegSegment::Kind::Xmp && firstXmp) {
            firstXmp = false;
            out += xmpSegment ? QByteArrayView(*xmpSegment) : whole;
            xmpDone = true;
        } else if (s.kind == JpegSegment::Kind::Photoshop && photoshopSegments) {
            if (!iptcDone)
                out += *photoshopSegments;
            iptcDone = true;
        } else {
            out += whole;
        }
    }
    if (!placed)
        placeNew();
    out += QByteArrayView(source).sliced(layout.scan, 2);
    *pictureAt = layout.scan + 2;
    return out;
}

// Our road for a TIFF structure: every change written within it, nothing else moved.
std::optional<QByteArray> tiffOurs(const QByteArray &source, const DecodedMetadata &decoded,
                                   const EditedMetadata &e, QString *why) {
    if (!e.packet) {
        *why = QStringLiteral("its XMP cannot be kept");
        return std::nullopt;
    }
    TiffEdit edit(source);
    if (!edit.apply(decoded.exif, e.exif, why))
        return std::nullopt;
    if (e.intent.iptc) {
        const std::optional<QByteArray> raw = edit.entry(33723);
        const std::optional<QByteArray> iptc = iptcBlockOf(raw.value_or(QByteArray()), decoded, e);
        if (!iptc) {
            *why = QStringLiteral("its IPTC block cannot be edited in place");
            return std::nullopt;
        }
        // Stored as longs by most writers: padded to a whole long.
        QByteArray block = *iptc;
        while (block.size() % 4)
            block.append('\0');
        if (!edit.setEntry(33723, 4, uint32_t(block.size() / 4),
                           iptc->isEmpty() ? QByteArray() : block, why))
            return std::nullopt;
        if (const std::optional<QByteArray> resources = edit.entry(34377)) {
            const std::optional<QByteArray> edited = withIptcResource(*resources, *iptc);
            if (!edited || !edit.setEntry(34377, 7, uint32_t(edited->size()), *edited, why)) {
                *why = QStringLiteral("its Photoshop resources cannot be edited in place");
                return std::nullopt;
            }
        }
    }
    if (e.xmpChanged) {
        const QByteArray packet = QByteArray::fromStdString(*e.packet);
        if (!edit.setEntry(700, 1, uint32_t(packet.size()), packet, why))
            return std::nullopt;
    }
    return edit.bytes();
}

// Exiv2's road: Exiv2 writes the file from a copy of its bytes (its TIFF writer rewrites the
// buffer it is given), with the edited packet as its XMP.
std::optional<QByteArray> writtenByExiv2(const QByteArray &source, const QString &type,
                                         const DecodedMetadata &decoded, const EditedMetadata &e,
                                         qsizetype *pictureAt, QString *why) {
    if (!e.packet) {
        *why = QStringLiteral("its XMP cannot be kept");
        return std::nullopt;
    }
    const bool jpeg = isJpeg(type);
    const JpegLayout layout = jpeg ? jpegLayout(source) : JpegLayout();
    const qsizetype head = layout.isValid() ? layout.scan + 2 : source.size();
    const QByteArray copy(source.constData(), head);
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(copy.constData()), long(copy.size()));
        // A packet too large to read is never handed to Exiv2's reader: the metadata is
        // given as it was read.
        if (jpeg || decoded.xmpTooLarge)
            decoded.copyInto(*image);
        else
            image->readMetadata();
        image->setExifData(e.exif);
        image->setIptcData(e.iptc);
        image->setXmpData(e.xmp);
        image->xmpPacket() = *e.packet;
        image->writeXmpFromPacket(true);
        if (e.packet->empty())
            image->clearXmpData();
        // A PNG's Exif goes into its own chunk below, where readers look for it.
        const bool png = type == QLatin1String("public.png");
        QByteArray pngExif;
        if (png) {
            if (!e.exif.empty()) {
                Exiv2::Blob blob;
                Exiv2::ExifParser::encode(blob,
                                          image->byteOrder() == Exiv2::invalidByteOrder
                                              ? Exiv2::littleEndian
                                              : image->byteOrder(),
                                          e.exif);
                pngExif =
                    QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
            }
            image->clearExifData();
        }
        forgetForeignXmpPrefixes();
        image->writeMetadata();
        QByteArray written = writtenFile(*image, 0);
        if (jpeg && layout.isValid() && !written.endsWith(QByteArrayView("\xff\xda", 2)))
            throw Exiv2::Error(Exiv2::kerImageWriteFailed);
        if (png) {
            written = withProfileOf(source, withExifChunk(written, pngExif));
            if (written.isEmpty())
                throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
            written = withIdotOf(source, written);
        }
        // Exiv2's TIFF writer encodes the XMP itself: the packet is put back as it is.
        if (isTiffStructure(source) && e.packet) {
            TiffEdit edit(written);
            const QByteArray packet = QByteArray::fromStdString(*e.packet);
            if (!edit.setEntry(700, 1, uint32_t(packet.size()), packet, why))
                return std::nullopt;
            written = edit.bytes();
        }
        // Exiv2 rewrites the IPTC block but not its digest.
        if (jpeg && e.intent.iptc)
            refreshIptcDigest(&written);
        *pictureAt = layout.isValid() ? head : -1;
        return written;
    } catch (const std::exception &ex) {
        qCInfo(lcPlatform) << "Exiv2 could not write the photo:" << ex.what();
        *why = plainFailureReason(ex, FileWork::Writing);
        return std::nullopt;
    }
}

// What a new file made from a photo's pixels (a conversion, a stamp, a resize) takes of its
// metadata.
// Tags that describe how a TIFF stores its pixels: a new file states its own.
constexpr const char *kPixelStorageTags[] = {"Exif.Image.ImageWidth",
                                             "Exif.Image.ImageLength",
                                             "Exif.Image.BitsPerSample",
                                             "Exif.Image.Compression",
                                             "Exif.Image.PhotometricInterpretation",
                                             "Exif.Image.StripOffsets",
                                             "Exif.Image.SamplesPerPixel",
                                             "Exif.Image.RowsPerStrip",
                                             "Exif.Image.StripByteCounts",
                                             "Exif.Image.PlanarConfiguration",
                                             "Exif.Image.TileWidth",
                                             "Exif.Image.TileLength",
                                             "Exif.Image.TileOffsets",
                                             "Exif.Image.TileByteCounts",
                                             "Exif.Image.NewSubfileType",
                                             "Exif.Image.Predictor",
                                             "Exif.Image.ExtraSamples",
                                             "Exif.Image.SampleFormat"};

// The pixel storage tags, and the pointers and blocks that a new file lays out anew.
bool isImageStructureTag(const std::string &key) {
    static const std::set<std::string> tags = [] {
        std::set<std::string> t(std::begin(kPixelStorageTags), std::end(kPixelStorageTags));
        t.insert({"Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength",
                  "Exif.Image.SubIFDs", "Exif.Image.ExifTag", "Exif.Image.GPSTag",
                  "Exif.Image.InterColorProfile"});
        return t;
    }();
    return tags.count(key) > 0;
}

// The DNG tags (the raw's colour, levels, crop and private data): a new file made from the
// pixels is no DNG, and they would describe a raw it does not hold. The camera's serial number
// names the camera, not the raw, and Panasonic's two title tags share the range: they stay.
bool isDngOnlyTag(const Exiv2::Exifdatum &d) {
    const uint16_t tag = d.tag();
    if (d.groupName() != "Image" || tag == 0xc62f || tag == 0xc6d2 || tag == 0xc6d3)
        return false;
    return (tag >= 0xc612 && tag <= 0xc7ff) || (tag >= 0xcd2d && tag <= 0xcd49);
}

Exiv2::ExifData exifToCarry(const Exiv2::ExifData &from, bool withoutExifAndGps, QSize pixels) {
    Exiv2::ExifData out;
    for (const Exiv2::Exifdatum &d : from) {
        const std::string key = d.key();
        if (d.groupName().rfind("Thumbnail", 0) == 0 || isImageStructureTag(key) || isDngOnlyTag(d))
            continue;
        if (withoutExifAndGps && d.groupName() != "Image")
            continue;
        out.add(d);
    }
    if (out.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != out.end())
        out["Exif.Image.Orientation"] = uint16_t(1);
    // The pixels were turned upright, so the stated size follows them.
    for (const auto &[key, value] : {std::pair{"Exif.Photo.PixelXDimension", pixels.width()},
                                     std::pair{"Exif.Photo.PixelYDimension", pixels.height()}})
        if (out.findKey(Exiv2::ExifKey(key)) != out.end())
            out[key] = uint32_t(value);
    return out;
}

Exiv2::XmpData xmpToCarry(const Exiv2::XmpData &from, bool withoutExifAndGps) {
    Exiv2::XmpData out;
    for (const Exiv2::Xmpdatum &d : from) {
        // exif: holds the Exif and GPS tags' twins.
        if (withoutExifAndGps && d.groupName() == "exif")
            continue;
        out.add(d);
    }
    if (out.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != out.end())
        out["Xmp.tiff.Orientation"] = "1";
    return out;
}

// exiftool's road for a carry: the tags copied from the photo's file into the new one, which
// moves maker notes with their offsets.
std::optional<QByteArray> carriedByExiftool(const QByteArray &original, const QString &from,
                                            const QByteArray &encoded, const QString &to,
                                            bool withoutExifAndGps, QSize pixels,
                                            const std::string &packet,
                                            const Exiv2::ExifData &originalExif, QString *why) {
    const QString privateRoot = PrivateFolder::root(why);
    QTemporaryDir dir(privateRoot + QStringLiteral("/carry-XXXXXX"));
    if (privateRoot.isEmpty() || !dir.isValid()) {
        *why = QStringLiteral("no temporary folder: %1").arg(dir.errorString());
        return std::nullopt;
    }
    const QString source = dir.filePath(QStringLiteral("source.") + from);
    const QString target = dir.filePath(QStringLiteral("target.") + to);
    const QString xmp = dir.filePath(QStringLiteral("packet.xmp"));
    for (const auto &[path, bytes] : {std::pair{source, original}, std::pair{target, encoded},
                                      std::pair{xmp, QByteArray::fromStdString(packet)}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            *why = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            return std::nullopt;
        }
    }
    QStringList args = {QStringLiteral("-overwrite_original"),
                        QStringLiteral("-n"),
                        QStringLiteral("-m"),
                        QStringLiteral("-tagsFromFile"),
                        source,
                        QStringLiteral("-EXIF:all"),
                        QStringLiteral("-IPTC:all"),
                        QStringLiteral("-MakerNotes"),
                        QStringLiteral("--IFD1:all"),
                        QStringLiteral("--ThumbnailImage")};
    // exiftool names the DNG tags as Exiv2 does.
    for (const Exiv2::Exifdatum &d : originalExif)
        if (isDngOnlyTag(d))
            args << QStringLiteral("--IFD0:") + QString::fromStdString(d.tagName());
    if (withoutExifAndGps)
        args << QStringLiteral("--ExifIFD:all") << QStringLiteral("--GPS:all")
             << QStringLiteral("--MakerNotes") << QStringLiteral("--InteropIFD:all");
    QStringList after = {QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                         QStringLiteral("-m")};
    if (!packet.empty())
        after << QStringLiteral("-XMP<=") + xmp;
    after << QStringLiteral("-IFD0:Orientation#=1")
          << QStringLiteral("-ExifIFD:ExifImageWidth#=%1").arg(pixels.width())
          << QStringLiteral("-ExifIFD:ExifImageHeight#=%1").arg(pixels.height());
    if (!ExiftoolSession::shared().run(args + QStringList{target}, nullptr, why) ||
        !ExiftoolSession::shared().run(after + QStringList{target}, nullptr, why))
        return std::nullopt;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read back %1: %2").arg(target, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

void DecodedMetadata::copyInto(Exiv2::Image &image) const {
    image.setByteOrder(byteOrder);
    image.setExifData(exif);
    image.setIptcData(iptc);
    image.setXmpData(xmp);
    image.setComment(comment);
    if (!icc.isEmpty()) {
        // The JPEG writer drops the old profile segments and writes this one in their place.
        Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte *>(icc.constData()),
                               long(icc.size()));
        image.setIccProfile(profile, false);
    }
}

struct ImageDestination::Private {
    QByteArray *output = nullptr;
    QString type;
    int frameCount = 0;
    QVariantMap destinationProperties;
    struct Frame {
        QByteArray data;
        QString type;
        int index;
        QVariantMap properties;
        // What the source already decoded, so the write never decodes the same bytes again.
        std::shared_ptr<const DecodedMetadata> decoded;
        QVariantMap original; // the source's properties
    };
    std::vector<Frame> frames;
    QString error;
    bool pictureApart = false;
    qsizetype pictureOffset = -1;
    bool raw = false;
    QString suffix;
    std::shared_ptr<const WriteCheck> check;
};

ImageDestination::ImageDestination(QByteArray *output, const QString &type, int frameCount)
    : d(std::make_unique<Private>()) {
    d->output = output;
    d->type = type;
    d->frameCount = frameCount;
    if (!output)
        d->error = QStringLiteral("no output buffer");
    else if (!kWritable.contains(type))
        d->error = QStringLiteral("cannot write images of type \"%1\"").arg(type);
    // The kinds that hold several images, every one of which the write keeps as it is.
    else if (frameCount < 1 ||
             (frameCount > 1 && !isHeif(type) && type != QLatin1String("public.tiff")))
        d->error =
            QStringLiteral("only single-image files can be written (asked for %1)").arg(frameCount);
}

ImageDestination::~ImageDestination() = default;

QStringList ImageDestination::typeIdentifiers() {
    return kWritable;
}

bool ImageDestination::rewriteCameraRaw(const ImageSource &source, const QString &suffix,
                                        const QVariantMap &properties, QByteArray *output,
                                        QString *error, std::shared_ptr<const WriteCheck> check) {
    output->clear();
    if (!source.isValid()) {
        *error = QStringLiteral("the source image could not be read");
        return false;
    }
    // A RAW is no type a destination is made for: it is written as the file it is.
    ImageDestination destination(output, QStringLiteral("public.jpeg"), 1);
    destination.d->type = source.type();
    destination.d->raw = true;
    destination.d->suffix = suffix.toLower();
    destination.d->check = std::move(check);
    destination.addImageFromSource(source, 0, properties);
    if (!destination.finalize()) {
        *error = destination.errorString();
        output->clear();
        return false;
    }
    return true;
}

bool ImageDestination::isValid() const {
    return d->error.isEmpty();
}

void ImageDestination::keepPictureApart() {
    d->pictureApart = true;
}

qsizetype ImageDestination::pictureOffset() const {
    return d->pictureOffset;
}

void ImageDestination::setProperties(const QVariantMap &properties) {
    d->destinationProperties = properties;
}

void ImageDestination::setSourceCheck(std::shared_ptr<const WriteCheck> check) {
    d->check = std::move(check);
}

void ImageDestination::setSuffix(const QString &suffix) {
    d->suffix = suffix.toLower();
}

void ImageDestination::addImageFromSource(const ImageSource &source, int index,
                                          const QVariantMap &properties) {
    std::shared_ptr<const DecodedMetadata> decoded;
    QVariantMap original;
    if (source.isValid()) {
        original = source.properties(0);
        decoded = source.d->meta;
    }
    d->frames.push_back({source.data(), source.isValid() ? source.type() : QString(), index,
                         properties, decoded, original});
}

bool ImageDestination::finalize() {
    if (!isValid())
        return false;
    if (int(d->frames.size()) != d->frameCount) {
        d->error = QStringLiteral("%1 image(s) added, %2 expected")
                       .arg(d->frames.size())
                       .arg(d->frameCount);
        return false;
    }
    // Frame 0 carries the metadata; the others must be the same file's own images, each once.
    const auto primary = std::find_if(d->frames.cbegin(), d->frames.cend(),
                                      [](const Private::Frame &f) { return f.index == 0; });
    if (primary == d->frames.cend()) {
        d->error = QStringLiteral("image index %1 is out of range").arg(d->frames.front().index);
        return false;
    }
    std::vector<bool> seen(d->frames.size(), false);
    for (const Private::Frame &frame : d->frames) {
        if (frame.type != d->type) {
            d->error = frame.type.isEmpty()
                           ? QStringLiteral("the source image could not be read")
                           : QStringLiteral("re-encoding from \"%1\" to \"%2\" is not supported")
                                 .arg(frame.type, d->type);
            return false;
        }
        if (frame.index < 0 || frame.index >= d->frameCount || seen[size_t(frame.index)]) {
            d->error = QStringLiteral("image index %1 is out of range").arg(frame.index);
            return false;
        }
        seen[size_t(frame.index)] = true;
        const bool sameBytes =
            frame.data.constData() == primary->data.constData() || frame.data == primary->data;
        if (!sameBytes) {
            d->error = QStringLiteral("the images of one file must come from one source file");
            return false;
        }
    }
    const Private::Frame &frame = *primary;
    if (!frame.decoded) {
        d->error = QStringLiteral("the source image could not be read");
        return false;
    }
    ensureExiv2Initialised();
    const ForeignXmpPrefixesForgotten forgotten;
    const QString suffix = d->suffix.isEmpty() ? ImageSource::suffixOfType(d->type) : d->suffix;

    // 1. The edit, made once on the photo's own metadata.
    const EditedMetadata edit = editOf(*frame.decoded, d->destinationProperties, frame.properties);
    if (!edit.error.isEmpty()) {
        d->error = edit.error;
        return false;
    }
    // 2. The source to compare with: as read again from its file, where the caller has it.
    const std::shared_ptr<const WriteCheck> check =
        d->check ? d->check : std::make_shared<WriteCheck>(frame.data, suffix);
    if (!check->isValid()) {
        d->error = QStringLiteral("what it holds cannot be compared after a write: %1")
                       .arg(check->errorString());
        return false;
    }

    // 3. The roads, in order: within the file's own structure (nothing moves), Exiv2, exiftool.
    // Each result is compared with the source; the first that keeps everything is taken.
    enum class Road { Ours, Exiv2, Exiftool };
    std::vector<Road> roads;
    const bool tiffStructure = isTiffStructure(frame.data);
    if (isJpeg(d->type) || tiffStructure)
        roads = {Road::Ours, Road::Exiv2, Road::Exiftool};
    else if (isHeif(d->type) || d->raw)
        roads = {Road::Exiftool};
    else
        roads = {Road::Exiv2, Road::Exiftool};
    const bool keepsIptc = isJpeg(d->type) || tiffStructure;
    QString firstLoss, firstFailure;
    for (const Road road : roads) {
        WriteIntent intent = edit.intent;
        QString why;
        qsizetype pictureAt = -1;
        std::optional<QByteArray> written;
        switch (road) {
        case Road::Ours:
            written = isJpeg(d->type) ? jpegOurs(frame.data, *frame.decoded, edit, &pictureAt, &why)
                                      : tiffOurs(frame.data, *frame.decoded, edit, &why);
            break;
        case Road::Exiv2:
            written = writtenByExiv2(frame.data, d->type, *frame.decoded, edit, &pictureAt, &why);
            break;
        case Road::Exiftool: {
            QByteArray out;
            const std::string *packet = edit.packet ? &*edit.packet : nullptr;
            std::set<std::string> touched;
            if (writeHeifMetadata(frame.data, frame.original,
                                  {d->destinationProperties, frame.properties}, &out, &why,
                                  &frame.decoded->xmp, suffix, keepsIptc, packet, &touched,
                                  &frame.decoded->exif))
                written = out;
            // exiftool writes the tags by its own reading of the edit, and a GPS directory it
            // makes carries its version.
            for (const std::string &key : touched)
                intent.entries.insert(key);
            if (std::any_of(touched.begin(), touched.end(),
                            [](const std::string &k) { return k.rfind("Exif.GPSInfo.", 0) == 0; }))
                intent.entries.insert("Exif.GPSInfo.GPSVersionID");
            break;
        }
        }
        if (!written) {
            qCInfo(lcPlatform) << "write road" << int(road) << "cannot write the photo:" << why;
            if (firstFailure.isEmpty())
                firstFailure = why;
            continue;
        }
        QByteArray whole = *written;
        if (pictureAt >= 0)
            whole.append(QByteArrayView(frame.data).sliced(pictureAt));
        // exiftool sets a Multi-Picture index itself; the other roads copy it as it was.
        if (isJpeg(d->type) && road != Road::Exiftool) {
            followMpfImages(frame.data, whole);
            *written = pictureAt >= 0 ? whole.first(written->size()) : whole;
        }
        const QStringList losses = check->lossesIn(whole, intent);
        if (!losses.isEmpty()) {
            qCInfo(lcPlatform) << "write road" << int(road) << "would lose:" << losses;
            if (firstLoss.isEmpty())
                firstLoss = losses.join(QStringLiteral("; "));
            continue;
        }
        const bool apart = d->pictureApart && pictureAt >= 0;
        *d->output = apart ? *written : whole;
        d->pictureOffset = apart ? pictureAt : -1;
        return true;
    }
    d->error = !firstLoss.isEmpty()      ? firstLoss
               : !firstFailure.isEmpty() ? firstFailure
                                         : QStringLiteral("it cannot be written");
    d->output->clear();
    return false;
}

QString ImageDestination::errorString() const {
    return d->error;
}

bool ImageDestination::carryMetadata(const ImageSource &original, QByteArray *encoded,
                                     bool withoutExifAndGps, QSize pixels, QString *error) {
    // A photo Exiv2 cannot read (BMP, ...) has no metadata for us to keep.
    if (!original.isValid() || !original.d->meta)
        return true;
    ensureExiv2Initialised();
    const ForeignXmpPrefixesForgotten forgotten;
    const DecodedMetadata &from = *original.d->meta;
    // A packet too large to read is carried as it is or not at all: never where the carry
    // would change it (the Exif and GPS copies dropped, an orientation set upright). An
    // orientation is told by its name, which XML writes as it is; a packet in UTF-16 or
    // UTF-32 hides it.
    if (from.xmpTooLarge &&
        (withoutExifAndGps || from.xmpPacket.find("Orientation") != std::string::npos ||
         from.xmpPacket.find('\0') != std::string::npos)) {
        *error = QStringLiteral("its XMP is too large to carry");
        return false;
    }
    EditedMetadata e;
    e.exif = exifToCarry(from.exif, withoutExifAndGps, pixels);
    e.xmp = xmpToCarry(from.xmp, withoutExifAndGps);
    e.iptc = from.iptc;
    if (e.exif.empty() && e.xmp.empty() && e.iptc.empty() && !from.xmpTooLarge)
        return true;
    e.xmpChanged = !sameXmp(e.xmp, from.xmp);
    if (!e.xmpChanged)
        e.packet = from.xmpPacket;
    else if (!from.xmpPacket.empty())
        e.packet = editXmpPacket(from.xmpPacket, from.xmp, e.xmp);
    if (!e.packet) {
        std::string text;
        if (!e.xmp.empty() && Exiv2::XmpParser::encode(text, e.xmp) != 0) {
            *error = QStringLiteral("its XMP cannot be kept");
            return false;
        }
        e.packet = text;
    }
    e.intent = intentOf(from.exif, from.iptc, from.xmp, e.exif, e.iptc, e.xmp);
    e.intent.xmp =
        xmpChanges(QByteArray::fromStdString(from.xmpPacket), QByteArray::fromStdString(*e.packet));
    e.intent.newFile = true;
    e.intent.newPicture = true;
    // How the new file stores its pixels, and at what resolution, it states itself.
    for (const char *own : kPixelStorageTags)
        e.intent.entries.insert(own);
    for (const char *own :
         {"Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit",
          "Exif.Image.YCbCrPositioning", "Exif.Image.YCbCrSubSampling",
          "Exif.Image.YCbCrCoefficients", "Exif.Image.ReferenceBlackWhite"})
        e.intent.entries.insert(own);
    const QString fromSuffix = ImageSource::suffixOfType(original.type());
    const WriteCheck check(original.data(), fromSuffix);
    if (!check.isValid()) {
        *error = check.errorString();
        return false;
    }
    const ImageSource target(*encoded);
    const QString toSuffix = ImageSource::suffixOfType(target.type());
    QString firstLoss, firstFailure;
    for (int road = 0; road < 2; ++road) {
        QString why;
        std::optional<QByteArray> written;
        if (road == 0) {
            try {
                const QByteArray copy(encoded->constData(), encoded->size());
                Exiv2::Image::AutoPtr to = Exiv2::ImageFactory::open(
                    reinterpret_cast<const Exiv2::byte *>(copy.constData()), long(copy.size()));
                to->readMetadata();
                to->setExifData(e.exif);
                to->setIptcData(e.iptc);
                to->setXmpData(e.xmp);
                to->xmpPacket() = *e.packet;
                to->writeXmpFromPacket(true);
                forgetForeignXmpPrefixes();
                to->writeMetadata();
                written = writtenFile(*to, 0);
                if (isTiffStructure(*written) && !e.packet->empty()) {
                    TiffEdit edit(*written);
                    const QByteArray packet = QByteArray::fromStdString(*e.packet);
                    if (!edit.setEntry(700, 1, uint32_t(packet.size()), packet, &why))
                        written.reset();
                    else
                        written = edit.bytes();
                }
            } catch (const std::exception &ex) {
                why = plainFailureReason(ex, FileWork::Writing);
            }
        } else {
            written = carriedByExiftool(original.data(), fromSuffix, *encoded, toSuffix,
                                        withoutExifAndGps, pixels, *e.packet, from.exif, &why);
        }
        if (!written) {
            if (firstFailure.isEmpty())
                firstFailure = why;
            continue;
        }
        const QStringList losses = check.lossesIn(*written, e.intent);
        if (losses.isEmpty()) {
            *encoded = *written;
            return true;
        }
        qCInfo(lcPlatform) << "carried metadata would lose:" << losses;
        if (firstLoss.isEmpty())
            firstLoss = losses.join(QStringLiteral("; "));
    }
    *error = !firstLoss.isEmpty() ? firstLoss : firstFailure;
    return false;
}
