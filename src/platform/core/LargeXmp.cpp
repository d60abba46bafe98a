#include "platform/core/LargeXmp.h"

#include "platform/core/JpegSegments.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cstring>
#include <zlib.h>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The RDF frame, namespaces and the like: no entries of Exiv2's.
bool isFrameName(std::string_view n) {
    return n.substr(0, 4) == "rdf:" || n.substr(0, 6) == "xmlns:" || n == "xmlns" ||
           n.substr(0, 4) == "xml:" || n.substr(0, 2) == "x:";
}

} // namespace

bool xmpPacketTooLarge(std::string_view packet) {
    if (qsizetype(packet.size()) > kXmpLargestPacket)
        return true;
    // Every start tag but those of the RDF frame and of list items, and every attribute but
    // the RDF and namespace ones: an over-count of what Exiv2 keeps as entries. Each byte is
    // looked at once, and the count stops as soon as it is over.
    int entries = 0;
    const char *p = packet.data();
    const char *const end = p + packet.size();
    while (p < end) {
        const char *open = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!open)
            break;
        p = open + 1;
        if (p >= end || *p == '/' || *p == '?' || *p == '!')
            continue;
        const bool rdf = end - p >= 4 && std::memcmp(p, "rdf:", 4) == 0;
        if (!rdf && !(end - p >= 2 && std::memcmp(p, "x:", 2) == 0) && ++entries > kXmpMostEntries)
            return true;
        // Its attributes, up to the tag's end: a name, '=', a quoted value, whose '=' and '>'
        // are text. A '=' without a name counts as an attribute, as malformed text may have
        // any number of them.
        std::string_view name;
        while (p < end && *p != '>') {
            const char c = *p;
            if (c == '\'' || c == '"') {
                const void *closing = std::memchr(p + 1, c, size_t(end - p - 1));
                p = closing ? static_cast<const char *>(closing) + 1 : end;
                name = {};
            } else if (c == '=') {
                if (!isFrameName(name) && ++entries > kXmpMostEntries)
                    return true;
                name = {};
                ++p;
            } else if (isBlank(c) || c == '/') {
                ++p;
            } else {
                const char *start = p;
                while (p < end && !isBlank(*p) && *p != '=' && *p != '>' && *p != '/' &&
                       *p != '\'' && *p != '"')
                    ++p;
                name = std::string_view(start, size_t(p - start));
            }
        }
    }
    return false;
}

QString largeXmpNote(qsizetype bytes) {
    return QCoreApplication::translate("LargeXmp", "too large to show (%1 bytes)").arg(bytes);
}

namespace {

std::string_view viewOf(QByteArrayView bytes) {
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// JPEG: the standard XMP segment, renamed to an application segment no reader reads.
std::optional<LargeXmp> inJpeg(const QByteArray &file) {
    const JpegLayout layout = jpegLayout(file);
    const JpegSegment *segment = layout.first(JpegSegment::Kind::Xmp);
    if (!segment)
        return std::nullopt;
    // The packet follows the segment's name and its NUL.
    const QByteArrayView payload = JpegLayout::payload(file, *segment);
    const std::string_view packet = viewOf(payload.sliced(payload.indexOf('\0') + 1));
    if (!xmpPacketTooLarge(packet))
        return std::nullopt;
    LargeXmp out{file, std::string(packet)};
    out.hidden[segment->offset + 1] = char(0xef);
    return out;
}

// The text of a PNG's iTXt chunk of XMP, inflated when it is compressed; none when the chunk
// holds no XMP or cannot be read.
struct PngPacket {
    std::string text;
    // A compressed chunk may inflate to any size: past a bound no packet reaches, `text` holds
    // what came before it, and the packet is over the limits whatever else it holds.
    bool pastBound = false;
};

std::optional<PngPacket> pngPacket(const char *data, qsizetype size) {
    static const char kKeyword[] = "XML:com.adobe.xmp";
    const qsizetype keyword = qsizetype(sizeof kKeyword); // with its NUL
    if (size < keyword + 2 || std::memcmp(data, kKeyword, size_t(keyword)) != 0)
        return std::nullopt;
    const bool compressed = data[keyword] != 0;
    qsizetype at = keyword + 2;
    for (int field = 0; field < 2; ++field) { // language tag, translated keyword
        const void *nul = std::memchr(data + at, 0, size_t(size - at));
        if (!nul)
            return std::nullopt;
        at = static_cast<const char *>(nul) - data + 1;
    }
    if (!compressed)
        return PngPacket{std::string(data + at, size_t(size - at))};
    constexpr size_t kBound = size_t(64) << 20;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    PngPacket packet;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + at));
    z.avail_in = uInt(size - at);
    char buffer[65536];
    int rc = Z_OK;
    while (rc == Z_OK && packet.text.size() <= kBound) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        packet.text.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    packet.pastBound = rc == Z_OK;
    if (rc != Z_STREAM_END && !packet.pastBound)
        return std::nullopt;
    return packet;
}

// PNG: the iTXt chunk of XMP, its type renamed to one no reader knows.
std::optional<LargeXmp> inPng(const QByteArray &file) {
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        if (qsizetype(length) > file.size() - at - 12)
            return std::nullopt;
        const char *type = file.constData() + at + 4;
        if (std::memcmp(type, "iTXt", 4) == 0) {
            if (std::optional<PngPacket> packet =
                    pngPacket(file.constData() + at + 8, qsizetype(length))) {
                if (!packet->pastBound && !xmpPacketTooLarge(packet->text))
                    return std::nullopt;
                LargeXmp out{file, std::move(packet->text)};
                std::memcpy(out.hidden.data() + at + 4, "kTXt", 4);
                return out;
            }
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

// WebP: the "XMP " chunk, renamed.
std::optional<LargeXmp> inWebp(const QByteArray &file) {
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const quint32 length = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (qsizetype(length) > file.size() - at - 8)
            return std::nullopt;
        if (std::memcmp(file.constData() + at, "XMP ", 4) == 0) {
            const std::string_view packet(file.constData() + at + 8, length);
            if (!xmpPacketTooLarge(packet))
                return std::nullopt;
            LargeXmp out{file, std::string(packet)};
            std::memcpy(out.hidden.data() + at, "XMPx", 4);
            return out;
        }
        at += 8 + qsizetype(length) + (length & 1);
    }
    return std::nullopt;
}

// The packet entry of a TIFF structure's first directory.
struct TiffPacket {
    qint64 entry = 0;  // where the entry lies
    qint64 offset = 0; // where the packet lies, and its length
    qint64 size = 0;
};

// The packet entry of a TIFF structure's first directory, read through `read(offset, size)`,
// which gives the bytes at that place (fewer where the file ends); none where it holds no
// packet longer than the four bytes the entry itself holds.
template <class Read> std::optional<TiffPacket> tiffPacketOf(qint64 fileSize, Read read) {
    const QByteArray header = read(0, 8);
    if (header.size() < 8)
        return std::nullopt;
    const bool little = header[0] == 'I';
    const auto u16 = [&](const QByteArray &b, qsizetype at) -> quint32 {
        return little ? qFromLittleEndian<quint16>(b.constData() + at)
                      : qFromBigEndian<quint16>(b.constData() + at);
    };
    const auto u32 = [&](const QByteArray &b, qsizetype at) -> quint32 {
        return little ? qFromLittleEndian<quint32>(b.constData() + at)
                      : qFromBigEndian<quint32>(b.constData() + at);
    };
    const qint64 ifd = u32(header, 4);
    if (ifd < 8 || ifd + 2 > fileSize)
        return std::nullopt;
    const QByteArray countBytes = read(ifd, 2);
    if (countBytes.size() < 2)
        return std::nullopt;
    const quint32 count = u16(countBytes, 0);
    const QByteArray entries = read(ifd + 2, qint64(count) * 12);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = qsizetype(i) * 12;
        if (entry + 12 > entries.size())
            return std::nullopt;
        if (u16(entries, entry) != 0x02bc)
            continue;
        const quint32 type = u16(entries, entry + 2);
        const quint32 items = u32(entries, entry + 4);
        if ((type != 1 && type != 2 && type != 7) || items <= 4)
            return std::nullopt; // a few bytes in the entry itself are no large packet
        const qint64 offset = u32(entries, entry + 8);
        if (qint64(items) > fileSize - offset)
            return std::nullopt;
        return TiffPacket{ifd + 2 + entry, offset, qint64(items)};
    }
    return std::nullopt;
}

// A TIFF structure: the packet entry of the first directory, its count set to none.
std::optional<LargeXmp> inTiff(const QByteArray &file) {
    const std::optional<TiffPacket> place =
        tiffPacketOf(file.size(), [&](qint64 at, qint64 size) { return file.mid(at, size); });
    if (!place)
        return std::nullopt;
    const std::string_view packet(file.constData() + place->offset, size_t(place->size));
    if (!xmpPacketTooLarge(packet))
        return std::nullopt;
    LargeXmp out{file, std::string(packet)};
    std::memset(out.hidden.data() + place->entry + 4, 0, 4);
    return out;
}

} // namespace

std::optional<std::string> pngXmpPacket(QByteArrayView data) {
    std::optional<PngPacket> packet = pngPacket(data.data(), data.size());
    if (!packet || packet->pastBound)
        return std::nullopt;
    return std::move(packet->text);
}

std::optional<LargeXmp> hideLargeXmp(const QByteArray &file) {
    if (file.startsWith("\xff\xd8"))
        return inJpeg(file);
    if (file.startsWith("\x89PNG\r\n\x1a\n"))
        return inPng(file);
    if (file.startsWith("RIFF") && file.mid(8, 4) == "WEBP")
        return inWebp(file);
    if (file.startsWith("II") || file.startsWith("MM"))
        return inTiff(file);
    return std::nullopt;
}

bool tiffHoldsLargeXmp(QIODevice &file) {
    const auto read = [&](qint64 at, qint64 size) {
        return file.seek(at) ? file.read(size) : QByteArray();
    };
    const std::optional<TiffPacket> place = tiffPacketOf(file.size(), read);
    if (!place)
        return false;
    if (place->size > kXmpLargestPacket)
        return true;
    const QByteArray packet = read(place->offset, place->size);
    return xmpPacketTooLarge(viewOf(packet));
}
