#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class ImageSource;

// A camera RAW edited as the RAW itself: `working` (the photo's properties after the change)
// written into its own file structure, first by Exiv2 where it writes the kind, then by
// exiftool. A result counts only once exiftool finds every maker-note tag and the bytes of the
// sensor data as they were. Empty with *why when neither writer keeps them; the caller then
// takes another road. `suffix` is the RAW's extension, by which exiftool knows its kind.
QByteArray editRawInPlace(const ImageSource &source, const QString &suffix,
                          const QVariantMap &working, QString *why);

// Whether `written` still holds `original`'s maker note (every tag and value but the offsets,
// which move with the blocks) and its sensor data byte for byte: the strips and tiles of
// every image directory, or the media data of an ISO media file such as a CR3.
bool keepsMakerNoteAndSensorData(const QByteArray &original, const QByteArray &written,
                                 const QString &suffix, QString *why);
