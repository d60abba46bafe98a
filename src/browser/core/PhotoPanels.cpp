#include "browser/core/PhotoPanels.h"

#include "base/Coordinates.h"

#include "base/FileTypes.h"
#include "base/SharedHelpers.h"
#include "browser/core/DisplayValues.h"
#include "platform/core/FileDates.h"
#include "platform/core/ImageSource.h"
#include "platform/core/RawTemporary.h"
#include "platform/core/RegularFile.h"
#include "platform/core/VideoMetadata.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

bool isDictionary(const QVariant &value) {
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

QVariantMap dictionaryOf(const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap out;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    return value.toMap();
}

// Binary data reads like the platform prints it: hex in groups of four bytes.
QString dataText(const QByteArray &bytes) {
    QString out = QStringLiteral("<");
    const QString hex = QString::fromLatin1(bytes.toHex());
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += hex.mid(i, 8);
    }
    return out + QLatin1Char('>');
}

QString field(const QVariantMap &dict, const char *key) {
    const auto it = dict.constFind(QLatin1String(key));
    return it == dict.cend() ? QString(QLatin1String("")) : propertyValueText(it.value());
}

// A measured number of the edit sheet as a person reads it and types it back: a plain decimal
// of three significant digits, trailing zeros dropped (an APEX aperture of 2.2750070442378134
// reads 2.28, an exposure of 0.00130039 reads 0.0013, an F-number of 2.2 stays 2.2). Texts and
// whole numbers stay as the file has them.
QString measuredField(const QVariantMap &dict, const char *key) {
    const auto it = dict.constFind(QLatin1String(key));
    if (it == dict.cend())
        return QString(QLatin1String(""));
    const QVariant &value = it.value();
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return propertyValueText(value);
    const double number = value.toDouble();
    if (!std::isfinite(number) || number == 0.0)
        return propertyValueText(value);
    const int magnitude = int(std::floor(std::log10(std::abs(number))));
    return fixedTrimmed(number, std::clamp(2 - magnitude, 0, 12));
}

// The platform's decimal text of a double: six places.
QString decimalText(double value) {
    return QString::asprintf("%f", value);
}

// A file date as the user's clock showed it.
QString dateText(const QDateTime &date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString propertyValueText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts << propertyValueText(element);
        return parts.join(QLatin1Char(','));
    }
    case QMetaType::QByteArray:
        return dataText(value.toByteArray());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // Plain decimals, as a photographer reads them: 0.0005, never 5e-04.
        return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return QString(QLatin1String(""));
    default:
        return value.toString();
    }
}

QList<PropertyNode> propTree(const QVariantMap &dictionary) {
    QList<PropertyNode> nodes;
    // QVariantMap iterates its keys in ascending string order already.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        PropertyNode node;
        node.key = shownValueText(it.key());
        if (isDictionary(it.value())) {
            node.isDictionary = true;
            node.value = QString(QLatin1String(""));
            node.children = propTree(dictionaryOf(it.value()));
        } else {
            node.value = shownValueText(displayValueText(it.key(), it.value()));
        }
        nodes.append(node);
    }
    return nodes;
}

QString lensModelFieldText(const QVariantMap &properties) {
    const QString model =
        field(dictionaryOf(properties.value(QStringLiteral("{Exif}"))), "LensModel");
    if (!model.isEmpty())
        return model;
    const QVariantMap exifAux = dictionaryOf(properties.value(QStringLiteral("{ExifAux}")));
    return exifAux.contains(QStringLiteral("LensModel")) ? field(exifAux, "LensModel") : model;
}

void fillPanelsFromProperties(LocalPhotoPanels &p, const QVariantMap &properties) {
    p.currentExifDictionary = properties;
    p.propertyTree = propTree(properties);

    const QVariantMap exif = dictionaryOf(properties.value(QStringLiteral("{Exif}")));
    const QVariantMap tiff = dictionaryOf(properties.value(QStringLiteral("{TIFF}")));
    const QVariantMap gps = dictionaryOf(properties.value(QStringLiteral("{GPS}")));
    const QVariantMap iptc = dictionaryOf(properties.value(QStringLiteral("{IPTC}")));
    // A "{GPS}" with an altitude, a datum or stamps alone is no position: nothing to map.
    const SignedGpsCoordinates c = signedCoordinates(gps);
    p.bMapPreview = c.latitude && c.longitude;
    if (p.bMapPreview) {
        p.latitude = *c.latitude;
        p.longitude = *c.longitude;
        // Any position but the null island has a place name, west and south included.
        p.startsGeocoding = p.latitude != 0.0 || p.longitude != 0.0;
    }

    const QString pw = QStringLiteral("PixelWidth"), ph = QStringLiteral("PixelHeight");
    if (properties.contains(pw) && properties.contains(ph))
        p.photoImageSizeText = propertyValueText(properties.value(pw)) + QStringLiteral(" x ") +
                               propertyValueText(properties.value(ph));
    // Named as the edit sheet shows it; a photo that states none shows nothing rather than
    // the 0 that no photo can hold.
    p.oldimageOrientationStr =
        orientationFieldText(properties.value(QStringLiteral("Orientation")));

    // Camera date: the first checked Exif date, else the unchecked TIFF one.
    const QString original = field(exif, "DateTimeOriginal");
    const QString digitized = field(exif, "DateTimeDigitized");
    QString cameraDate = QLatin1String("");
    QString cameraZone; // the offset the camera wrote beside the date it chose
    if (CheckDateFormatWithDateString(original)) {
        cameraDate = original;
        cameraZone = field(exif, "OffsetTimeOriginal");
    } else if (CheckDateFormatWithDateString(digitized)) {
        cameraDate = digitized;
        cameraZone = field(exif, "OffsetTimeDigitized");
    }
    if (cameraDate.isEmpty() && tiff.contains(QStringLiteral("DateTime"))) {
        cameraDate = field(tiff, "DateTime");
        cameraZone = field(exif, "OffsetTime");
    }
    p.oldCameraDateStr = cameraDate;
    p.photoModDateText = exifDateDisplayText(cameraDate, cameraZone);
    p.photoExposureText = exposureSummaryText(exif);

    p.oldlensMakeStr = field(exif, "LensMake");
    p.oldlenModelStr = field(exif, "LensModel");
    p.oldCommentStr = field(exif, "UserComment");
    p.oldlensSerialNumStr = field(exif, "LensSerialNumber");
    QString iso = field(exif, "ISOSpeedRatings");
    iso.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
    p.oldimageISOSpeedStr = iso;
    p.oldimageFNumberStr = measuredField(exif, "FNumber");
    p.oldimageFlen35mmStr = field(exif, "FocalLenIn35mmFilm");
    p.oldimageBrightStr = measuredField(exif, "BrightnessValue");
    p.oldimageApertureStr = measuredField(exif, "ApertureValue");
    p.oldimageWhiteBalanceStr = whiteBalanceFieldText(exif.value(QStringLiteral("WhiteBalance")));
    p.oldimageExpotimeStr = exposureTimeFieldText(exif.value(QStringLiteral("ExposureTime")));

    // The remembered lens model predates this fallback, so the edit sheet sees it as changed.
    p.lensModelFieldText = lensModelFieldText(properties);
    p.photoLensInfoText = p.lensModelFieldText;

    p.oldArtistStr = field(tiff, "Artist");
    p.oldImageDescStr = field(tiff, "ImageDescription");
    p.oldCopyrightStr = field(tiff, "Copyright");
    p.oldCameraMakeStr = field(tiff, "Make");
    p.oldCameraModeStr = field(tiff, "Model");
    p.photoDPIText = p.oldCameraModeStr;

    p.oldGpsAitStr = field(gps, "Altitude");
    p.oldGpsLatiStr = gps.contains(QStringLiteral("Latitude")) ? decimalText(p.latitude)
                                                               : QString(QLatin1String(""));
    p.oldGpsLongtStr = gps.contains(QStringLiteral("Longitude")) ? decimalText(p.longitude)
                                                                 : QString(QLatin1String(""));

    p.oldKeywordStr = field(iptc, "Keywords");
    p.oldTitleStr = field(iptc, "ObjectName");
    p.photoTitleText = p.oldTitleStr;
}

namespace {
// The information lines of the item's own file, also for a RAW, a video or an unreadable file.
void describeFile(LocalPhotoPanels &p, const IKImageItem &item) {
    p.currentFileName = item.fileName;
    p.photoNameText = item.fileName;
    const QFileInfo info(item.currentPath());
    if (!info.exists())
        return;
    const QDateTime created = FileDates::creationDate(item.currentPath());
    if (created.isValid())
        p.photoCreateDateText = dateText(created);
    const qint64 size = info.size();
    p.photoFileSizeText = QStringLiteral("%1 (%2 bytes)")
                              .arg(sizeToUnitString(static_cast<uint64_t>(size)))
                              .arg(size);
}
// The first of `keys` the container names, as FFmpeg reads its metadata items.
QString videoItem(const QList<QPair<QString, QString>> &items,
                  std::initializer_list<const char *> keys) {
    for (const char *key : keys)
        for (const auto &[name, value] : items)
            if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0 && !value.isEmpty())
                return value;
    return QString();
}

// What a video holds of a photo's values, in the dictionaries a photo holds them in: its
// camera date (the wall clock of its zone), title, artist and position, so that the panels
// and the edit sheet read them alike.
QVariantMap videoProperties(const QList<QPair<QString, QString>> &items, const QDateTime &taken) {
    QVariantMap properties;
    if (taken.isValid()) {
        const QString wallClock = taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        properties.insert(QStringLiteral("{Exif}"),
                          QVariantMap{{QStringLiteral("DateTimeOriginal"), wallClock},
                                      {QStringLiteral("DateTimeDigitized"), wallClock}});
    }
    // The QuickTime item list's own entries first, as the writers keep them.
    const QString title = videoItem(items, {"title", "com.apple.quicktime.title"});
    if (!title.isEmpty())
        properties.insert(QStringLiteral("{IPTC}"),
                          QVariantMap{{QStringLiteral("ObjectName"), title}});
    const QString artist = videoItem(items, {"artist", "com.apple.quicktime.artist"});
    if (!artist.isEmpty())
        properties.insert(QStringLiteral("{TIFF}"),
                          QVariantMap{{QStringLiteral("Artist"), artist}});
    const std::optional<Iso6709Position> where =
        iso6709Position(videoItem(items, {"com.apple.quicktime.location.ISO6709", "location"}));
    if (where)
        properties.insert(QStringLiteral("{GPS}"),
                          gpsPositionValues(where->latitude, where->longitude, where->altitude));
    return properties;
}

// A video's values, its camera date (its creation date on the clock of the zone it names,
// with that zone's offset) and the size of its picture as shown.
void describeVideo(LocalPhotoPanels &p, const QString &path) {
    // One opening of the container serves every line.
    const VideoMetadata::Header header = VideoMetadata::readHeader(path);
    const QDateTime taken = VideoMetadata::creationDateInItsZone(header.items);
    // The edit sheet opens on them, so that an apply rewrites only what the user changed; the
    // panels and the tree, which show a photo's dictionaries, stay empty.
    LocalPhotoPanels video;
    fillPanelsFromProperties(video, videoProperties(header.items, taken));
    p.oldTitleStr = video.oldTitleStr;
    p.oldArtistStr = video.oldArtistStr;
    p.oldCameraDateStr = video.oldCameraDateStr;
    p.oldGpsLatiStr = video.oldGpsLatiStr;
    p.oldGpsLongtStr = video.oldGpsLongtStr;
    p.oldGpsAitStr = video.oldGpsAitStr;
    if (taken.isValid()) {
        const int offset = taken.offsetFromUtc();
        p.photoModDateText =
            taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
            QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                              std::abs(offset) % 3600 / 60);
    }
    const QSize &size = header.pictureSize;
    if (!size.isEmpty())
        p.photoImageSizeText = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}
} // namespace

LocalPhotoPanels panelsWhileReading(const IKImageItem &item) {
    LocalPhotoPanels p;
    p.currentFileName = item.fileName;
    p.photoNameText = item.fileName;
    p.currentChooseFilePath = item.currentPath();
    p.photoTitleText = QCoreApplication::translate("PhotoPanels", "Reading…");
    return p;
}

LocalPhotoPanels describeLocalPhoto(const IKImageItem &item) {
    LocalPhotoPanels p;
    describeFile(p, item);
    QString path = item.currentPath();
    // A video holds no photo properties, and reading it whole would only cost memory: its
    // container tells when it was taken and its picture's size.
    if (GetViedoType(path) >= 0) {
        p.currentChooseFilePath = path;
        describeVideo(p, path);
        return p;
    }
    if (!RegularFile::isRegular(path)) {
        p.currentChooseFilePath = path;
        return p;
    }
    const QString rawPath = path;
    if (GetSupportRAWImageType(path) >= 0)
        path = GetJPGImageFromRAWPhotowithImagePath(path);
    p.currentChooseFilePath = path;

    // Only a regular file is opened: reading a FIFO would never end.
    const std::optional<QByteArray> read = RegularFile::readAll(path);
    if (!read)
        return p;
    const QByteArray &bytes = *read;
    ImageSource source(bytes);
    if (bytes.isEmpty() || !source.isValid())
        return p;
    p.readable = true;

    QVariantMap properties = source.properties(0);
    if (properties.isEmpty()) {
        // A second source by path tells TIFF-based RAWs apart by their extension.
        const ImageSource byPath = ImageSource::fromPath(path);
        if (byPath.isValid())
            properties = byPath.properties(0);
    }
    // The stand-in JPEG is the RAW's preview: the photo's size is the RAW's own.
    if (path != rawPath) {
        const ImageSource raw = ImageSource::fromPath(rawPath);
        const QVariantMap rawProperties = raw.properties(0);
        for (const char *key : {"PixelWidth", "PixelHeight"})
            if (rawProperties.contains(QLatin1String(key)))
                properties.insert(QLatin1String(key), rawProperties.value(QLatin1String(key)));
    }
    fillPanelsFromProperties(p, properties);
    return p;
}
