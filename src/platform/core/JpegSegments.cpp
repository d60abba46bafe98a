#include "platform/core/JpegSegments.h"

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
