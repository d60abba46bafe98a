#include "platform/core/ImageSource.h"
#include "platform/core/JpegSegments.h"
#include "platform/core/LargeXmp.h"
#include "platform/core/Orientation.h"
#include "platform/core/WindowThread.h"
#include "platform/core/XmpProperties.h"

#include "base/Logging.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/ImagePropertyTables.h"
#include "platform/core/RawDecode.h"
#include "platform/core/RegularFile.h"
#include "platform/core/XmpPacketEdit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <cctype>
#include <map>
#include <set>

namespace {

quint32 be32(const QByteArray &b, qsizetype i) {
    return (quint32(uchar(b[i])) << 24) | (quint32(uchar(b[i + 1])) << 16) |
           (quint32(uchar(b[i + 2])) << 8) | quint32(uchar(b[i + 3]));
}

quint16 be16(const QByteArray &b, qsizetype i) {
    return quint16((uchar(b[i]) << 8) | uchar(b[i + 1]));
}

QString typeFromExiv2(int imageType) {
    switch (imageType) {
    case 1:
        return QStringLiteral("public.jpeg");
    case 3:
        return QStringLiteral("com.canon.crw-raw-image");
    case 4:
        return QStringLiteral("public.tiff");
    case 5:
        return QStringLiteral("com.minolta.raw-image");
    case 6:
        return QStringLiteral("public.png");
    case 7:
        return QStringLiteral("com.canon.cr2-raw-image");
    case 8:
        return QStringLiteral("com.fuji.raw-image");
    case 9:
        return QStringLiteral("com.olympus.raw-image");
    case 11:
        return QStringLiteral("com.compuserve.gif");
    case 12:
        return QStringLiteral("com.adobe.photoshop-image");
    case 14:
        return QStringLiteral("com.microsoft.bmp");
    case 15:
        return QStringLiteral("public.jpeg-2000");
    case 16:
        return QStringLiteral("com.panasonic.rw2-raw-image");
    case 23:
        return QStringLiteral("org.webmproject.webp");
    default:
        return {};
    }
}

QString rawTypeForExtension(const QString &suffix) {
    const QString s = suffix.toLower();
    if (s == QLatin1String("nef") || s == QLatin1String("nrw"))
        return QStringLiteral("com.nikon.raw-image");
    if (s == QLatin1String("arw") || s == QLatin1String("sr2") || s == QLatin1String("srf"))
        return QStringLiteral("com.sony.arw-raw-image");
    if (s == QLatin1String("pef"))
        return QStringLiteral("com.pentax.raw-image");
    if (s == QLatin1String("dng"))
        return QStringLiteral("com.adobe.raw-image");
    return {};
}

// Canon's CR3: an ISO media file of the brand "crx ".
bool isCr3(const QByteArray &b) {
    return b.size() >= 12 && b.mid(4, 4) == "ftyp" && b.mid(8, 4) == "crx ";
}

bool isRawType(const QString &type) {
    return type.endsWith(QLatin1String("raw-image"));
}

// The groups Exiv2 gives the image directories of a TIFF structure (IFD0, its chain, their
// sub-IFDs), as opposed to maker notes, whose tag numbers mean other things.
bool isImageDirectory(const std::string &group) {
    if (group == "Image" || group.rfind("SubImage", 0) == 0)
        return true;
    return group.size() > 5 && group.rfind("Image", 0) == 0 &&
           std::isdigit(static_cast<unsigned char>(group[5]));
}

// A TIFF-structured camera RAW holds its sensor data in a directory of its own, as a colour
// filter array or as linear raw data.
bool holdsSensorData(const Exiv2::ExifData &exif) {
    for (const Exiv2::Exifdatum &d : exif) {
        if (d.tag() != 0x0106 || d.count() == 0 || !isImageDirectory(d.groupName()))
            continue;
        const long photometric = d.toLong();
        if (photometric == 32803 || photometric == 34892)
            return true;
    }
    return false;
}

QString rawTypeForMake(const Exiv2::ExifData &exif) {
    const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    const QString m =
        make == exif.end() ? QString() : QString::fromStdString(make->toString()).toLower();
    if (m.startsWith(QLatin1String("nikon")))
        return QStringLiteral("com.nikon.raw-image");
    if (m.startsWith(QLatin1String("sony")))
        return QStringLiteral("com.sony.arw-raw-image");
    if (m.startsWith(QLatin1String("pentax")) || m.startsWith(QLatin1String("ricoh")))
        return QStringLiteral("com.pentax.raw-image");
    if (m.startsWith(QLatin1String("olympus")) || m.startsWith(QLatin1String("om digital")))
        return QStringLiteral("com.olympus.raw-image");
    if (m.startsWith(QLatin1String("panasonic")))
        return QStringLiteral("com.panasonic.rw2-raw-image");
    if (m.startsWith(QLatin1String("canon")))
        return QStringLiteral("com.canon.cr2-raw-image");
    return QStringLiteral("public.camera-raw-image");
}

// The size of a RAW's full-resolution image: the largest image directory that is not a
// reduced-resolution one (the thumbnail and previews that usually come first).
QSize primaryImageSize(const Exiv2::ExifData &exif) {
    struct Directory {
        long width = 0, height = 0, subfileType = 0;
    };
    std::map<std::string, Directory> directories;
    for (const Exiv2::Exifdatum &d : exif) {
        const uint16_t tag = d.tag();
        if ((tag != 0x00fe && tag != 0x0100 && tag != 0x0101) || d.count() == 0 ||
            !isImageDirectory(d.groupName()))
            continue;
        Directory &dir = directories[d.groupName()];
        (tag == 0x00fe ? dir.subfileType : tag == 0x0100 ? dir.width : dir.height) = d.toLong();
    }
    QSize best;
    for (const auto &[group, dir] : directories) {
        if ((dir.subfileType & 1) != 0 || dir.width <= 0 || dir.height <= 0)
            continue;
        if (qint64(dir.width) * dir.height > qint64(best.width()) * best.height())
            best = QSize(int(dir.width), int(dir.height));
    }
    return best;
}

// The sensor's size a RAF names in its own header (cropped, else full): its Exif block is the
// preview JPEG's. Invalid when the header holds neither.
QSize rafSensorSize(const QByteArray &b) {
    if (!b.startsWith("FUJIFILMCCD-RAW ") || b.size() < 100)
        return {};
    const qsizetype start = be32(b, 92);
    if (start < 100 || start + 4 > b.size())
        return {};
    const quint32 count = be32(b, start);
    QSize full, cropped;
    qsizetype at = start + 4;
    for (quint32 i = 0; i < count && at + 4 <= b.size(); ++i) {
        const quint16 tag = be16(b, at), size = be16(b, at + 2);
        if (at + 4 + size > b.size())
            break;
        // Both sizes are stored height first.
        if ((tag == 0x100 || tag == 0x111) && size == 4)
            (tag == 0x100 ? full : cropped) = QSize(be16(b, at + 6), be16(b, at + 4));
        at += 4 + size;
    }
    return cropped.isValid() && !cropped.isEmpty() ? cropped : full;
}

// Smaller than any sensor: a size this small is a thumbnail's or a placeholder's (an IIQ's
// first directory says 1x1).
constexpr qint64 kLeastSensorArea = 320 * 240;

qint64 area(const QSize &s) {
    return s.isValid() ? qint64(s.width()) * s.height() : 0;
}

// A RAW's pixel size: its own Exif first, LibRaw's reading of its headers after.
QSize rawPixelSize(const Exiv2::ExifData &exif, const QByteArray &data) {
    QSize size = primaryImageSize(exif);
    const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
    const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
    // A RAW cut short may keep only its thumbnail's directory, while its Exif still names the
    // full size.
    if (x != exif.end() && y != exif.end() && x->count() > 0 && y->count() > 0 && x->toLong() > 0 &&
        y->toLong() > 0 && qint64(x->toLong()) * y->toLong() > area(size))
        size = QSize(int(x->toLong()), int(y->toLong()));
    if (area(size) >= kLeastSensorArea)
        return size;
    const QSize developed = rawDevelopedSize(data);
    return developed.isValid() ? developed : size;
}

// Walks the chain of top-level IFDs: the page count, or -1 when an offset leaves the file.
int tiffPageCount(const QByteArray &b, QString *error) {
    if (b.size() < 8) {
        *error = QStringLiteral("TIFF header truncated");
        return -1;
    }
    const bool little = b[0] == 'I';
    const auto u16 = [&](qsizetype i) {
        return little ? quint16(uchar(b[i]) | (uchar(b[i + 1]) << 8)) : be16(b, i);
    };
    const auto u32 = [&](qsizetype i) {
        return little ? quint32(u16(i)) | (quint32(u16(i + 2)) << 16) : be32(b, i);
    };
    std::set<quint32> seen;
    quint32 offset = u32(4);
    int pages = 0;
    while (offset != 0) {
        if (qsizetype(offset) + 2 > b.size() || !seen.insert(offset).second) {
            if (pages == 0) {
                *error =
                    QStringLiteral("TIFF directory offset %1 lies outside the file").arg(offset);
                return -1;
            }
            break; // a broken link after the first page: keep the pages we have
        }
        const qsizetype next = qsizetype(offset) + 2 + 12 * qsizetype(u16(offset));
        ++pages;
        if (next + 4 > b.size())
            break;
        offset = u32(next);
    }
    return pages;
}

// The profile's description: ICC v2 'desc' text or the first record of a v4 'mluc'.
QString iccDescription(const QByteArray &icc) {
    if (icc.size() < 132)
        return {};
    const quint32 count = be32(icc, 128);
    for (quint32 i = 0; i < count && 132 + qsizetype(i + 1) * 12 <= icc.size(); ++i) {
        const qsizetype entry = 132 + qsizetype(i) * 12;
        if (icc.mid(entry, 4) != "desc")
            continue;
        const qsizetype off = be32(icc, entry + 4);
        const qsizetype size = be32(icc, entry + 8);
        if (off < 0 || size < 12 || off + size > icc.size())
            return {};
        const QByteArray tag = icc.mid(off, size);
        if (tag.startsWith("desc")) {
            const qsizetype len = be32(tag, 8);
            return QString::fromLatin1(tag.mid(12, qMin(len, size - 12))).remove(QChar(0));
        }
        if (tag.startsWith("mluc") && size >= 28) {
            const qsizetype len = be32(tag, 20);
            const qsizetype start = be32(tag, 24);
            if (start + len > size)
                return {};
            QString out;
            for (qsizetype k = start; k + 1 < start + len; k += 2)
                out += QChar(be16(tag, k));
            return out;
        }
    }
    return {};
}

void putResolution(const Exiv2::ExifData &exif, QVariantMap &top) {
    const auto x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    const auto y = exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const double scale = unit != exif.end() && unit->toLong() == 3 ? 2.54 : 1.0;
    const auto value = [](const Exiv2::Exifdatum &d) {
        const Exiv2::Rational r = d.toRational();
        return r.second ? double(r.first) / double(r.second) : 0.0;
    };
    if (x != exif.end() && x->count() > 0)
        top.insert(QStringLiteral("DPIWidth"), value(*x) * scale);
    if (y != exif.end() && y->count() > 0)
        top.insert(QStringLiteral("DPIHeight"), value(*y) * scale);
}

void describeJpeg(const QByteArray &b, QVariantMap &top) {
    qsizetype i = 2;
    while (i + 10 <= b.size() && uchar(b[i]) == 0xff) {
        const uchar marker = uchar(b[i + 1]);
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            i += 2;
            continue;
        }
        if (marker == 0xda || marker == 0xd9)
            return;
        const bool sof =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (sof) {
            const int components = uchar(b[i + 9]);
            top.insert(QStringLiteral("Depth"), int(uchar(b[i + 4])));
            top.insert(QStringLiteral("ColorModel"), components == 1   ? QStringLiteral("Gray")
                                                     : components == 4 ? QStringLiteral("CMYK")
                                                                       : QStringLiteral("RGB"));
            top.insert(QStringLiteral("HasAlpha"), false);
            return;
        }
        i += 2 + be16(b, i + 2);
    }
}

void describePng(const QByteArray &b, QVariantMap &top) {
    if (b.size() < 26 || b.mid(12, 4) != "IHDR")
        return;
    const int colorType = uchar(b[25]);
    top.insert(QStringLiteral("Depth"), int(uchar(b[24])));
    top.insert(QStringLiteral("ColorModel"),
               colorType == 0 || colorType == 4 ? QStringLiteral("Gray") : QStringLiteral("RGB"));
    top.insert(QStringLiteral("HasAlpha"), colorType == 4 || colorType == 6);
}

void describeTiff(const Exiv2::ExifData &exif, QVariantMap &top) {
    const auto find = [&](const char *k) { return exif.findKey(Exiv2::ExifKey(k)); };
    const auto w = find("Exif.Image.ImageWidth");
    const auto h = find("Exif.Image.ImageLength");
    if (w != exif.end())
        top.insert(QStringLiteral("PixelWidth"), int(w->toLong()));
    if (h != exif.end())
        top.insert(QStringLiteral("PixelHeight"), int(h->toLong()));
    const auto bits = find("Exif.Image.BitsPerSample");
    if (bits != exif.end())
        top.insert(QStringLiteral("Depth"), int(bits->toLong()));
    const auto photometric = find("Exif.Image.PhotometricInterpretation");
    if (photometric != exif.end()) {
        const long p = photometric->toLong();
        top.insert(QStringLiteral("ColorModel"), p <= 1   ? QStringLiteral("Gray")
                                                 : p == 5 ? QStringLiteral("CMYK")
                                                          : QStringLiteral("RGB"));
    }
    top.insert(QStringLiteral("HasAlpha"), find("Exif.Image.ExtraSamples") != exif.end());
}

// Decodes at no more than about `maxSide`: JPEG decoders scale while decoding.
QImage decodeScaled(const QByteArray &bytes, int maxSide) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return reader.read();
}

// The smallest embedded preview that still fills `maxSide`, or one of the photo's shape
// (`shape`, width over height) that reaches `enough`: the 160-pixel Exif thumbnail that comes
// first would be blurry in a larger cell. Null when none is large enough.
QImage embeddedPreview(const Exiv2::Image &image, int maxSide, int enough, double shape) {
    Exiv2::PreviewManager previews(image);
    auto sameShape = [shape](const Exiv2::PreviewProperties &p) {
        return shape > 0 && p.height_ > 0 &&
               std::abs(double(p.width_) / p.height_ - shape) < 0.02 * shape;
    };
    // Listed from the smallest to the largest.
    for (const Exiv2::PreviewProperties &p : previews.getPreviewProperties()) {
        const uint32_t side = std::max(p.width_, p.height_);
        if (side < uint32_t(std::max(maxSide, 0)) &&
            (enough <= 0 || side < uint32_t(enough) || !sameShape(p)))
            continue;
        const Exiv2::PreviewImage preview = previews.getPreviewImage(p);
        const QImage decoded =
            decodeScaled(QByteArray::fromRawData(reinterpret_cast<const char *>(preview.pData()),
                                                 qsizetype(preview.size())),
                         maxSide);
        if (!decoded.isNull())
            return decoded;
    }
    return {};
}

// The Exif block of a JPEG (from its TIFF header on), or empty.
QByteArray jpegExifBlock(const QByteArray &b) {
    if (b.size() < 4 || uchar(b[0]) != 0xff || uchar(b[1]) != 0xd8)
        return {};
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (uchar(b[i]) != 0xff)
            return {};
        const uchar marker = uchar(b[i + 1]);
        if (marker == 0xff) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            i += 2;
            continue;
        }
        if (marker == 0xda || marker == 0xd9)
            return {};
        const qsizetype length = be16(b, i + 2);
        if (length < 2 || i + 2 + length > b.size())
            return {};
        if (marker == 0xe1 && length >= 8 && b.mid(i + 4, 6) == QByteArray("Exif\0\0", 6))
            return b.mid(i + 10, length - 8);
        i += 2 + length;
    }
    return {};
}

// A JPEG's head, where its metadata and Exif thumbnail lie: its bytes up to its first scan and
// two bytes of it, read on from `head` (the first bytes of `file`, read already) up to
// `longest` bytes in all. Empty when no scan starts that far, or the file gives nothing short
// of its end.
QByteArray jpegHeadOf(QIODevice &file, QByteArray head, qsizetype longest) {
    JpegLayout layout = jpegLayout(head);
    while (!layout.isValid() && head.size() < longest && !file.atEnd()) {
        const QByteArray more = file.read(head.size());
        // A device that gives nothing short of its end (a failing card) gives nothing again.
        if (more.isEmpty())
            return {};
        head += more;
        layout = jpegLayout(head);
    }
    return layout.isValid() ? head.left(layout.scan + 2) : QByteArray();
}

// The orientation a photo's Exif states, where it states one.
std::optional<int> statedOrientation(const Exiv2::ExifData &exif) {
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation == exif.end() || orientation->count() == 0)
        return std::nullopt;
    return int(orientation->toLong());
}

// A picture fitted to `maxSide` and turned upright: the end of every road to a thumbnail.
QImage fittedUpright(QImage image, int maxSide, int orientation) {
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Previews and decodes hold the stored pixels; a camera held upright says so only here.
    return uprightImage(image, orientation);
}

} // namespace

QVariantMap ImageSource::exifDictionary(const QByteArray &data) {
    ensureExiv2Initialised();
    try {
        const QByteArray block = jpegExifBlock(data);
        if (block.isEmpty())
            return ImageSource(data).properties(0).value(QStringLiteral("{Exif}")).toMap();
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(block.constData()),
                                  uint32_t(block.size()));
        return exifSection(exif);
    } catch (const std::exception &) {
        return {};
    }
}

// A packet Exiv2 refuses whole (a property given twice, say) is read leniently, so that what
// it holds is shown and an edit starts from it.
static void readRefusedXmpLeniently(DecodedMetadata &meta) {
    if (meta.xmpTooLarge || !meta.xmp.empty() ||
        meta.xmpPacket.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    // Exiv2 read nothing from it: it refused a packet that holds properties, or one that is no
    // XML at all. Told by our one pass over it, never by a second reading of Exiv2's.
    const XmpPropertyList list = xmpProperties(QByteArray::fromStdString(meta.xmpPacket));
    if (list.ok && list.properties.empty())
        return;
    meta.xmpRefused = true;
    meta.xmp = readXmpLeniently(meta.xmpPacket);
}

ImageSource::ImageSource() : d(std::make_unique<Private>()) {}

ImageSource::ImageSource(const QByteArray &data) : ImageSource() {
    WindowThread::decoderStarts("the metadata reader");
    ensureExiv2Initialised();
    const ForeignXmpPrefixesForgotten forgotten;
    d->data = data;
    if (data.isEmpty()) {
        d->error = QStringLiteral("no image data");
        return;
    }
    try {
        QString heifType;
        if (looksLikeHeif(data, &heifType)) {
            const HeifInfo info = readHeif(data);
            if (!info.ok) {
                // libheif's words name its boxes and items, not what is wrong for a user.
                qCWarning(lcPlatform) << "HEIF unreadable:" << info.error;
                d->error =
                    info.error.contains(QLatin1String("Security limit"))
                        ? QStringLiteral("the file asks for more than the safety limit for "
                                         "photos allows: its HEIF structure is too large")
                        : QStringLiteral("the file is damaged: its HEIF structure cannot be read");
                return;
            }
            d->type = heifType;
            d->heif = info.context;
            d->count = info.count;
            d->frameSizes = info.sizes;
            d->icc = info.icc;
            if (!info.exifTiff.isEmpty())
                Exiv2::ExifParser::decode(
                    d->exif, reinterpret_cast<const Exiv2::byte *>(info.exifTiff.constData()),
                    uint32_t(info.exifTiff.size()));
            d->meta->xmpTooLarge = xmpPacketTooLarge(info.xmp);
            if (d->meta->xmpTooLarge)
                d->topLevel.insert(QStringLiteral("XMP"), largeXmpNote(qsizetype(info.xmp.size())));
            else if (!info.xmp.empty())
                Exiv2::XmpParser::decode(d->xmp, info.xmp);
            d->meta->xmpPacket = info.xmp;
            readRefusedXmpLeniently(*d->meta);
            // With an Exif orientation the size is the stored one, as a JPEG's is, so that the
            // two together say how it shows; without one, or with 1 (which leaves the
            // container's turn untold), the size it shows in.
            const auto orientation = d->exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            const bool oriented = orientation != d->exif.end() && orientation->toLong() != 1;
            d->topLevel.insert(QStringLiteral("PixelWidth"),
                               oriented ? info.storedWidth : info.width);
            d->topLevel.insert(QStringLiteral("PixelHeight"),
                               oriented ? info.storedHeight : info.height);
            d->topLevel.insert(QStringLiteral("HasAlpha"), info.hasAlpha);
            d->topLevel.insert(QStringLiteral("ColorModel"), QStringLiteral("RGB"));
            if (info.depth > 0)
                d->topLevel.insert(QStringLiteral("Depth"), info.depth);
        } else {
            const Exiv2::byte *bytes = reinterpret_cast<const Exiv2::byte *>(d->data.constData());
            const int imageType = Exiv2::ImageFactory::getType(bytes, long(d->data.size()));
            d->type = imageType == Exiv2::ImageType::bmff && isCr3(d->data)
                          ? QStringLiteral("com.canon.cr3-raw-image")
                          : typeFromExiv2(imageType);
            if (d->type.isEmpty()) {
                d->error = QStringLiteral("it is not a photo of a kind we can read");
                return;
            }
            d->count = 1;
            if (imageType == 4) {
                d->count = tiffPageCount(d->data, &d->error);
                if (d->count < 0) {
                    d->count = 0;
                    return;
                }
            }
            // A packet too large to read is hidden from Exiv2, which reads the rest as it is.
            std::optional<LargeXmp> large = hideLargeXmp(d->data);
            if (large) {
                d->hiddenXmp = std::move(large->hidden);
                bytes = reinterpret_cast<const Exiv2::byte *>(d->hiddenXmp.constData());
                d->meta->xmpTooLarge = true;
                d->topLevel.insert(QStringLiteral("XMP"),
                                   largeXmpNote(qsizetype(large->packet.size())));
            }
            d->image = Exiv2::ImageFactory::open(bytes, long(d->data.size()));
            d->image->readMetadata();
            // Raw formats take their pixel size from the Exif data: ask before it moves out.
            const int pixelWidth = d->image->pixelWidth();
            const int pixelHeight = d->image->pixelHeight();
            // Moved, not copied: only the previews need them back in the image.
            d->exif = std::move(d->image->exifData());
            d->iptc = std::move(d->image->iptcData());
            d->xmp = std::move(d->image->xmpData());
            d->image->clearExifData();
            d->image->clearIptcData();
            d->image->clearXmpData();
            keepZonelessIptcTimes(d->iptc, imageType == 1
                                               ? jpegIptcData(d->data)
                                               : tiffIptcData(d->exif, d->image->byteOrder()));
            d->meta->comment = d->image->comment();
            d->meta->xmpPacket = large ? std::move(large->packet) : d->image->xmpPacket();
            // A TIFF structure keeps its packet in an entry of IFD0, where Exiv2 leaves it
            // whether it parsed it or not: the packet an edit starts from is that text.
            for (const Exiv2::Exifdatum &packet : d->exif) {
                if (!d->meta->xmpPacket.empty())
                    break;
                if (packet.tag() != 0x02bc || packet.size() == 0 ||
                    Exiv2::ExifTags::isMakerGroup(packet.groupName()))
                    continue;
                std::string text(size_t(packet.size()), '\0');
                packet.copy(reinterpret_cast<Exiv2::byte *>(text.data()), Exiv2::littleEndian);
                d->meta->xmpPacket = std::move(text);
            }
            readRefusedXmpLeniently(*d->meta);
            d->meta->byteOrder = d->image->byteOrder();
            if (d->image->iccProfileDefined())
                d->icc = QByteArray(reinterpret_cast<const char *>(d->image->iccProfile()->pData_),
                                    qsizetype(d->image->iccProfile()->size_));
            if (imageType == 4) {
                describeTiff(d->exif, d->topLevel);
                if (d->exif.findKey(Exiv2::ExifKey("Exif.Image.DNGVersion")) != d->exif.end())
                    d->type = QStringLiteral("com.adobe.raw-image");
                else if (holdsSensorData(d->exif))
                    d->type = rawTypeForMake(d->exif);
                // A RAW's first directory is mostly a thumbnail: its size is the sensor's.
                if (isRawType(d->type)) {
                    const QSize size = rawPixelSize(d->exif, d->data);
                    if (size.isValid()) {
                        d->topLevel.insert(QStringLiteral("PixelWidth"), size.width());
                        d->topLevel.insert(QStringLiteral("PixelHeight"), size.height());
                    }
                }
            } else {
                QSize size(pixelWidth, pixelHeight);
                if (d->type == QLatin1String("com.fuji.raw-image")) {
                    const QSize sensor = rafSensorSize(d->data);
                    size = sensor.isValid() ? sensor : rawPixelSize(d->exif, d->data);
                } else if (isRawType(d->type) && area(size) < kLeastSensorArea) {
                    const QSize read = rawPixelSize(d->exif, d->data);
                    if (area(read) > area(size))
                        size = read;
                }
                if (size.width() > 0)
                    d->topLevel.insert(QStringLiteral("PixelWidth"), size.width());
                if (size.height() > 0)
                    d->topLevel.insert(QStringLiteral("PixelHeight"), size.height());
                if (imageType == 1)
                    describeJpeg(d->data, d->topLevel);
                else if (imageType == 6)
                    describePng(d->data, d->topLevel);
            }
        }
        // HEIF, WebP and RAWs without an IPTC block keep what the IPTC fields hold in XMP; those
        // whose structure has no place for one (all but the RAWs built on TIFF) are edited there
        // alone.
        d->meta->iptcInXmp =
            d->iptc.empty() && (d->type == QLatin1String("org.webmproject.webp") ||
                                isRawType(d->type) || looksLikeHeif(d->data, nullptr));
        const int structure = Exiv2::ImageFactory::getType(
            reinterpret_cast<const Exiv2::byte *>(d->data.constData()), long(d->data.size()));
        d->meta->iptcOnlyInXmp = d->meta->iptcInXmp && structure != Exiv2::ImageType::tiff &&
                                 structure != Exiv2::ImageType::cr2 &&
                                 structure != Exiv2::ImageType::orf &&
                                 structure != Exiv2::ImageType::rw2;
        if (const std::optional<int> orientation = statedOrientation(d->exif))
            d->topLevel.insert(QStringLiteral("Orientation"), *orientation);
        putResolution(d->exif, d->topLevel);
        const QString profile = iccDescription(d->icc);
        if (!profile.isEmpty())
            d->topLevel.insert(QStringLiteral("ProfileName"), profile);
        d->valid = true;
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "image unreadable:" << e.what();
        d->error = plainFailureReason(e);
        const auto *exiv2 = dynamic_cast<const Exiv2::AnyError *>(&e);
        if (isRawType(d->type) && exiv2 && exiv2->code() == Exiv2::kerCorruptedMetadata)
            d->error = QStringLiteral("the camera's metadata in this RAW file is damaged and "
                                      "cannot be read");
        d->valid = false;
        d->image.reset();
        d->exif.clear();
        d->iptc.clear();
        d->xmp.clear();
        d->topLevel.clear();
    }
}

ImageSource ImageSource::fromPath(const QString &path, RegularFile::OpenFile *keepOpen) {
    QString why;
    const std::optional<QByteArray> bytes = RegularFile::readAll(path, &why, nullptr, keepOpen);
    if (!bytes) {
        ImageSource failed;
        failed.d->error = QStringLiteral("%1: %2").arg(path, why);
        return failed;
    }
    ImageSource source(*bytes);
    const QString suffix = QFileInfo(path).suffix();
    const QString raw = rawTypeForExtension(suffix);
    // A Phase One IIQ is a TIFF whose first directory says 1x1; its sensor data lies apart.
    const bool iiq = suffix.compare(QLatin1String("iiq"), Qt::CaseInsensitive) == 0;
    if (source.d->type == QLatin1String("public.tiff") && (!raw.isEmpty() || iiq)) {
        if (!raw.isEmpty())
            source.d->type = raw;
        // Read as a TIFF, its size was its first directory's: a thumbnail's, or a placeholder's.
        const QSize size = rawPixelSize(source.d->exif, source.d->data);
        if (source.d->valid && size.isValid() && !size.isEmpty()) {
            source.d->topLevel.insert(QStringLiteral("PixelWidth"), size.width());
            source.d->topLevel.insert(QStringLiteral("PixelHeight"), size.height());
        }
    }
    return source;
}

ImageSource::ImageSource(ImageSource &&other) noexcept = default;
ImageSource &ImageSource::operator=(ImageSource &&other) noexcept = default;
ImageSource::~ImageSource() = default;

bool ImageSource::isValid() const {
    return d && d->valid;
}
QString ImageSource::errorString() const {
    return d ? d->error : QString();
}
QString ImageSource::type() const {
    return d ? d->type : QString();
}
int ImageSource::count() const {
    return isValid() ? d->count : 0;
}
QByteArray ImageSource::data() const {
    return d ? d->data : QByteArray();
}

QVariantMap ImageSource::properties(int index) const {
    if (!isValid() || index < 0 || index >= d->count)
        return {};
    if (index > 0) {
        QVariantMap frame;
        if (size_t(index) < d->frameSizes.size()) {
            frame.insert(QStringLiteral("PixelWidth"), d->frameSizes[size_t(index)].first);
            frame.insert(QStringLiteral("PixelHeight"), d->frameSizes[size_t(index)].second);
        }
        return frame;
    }
    if (d->meta->properties)
        return *d->meta->properties;
    QVariantMap out = d->topLevel;
    try {
        readExifSections(d->exif, d->xmp, out);
        readIptcSection(d->iptc, out);
        if (d->meta->iptcInXmp)
            readIptcFromXmp(d->xmp, out);
        readIptcExtension(d->xmp, out);
        d->meta->properties = out;
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "image properties unreadable:" << e.what();
        d->error = plainFailureReason(e);
    }
    return out;
}

QImage ImageSource::embeddedThumbnailOf(const QString &path, int maxSide, int enough) {
    WindowThread::decoderStarts("the picture decoder");
    // Only a regular file is opened: reading a FIFO would never end.
    if (!RegularFile::isRegular(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return embeddedThumbnailOf(file, maxSide, enough);
}

QImage ImageSource::embeddedThumbnailOf(QFile &file, int maxSide, int enough) {
    WindowThread::decoderStarts("the picture decoder");
    ensureExiv2Initialised();
    const ForeignXmpPrefixesForgotten forgotten;
    constexpr qsizetype kFirstRead = 16 * 1024, kLongestHead = 4 * 1024 * 1024;
    QByteArray head = file.read(kFirstRead);
    try {
        Exiv2::Image::AutoPtr image;
        double shape = 0;
        QByteArray metadata; // what Exiv2 reads in place: alive as long as the image
        if (head.startsWith("\xff\xd8")) {
            // The segments before the first scan hold the metadata and the Exif thumbnail.
            metadata = jpegHeadOf(file, head, kLongestHead);
            if (metadata.isEmpty())
                return {};
            // A packet too large to read is hidden from Exiv2, as a whole file's reading hides it.
            if (std::optional<LargeXmp> large = hideLargeXmp(metadata))
                metadata = std::move(large->hidden);
            image = Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte *>(metadata.constData()), long(metadata.size()));
            image->readMetadata();
            if (image->pixelHeight() > 0)
                shape = double(image->pixelWidth()) / image->pixelHeight();
        } else if (head.startsWith("II") || head.startsWith("MM")) {
            // Exiv2 would read a packet too large to read with the directories: the whole
            // file's reading, which hides it, takes that file.
            if (tiffHoldsLargeXmp(file))
                return {};
            // Exiv2 maps the file and reads only the directories and the preview it is asked
            // for.
            image = Exiv2::ImageFactory::open(QFile::encodeName(file.fileName()).toStdString());
            image->readMetadata();
            // The largest preview has the sensor's shape.
            const Exiv2::PreviewPropertiesList all =
                Exiv2::PreviewManager(*image).getPreviewProperties();
            if (!all.empty() && all.back().height_ > 0)
                shape = double(all.back().width_) / all.back().height_;
        } else {
            return {};
        }
        const QImage preview = embeddedPreview(*image, maxSide, enough, shape);
        if (preview.isNull())
            return {};
        return fittedUpright(preview, maxSide, statedOrientation(image->exifData()).value_or(1));
    } catch (const std::exception &e) {
        qCInfo(lcPlatform) << "no preview read from the file's head:" << e.what();
        return {};
    }
}

QImage ImageSource::thumbnail(int maxSide, int enough) const {
    if (!isValid())
        return {};
    WindowThread::decoderStarts("the picture decoder");
    if (d->type.startsWith(QLatin1String("public.he")) || d->type == QLatin1String("public.avif"))
        return heifThumbnail(d->heif.get(), d->data, maxSide);
    QImage image;
    try {
        if (d->image.get()) {
            // The previews are found through the metadata, which the source keeps apart.
            d->image->setExifData(d->exif);
            d->image->setXmpData(d->xmp);
            const double width = d->topLevel.value(QStringLiteral("PixelWidth")).toDouble();
            const double height = d->topLevel.value(QStringLiteral("PixelHeight")).toDouble();
            image = embeddedPreview(*d->image, maxSide, enough, height > 0 ? width / height : 0);
            d->image->clearExifData();
            d->image->clearXmpData();
        }
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "embedded preview unreadable:" << e.what();
        image = QImage(); // a broken preview: decode the image itself instead
    }
    if (image.isNull())
        image = decodeScaled(d->data, maxSide);
    return fittedUpright(image, maxSide,
                         d->topLevel.value(QStringLiteral("Orientation"), 1).toInt());
}

QString ImageSource::suffixOfType(const QString &type) {
    static const QHash<QString, QString> suffixes = {
        {QStringLiteral("public.jpeg"), QStringLiteral("jpg")},
        {QStringLiteral("public.tiff"), QStringLiteral("tif")},
        {QStringLiteral("public.png"), QStringLiteral("png")},
        {QStringLiteral("org.webmproject.webp"), QStringLiteral("webp")},
        {QStringLiteral("public.heic"), QStringLiteral("heic")},
        {QStringLiteral("public.heif"), QStringLiteral("heif")},
        {QStringLiteral("com.adobe.raw-image"), QStringLiteral("dng")},
        {QStringLiteral("com.nikon.raw-image"), QStringLiteral("nef")},
        {QStringLiteral("com.canon.cr2-raw-image"), QStringLiteral("cr2")},
        {QStringLiteral("com.canon.cr3-raw-image"), QStringLiteral("cr3")},
        {QStringLiteral("com.canon.crw-raw-image"), QStringLiteral("crw")},
        {QStringLiteral("com.sony.arw-raw-image"), QStringLiteral("arw")},
        {QStringLiteral("com.olympus.raw-image"), QStringLiteral("orf")},
        {QStringLiteral("com.fuji.raw-image"), QStringLiteral("raf")},
        {QStringLiteral("com.panasonic.rw2-raw-image"), QStringLiteral("rw2")},
        {QStringLiteral("com.pentax.raw-image"), QStringLiteral("pef")},
        {QStringLiteral("com.minolta.raw-image"), QStringLiteral("mrw")}};
    return suffixes.value(type, QStringLiteral("tif"));
}
