#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class ImageSource;
class WriteCheck;

// Writes a copy of a source image with changed metadata into a byte buffer. The pixels are never
// re-encoded: the source's bytes are copied and only their metadata blocks rewritten, so the
// destination's type must be the source's own.
//
// Property maps are merged onto the source's metadata: a null QVariant removes a key (or, for a
// dictionary key such as "{GPS}", the whole section); a dictionary given as a map replaces the
// keys of that section that this layer knows, leaving keys it does not know (maker notes, other
// XMP) and sections not given alone. Destination-wide properties apply before the frame's.
class ImageDestination {
  public:
    ImageDestination(QByteArray *output, const QString &type, int frameCount);
    ~ImageDestination();
    ImageDestination(const ImageDestination &) = delete;
    ImageDestination &operator=(const ImageDestination &) = delete;

    // The type identifiers this layer can write.
    static QStringList typeIdentifiers();

    // A camera RAW photo (`suffix`: its extension, "NEF", "CR2", "DNG"...) with `properties`
    // merged onto its own as a destination merges them, written as the RAW it is: within its
    // own structure where it is built on TIFF, else by exiftool; pixels, previews and maker
    // notes stay, and IPTC values go to their XMP counterparts where the file has no IPTC block.
    // Like every write, the result is compared with `check` (the source as read again from
    // its file; the source's own bytes when none). False with *error (nothing in *output) when
    // no road keeps everything.
    static bool rewriteCameraRaw(const ImageSource &source, const QString &suffix,
                                 const QVariantMap &properties, QByteArray *output, QString *error,
                                 std::shared_ptr<const WriteCheck> check = {});

    // A new file made from `original`'s pixels (`encoded`: a JPEG, PNG or TIFF this program just
    // encoded, `pixels` its size) takes the photo's metadata: all of it, or without the Exif and
    // GPS dictionaries and their XMP copies; the orientation becomes upright, the Exif pixel
    // size the new one, and the Exif thumbnail stays behind. Written by Exiv2, else by
    // exiftool, the result is compared with the photo like every write: the metadata must
    // read back as carried. False with *error when neither keeps it.
    static bool carryMetadata(const ImageSource &original, QByteArray *encoded,
                              bool withoutExifAndGps, QSize pixels, QString *error);

    bool isValid() const;
    void setProperties(const QVariantMap &properties);
    // The source to compare the written file with, as read again from its file; without one,
    // the source's own bytes, which no writer is handed.
    void setSourceCheck(std::shared_ptr<const WriteCheck> check);
    // The extension of the source's file, by which exiftool knows its kind.
    void setSuffix(const QString &suffix);
    void addImageFromSource(const ImageSource &source, int index, const QVariantMap &properties);
    // A JPEG's output then holds only its rewritten segments, up to the scan's marker, and
    // pictureOffset() says where in the source the picture that follows them unchanged
    // starts: a caller that writes both parts saves a copy of the picture.
    void keepPictureApart();
    // -1 when the output is the whole file.
    qsizetype pictureOffset() const;
    // Builds the output: the edit made once on the photo's metadata, written within the file's
    // own structure where it can be (nothing else moves), else by Exiv2, else by exiftool; each
    // result compared with the source, the first that keeps all the edit did not change taken.
    // On failure the output is left empty and errorString() says what would have been lost.
    bool finalize();
    QString errorString() const;

  private:
    struct Private;
    std::unique_ptr<Private> d;
};
