#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// A JPEG file as its segments: what comes before the first scan, each segment named by what
// it holds, and the scan with everything after it, which no metadata edit touches.
struct JpegSegment {
    enum class Kind { Exif, Xmp, XmpExtension, Icc, Photoshop, Comment, Picture, Other };
    unsigned char marker = 0;
    qsizetype offset = 0; // of its 0xFF
    qsizetype size = 0;   // marker, length and payload
    Kind kind = Kind::Other;
};

struct JpegLayout {
    std::vector<JpegSegment> segments; // after the start marker, up to the first scan
    qsizetype scan = -1; // where the first start-of-scan marker lies; -1: not a clean JPEG

    bool isValid() const { return scan > 0; }
    // The payload of a segment, past its length.
    static QByteArrayView payload(const QByteArray &file, const JpegSegment &segment);
    // The first segment of `kind`; null when none.
    const JpegSegment *first(JpegSegment::Kind kind) const;
};

// The layout of a JPEG, when every segment before its first scan has a length inside the file.
JpegLayout jpegLayout(const QByteArray &file);

// The TIFF data of the first Exif segment, its header on; empty when there is none.
QByteArrayView jpegExifTiff(const QByteArray &file, const JpegLayout &layout);
// The text of the standard XMP segment; empty when there is none.
QByteArray jpegXmpPacket(const QByteArray &file, const JpegLayout &layout);
// The Photoshop resources of every Photoshop segment, joined as readers join them.
QByteArray jpegPhotoshopResources(const QByteArray &file, const JpegLayout &layout);
// The ICC profile, its chunks joined in their order.
QByteArray jpegIccProfile(const QByteArray &file, const JpegLayout &layout);

// The images a Multi-Picture segment (APP2 "MPF") lists. Their offsets count from the
// segment's own header, so a segment that grows or shrinks between it and the scan moves every
// image after the first away from where the index says it lies.
struct MpfImage {
    qsizetype sizeAt = 0, offsetAt = 0; // where its size and offset fields lie in the file
    quint32 size = 0, offset = 0;       // offset 0: the first image, the file itself
};
struct MpfIndex {
    qsizetype base = 0; // where offsets count from
    bool bigEndian = false;
    std::vector<MpfImage> images;
};
// The index of the first MPF segment; none when there is none or it does not read.
std::optional<MpfIndex> jpegMpfIndex(const QByteArray &file, const JpegLayout &layout);
// Sets the index of `written`, a copy of `source` whose segments before the scan were
// rewritten, the picture and all after it kept, to where the images lie in it.
void followMpfImages(const QByteArray &source, QByteArray &written);

// The segments that make a JPEG's metadata blocks, each whole.
QByteArray jpegExifSegment(QByteArrayView tiff);
QByteArray jpegXmpSegment(const QByteArray &packet);
// Photoshop resources in as many segments as they need.
QByteArray jpegPhotoshopSegments(const QByteArray &resources);
// The largest payload a segment takes.
inline constexpr qsizetype kJpegSegmentRoom = 65533;
