#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files made from the camera fixtures the way other programs and damaged cards leave them, for
// the kinds of trouble a writer meets just beyond the fixtures. Each is written into `folder`
// and its path returned; empty when it could not be made.
namespace CraftedFiles {

// The XMP packet of a file as it holds it (exiftool's copy of the block).
QByteArray packetOf(const QString &path);

// A small uncompressed TIFF of Qt's making, with a title and an Exif date.
QString plainTiff(const QString &folder, const QString &name);
// `file` copied to `folder/name` with `packet` as its XMP, byte for byte.
QString withPacket(const QString &file, const QByteArray &packet, const QString &folder,
                   const QString &name);
// A JPEG whose maker-note entry `tag` (in the note's first directory) says one value fewer than
// it holds: a 5,304-byte entry becomes a 5,303-byte one, as some cameras write them.
QString withOddNoteEntry(const QString &jpeg, quint16 tag, const QString &folder,
                         const QString &name);
// A JPEG whose maker note has 16 bytes of its first directory's entries turned over, past
// its first four entries: the note still reads, in part.
QString withDamagedNote(const QString &jpeg, const QString &folder, const QString &name);
// A TIFF whose strip byte count reaches past the end of the file.
QString withStripBeyondTheEnd(const QString &tiff, const QString &folder, const QString &name);

// Layouts the fixtures lack, as other cameras and programs write them:
// `jpeg` with a Multi-Picture index (APP2 "MPF") after its Exif segment and before its other
// segments, naming a second JPEG appended after the first's end; its colour profile split over
// three segments, an unknown APP5 segment and a comment. The second image is `second()`.
QString withMultiPicture(const QString &jpeg, const QString &folder, const QString &name);
QByteArray second();
// A PNG of Qt's with Exif in an eXIf chunk, a colour profile, its XMP in a compressed iTXt
// chunk and a compressed text chunk.
QString pngWithCompressedXmp(const QString &folder, const QString &name);
// A big-endian TIFF of `pages` pages, with an entry no reader knows (0xc7f1) in its first
// page's directory, a colour profile, IPTC, XMP and Exif.
QString pagedTiff(const QString &folder, const QString &name, int pages = 2);
// A lossless WebP of Qt's, made extended by exiftool to hold Exif and XMP, with a chunk no
// reader knows of an odd length, padded.
QString webpWithOddChunk(const QString &folder, const QString &name);

// Every one of the above, made from the fixtures, in `folder`.
QStringList all(const QString &folder);

} // namespace CraftedFiles
