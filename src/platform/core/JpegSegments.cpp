#include "platform/core/JpegSegments.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const char kExifId[] = "Exif\0\0";                                   // 6 bytes
const char kXmpId[] = "http://ns.adobe.com/xap/1.0/";                // and its NUL: 29 bytes
const char kXmpExtensionId[] = "http://ns.adobe.com/xmp/extension/"; // and its NUL
const char kIccId[] = "ICC_PROFILE";                                 // and its NUL: 12 bytes
const char kPhotoshopId[] = "Photoshop 3.0";                         // and its NUL: 14 bytes

bool startsWith(QByteArrayView payload, const char *id, qsizetype size) {
    return payload.size() >= size && std::memcmp(payload.data(), id, size_t(size)) == 0;
}

JpegSegment::Kind kindOf(unsigned char marker, QByteArrayView payload) {
    using K = JpegSegment::Kind;
    if (marker == 0xe1 && startsWith(payload, kExifId, 6))
        return K::Exif;
    if (marker == 0xe1 && startsWith(payload, kXmpId, sizeof(kXmpId)))
        return K::Xmp;
    if (marker == 0xe1 && startsWith(payload, kXmpExtensionId, sizeof(kXmpExtensionId)))
        return K::XmpExtension;
    if (marker == 0xe2 && startsWith(payload, kIccId, sizeof(kIccId)) && payload.size() >= 14)
        return K::Icc;
    if (marker == 0xed && startsWith(payload, kPhotoshopId, sizeof(kPhotoshopId)))
        return K::Photoshop;
    if (marker == 0xfe)
        return K::Comment;
    if (marker >= 0xe0 && marker <= 0xef)
        return K::Other;
    return K::Picture; // tables, frame headers and the like: part of how the picture decodes
}

QByteArray segment(unsigned char marker, QByteArrayView payload) {
    QByteArray out;
    out.reserve(payload.size() + 4);
    out.append(char(0xff));
    out.append(char(marker));
    const qsizetype length = payload.size() + 2;
    out.append(char((length >> 8) & 0xff));
    out.append(char(length & 0xff));
    out.append(payload);
    return out;
}

} // namespace

QByteArrayView JpegLayout::payload(const QByteArray &file, const JpegSegment &segment) {
    return QByteArrayView(file).sliced(segment.offset + 4, segment.size - 4);
}

const JpegSegment *JpegLayout::first(JpegSegment::Kind kind) const {
    for (const JpegSegment &s : segments)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

JpegLayout jpegLayout(const QByteArray &file) {
    JpegLayout layout;
    const auto *b = reinterpret_cast<const uchar *>(file.constData());
    const qsizetype n = file.size();
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8)
        return layout;
    qsizetype i = 2;
    while (i + 4 <= n && b[i] == 0xff) {
        const uchar marker = b[i + 1];
        if (marker == 0xda) {
            layout.scan = i;
            return layout;
        }
        if (marker == 0xff || marker == 0x00 || marker == 0x01 || marker == 0xd8 ||
            marker == 0xd9 || (marker >= 0xd0 && marker <= 0xd7))
            break;
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (length < 2 || i + 2 + length > n)
            break;
        JpegSegment s;
        s.marker = marker;
        s.offset = i;
        s.size = 2 + length;
        s.kind = kindOf(marker, QByteArrayView(file).sliced(i + 4, length - 2));
        layout.segments.push_back(s);
        i += 2 + length;
    }
    layout.segments.clear();
    return layout;
}

QByteArrayView jpegExifTiff(const QByteArray &file, const JpegLayout &layout) {
    const JpegSegment *exif = layout.first(JpegSegment::Kind::Exif);
    return exif ? JpegLayout::payload(file, *exif).sliced(6) : QByteArrayView();
}

QByteArray jpegXmpPacket(const QByteArray &file, const JpegLayout &layout) {
    const JpegSegment *xmp = layout.first(JpegSegment::Kind::Xmp);
    return xmp ? JpegLayout::payload(file, *xmp).sliced(sizeof(kXmpId)).toByteArray()
               : QByteArray();
}

QByteArray jpegPhotoshopResources(const QByteArray &file, const JpegLayout &layout) {
    QByteArray out;
    for (const JpegSegment &s : layout.segments)
        if (s.kind == JpegSegment::Kind::Photoshop)
            out += JpegLayout::payload(file, s).sliced(sizeof(kPhotoshopId));
    return out;
}

QByteArray jpegIccProfile(const QByteArray &file, const JpegLayout &layout) {
    // Chunks say their number; most files keep them in order, and readers join them so.
    QByteArray out;
    for (const JpegSegment &s : layout.segments)
        if (s.kind == JpegSegment::Kind::Icc)
            out += JpegLayout::payload(file, s).sliced(14);
    return out;
}

std::optional<MpfIndex> jpegMpfIndex(const QByteArray &file, const JpegLayout &layout) {
    const auto mpf = std::find_if(layout.segments.begin(), layout.segments.end(), [&](auto &s) {
        return s.marker == 0xe2 &&
               JpegLayout::payload(file, s).startsWith(QByteArrayView("MPF\0", 4));
    });
    if (mpf == layout.segments.end())
        return std::nullopt;
    MpfIndex index;
    index.base = mpf->offset + 8;
    const qsizetype end = mpf->offset + mpf->size;
    const auto *b = reinterpret_cast<const uchar *>(file.constData());
    if (end - index.base < 8 || !(b[index.base] == b[index.base + 1]) ||
        (b[index.base] != 'M' && b[index.base] != 'I'))
        return std::nullopt;
    index.bigEndian = b[index.base] == 'M';
    const auto u16 = [&](qsizetype at) {
        return index.bigEndian ? qFromBigEndian<quint16>(b + at)
                               : qFromLittleEndian<quint16>(b + at);
    };
    const auto u32 = [&](qsizetype at) {
        return index.bigEndian ? qFromBigEndian<quint32>(b + at)
                               : qFromLittleEndian<quint32>(b + at);
    };
    const qsizetype ifd = index.base + qsizetype(u32(index.base + 4));
    if (ifd < index.base + 8 || ifd + 2 > end)
        return std::nullopt;
    const int count = u16(ifd);
    for (int i = 0; i < count && ifd + 2 + 12 * (i + 1) <= end; ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        if (u16(entry) != 0xb002) // the MP entries, 16 bytes an image
            continue;
        const quint32 bytes = u32(entry + 4);
        const qsizetype at = bytes <= 4 ? entry + 8 : index.base + qsizetype(u32(entry + 8));
        if (at < index.base || at + qsizetype(bytes) > end)
            return std::nullopt;
        for (quint32 k = 0; k + 16 <= bytes; k += 16) {
            MpfImage image;
            image.sizeAt = at + k + 4;
            image.offsetAt = at + k + 8;
            image.size = u32(image.sizeAt);
            image.offset = u32(image.offsetAt);
            index.images.push_back(image);
        }
        return index;
    }
    return std::nullopt;
}

void followMpfImages(const QByteArray &source, QByteArray &written) {
    const JpegLayout before = jpegLayout(source), after = jpegLayout(written);
    if (!before.isValid() || !after.isValid())
        return;
    const std::optional<MpfIndex> was = jpegMpfIndex(source, before);
    const std::optional<MpfIndex> now = jpegMpfIndex(written, after);
    if (!was || !now || was->images.size() != now->images.size())
        return;
    // The first image grows with the segments; the others moved as the scan did from the index.
    const qint64 grown = qint64(after.scan) - before.scan;
    const qint64 moved = (qint64(after.scan) - now->base) - (qint64(before.scan) - was->base);
    const auto put = [&](qsizetype at, qint64 value) {
        if (value < 0 || value > 0xffffffffLL)
            return;
        auto *p = reinterpret_cast<uchar *>(written.data()) + at;
        if (now->bigEndian)
            qToBigEndian<quint32>(quint32(value), p);
        else
            qToLittleEndian<quint32>(quint32(value), p);
    };
    for (size_t i = 0; i < was->images.size(); ++i) {
        const MpfImage &image = was->images[i];
        if (image.offset == 0)
            put(now->images[i].sizeAt, qint64(image.size) + grown);
        else
            put(now->images[i].offsetAt, qint64(image.offset) + moved);
    }
}

QByteArray jpegExifSegment(QByteArrayView tiff) {
    QByteArray payload(kExifId, 6);
    payload.append(tiff);
    return segment(0xe1, payload);
}

QByteArray jpegXmpSegment(const QByteArray &packet) {
    QByteArray payload(kXmpId, sizeof(kXmpId));
    payload.append(packet);
    return segment(0xe1, payload);
}

QByteArray jpegPhotoshopSegments(const QByteArray &resources) {
    constexpr qsizetype room = kJpegSegmentRoom - qsizetype(sizeof(kPhotoshopId));
    QByteArray out;
    for (qsizetype at = 0; at < resources.size(); at += room) {
        QByteArray payload(kPhotoshopId, sizeof(kPhotoshopId));
        payload.append(resources.mid(at, room));
        out += segment(0xed, payload);
    }
    return out;
}
