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

// Every one of the above, made from the fixtures, in `folder`.
QStringList all(const QString &folder);

} // namespace CraftedFiles
