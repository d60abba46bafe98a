#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <string>

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
} // namespace Exiv2

// What an edit asked to change in a photo: its Exif and IPTC entries by Exiv2's keys
// ("Exif.Image.Artist", "Iptc.Application2.ObjectName") and its XMP properties by
// xmpPropertyKey(). Everything else must read back as the source had it.
struct WriteIntent {
    std::set<std::string> entries;
    std::set<QString> xmp;
    bool iptc = false;       // the IPTC block changes: its charset and digest may follow
    bool newPicture = false; // the picture is made anew (a conversion): not compared
    // A new file, perhaps of another kind, takes the photo's metadata: that alone is compared.
    bool newFile = false;
};

// The intent of an edit, from a photo's metadata before it and after it (Exiv2's reading, or
// the lenient one of a packet Exiv2 refuses).
WriteIntent intentOf(const Exiv2::ExifData &exifBefore, const Exiv2::IptcData &iptcBefore,
                     const Exiv2::XmpData &xmpBefore, const Exiv2::ExifData &exifAfter,
                     const Exiv2::IptcData &iptcAfter, const Exiv2::XmpData &xmpAfter);

// The XMP properties that differ between two packets, as the comparison reads them.
std::set<QString> xmpChanges(const QByteArray &before, const QByteArray &after);

// The same comparison for a video (QuickTime, MPEG-4) that exiftool wrote with `assignments`
// ("-Group:Tag=value"): the media data byte for byte, and every tag exiftool reads that the
// assignments do not name, as it was. Empty when nothing else changed.
QStringList videoLossesIn(const QString &source, const QString &written,
                          const QStringList &assignments);

// The one comparison every write of a photo passes through, whatever wrote it: the written
// file against its source as the file on disk holds it. It knows how files are built (JPEG
// segments, PNG and WebP chunks, TIFF directories, ISO media items) but no camera maker and no
// program: every entry the edit was not asked to change must read back identical (Exif and
// IPTC entries by key, type, count and bytes, each maker-note entry Exiv2 lists, the XMP
// packet property by property, Photoshop resources, colour profile and other blocks by their
// bytes) and the picture must be the same bytes (scan, strips and tiles, sensor data, media
// items). A maker note that moved is also read by an outside reader (exiftool), which must
// find every value it found before: notes may count their offsets from anywhere.
class WriteCheck {
  public:
    // The source as the file at `path` holds it now, read again for the comparison; its
    // extension tells the outside reader the file's kind.
    static WriteCheck ofFile(const QString &path);
    // A source in memory, in a buffer no writer was handed; `suffix` as above.
    WriteCheck(const QByteArray &source, const QString &suffix);

    bool isValid() const;
    // Why the source cannot be compared with anything (its structure does not read).
    QString errorString() const;
    QByteArray source() const;

    // Each thing `written` would lose or change that `intent` did not ask for, in words for
    // the user ("its maker note would lose 63 values"); empty when it keeps everything.
    QStringList lossesIn(const QByteArray &written, const WriteIntent &intent) const;

    struct Snapshot;

  private:
    QByteArray bytes_;
    QString suffix_;
    std::shared_ptr<const Snapshot> snapshot_;
};
