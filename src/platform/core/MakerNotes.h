#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A camera's maker note is a block of its own inside the Exif data, and many makers count the
// offsets inside it from the start of the Exif data rather than from the note: such a note
// stays readable only where it was, or when a writer that knows the maker moves its offsets
// along. These helpers tell whether a rewrite left the note where it was, and, when it moved,
// whether every value in it still reads as before.

// Where the maker note lies in a JPEG's or TIFF's Exif data: its offset from the TIFF header
// and its bytes. None when the file has no maker note, or its Exif data is not where a JPEG
// or TIFF keeps it.
struct MakerNotePlace {
    qint64 offset = 0;
    QByteArray bytes;
    bool operator==(const MakerNotePlace &) const = default;
};
std::optional<MakerNotePlace> makerNotePlace(const QByteArray &file);

// Compares what exiftool reads of the maker notes of two files of the same kind (`suffix`: the
// extension exiftool should take them for), leaving out the offsets that may move with the
// note, and whether the rewritten file has more problems than the original. True when they
// agree; otherwise false with *why saying what differs, or what could not be checked.
// `afterSuffix`, when given, is the kind of the second file where it is of another.
bool makerNotesKept(const QByteArray &before, const QByteArray &after, const QString &suffix,
                    QString *why, const QString &afterSuffix = QString());
