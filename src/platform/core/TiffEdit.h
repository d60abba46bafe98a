#pragma once

#include <QByteArray>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <optional>

// Edits a TIFF structure (a TIFF or TIFF-based RAW file, or the Exif block of a JPEG or PNG)
// the way a careful hand would: an entry whose value changes is written where it was, or, when
// it no longer fits, at the end; a directory that gains entries is written anew at the end and
// the one pointer to it changes. Nothing else moves, so every offset into the structure, a
// maker note's included, stays true. The bytes a change leaves behind are zeroed: a removed
// position or an old title is not left in the file.
//
// Only the standard directories are edited: IFD0 ("Image"), IFD1 ("Thumbnail"), the Exif
// directory ("Photo"), the GPS directory ("GPSInfo") and the interoperability directory
// ("Iop"). An edit that reaches any other directory is refused, and the caller takes
// another road.
class TiffEdit {
  public:
    explicit TiffEdit(QByteArray tiff);

    // False when the bytes are no TIFF structure whose standard directories read cleanly.
    bool isValid() const;
    Exiv2::ByteOrder byteOrder() const;

    // Applies what differs between `before` (as read from these bytes) and `after` in the
    // standard directories: entries changed, added or removed, the GPS or Exif directory made
    // or removed whole (the Exif directory with its maker note). Entries that only say where
    // something lies (the directories' pointers, "Exif.MakerNote.*") are ours to keep, as are
    // the XMP and IPTC entries of IFD0, which setEntry() writes. False with *why when the
    // edit reaches a directory this cannot edit.
    bool apply(const Exiv2::ExifData &before, const Exiv2::ExifData &after, QString *why);

    // Sets (or, with empty bytes, removes) IFD0's entry `tag`, of `type` (a TIFF type code) and
    // `count` values, to `value`, stored in the structure's byte order already.
    bool setEntry(uint16_t tag, uint16_t type, uint32_t count, const QByteArray &value,
                  QString *why);
    // The bytes of IFD0's entry `tag` as stored; none when it has none.
    std::optional<QByteArray> entry(uint16_t tag) const;

    QByteArray bytes() const;

    struct Private;

  private:
    std::shared_ptr<Private> d;
};
