#include "platform/core/ImageDestination.h"

#include "base/Logging.h"
#include "platform/core/Exiv2Support.h"
#include "platform/core/ImagePropertyTables.h"
#include "platform/core/MakerNotes.h"
#include "platform/core/PngExif.h"
#include "platform/core/XmpPacketEdit.h"

#include <algorithm>

namespace {

const QStringList kWritable = {
    QStringLiteral("public.jpeg"), QStringLiteral("public.tiff"),
    QStringLiteral("public.png"),  QStringLiteral("org.webmproject.webp"),
    QStringLiteral("public.heic"), QStringLiteral("public.heif")};

bool applyProperties(Exiv2::ExifData &exif, Exiv2::IptcData &iptc, Exiv2::XmpData &xmp,
                     const QVariantMap &props, QString *error) {
    bool ok = true;
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("{Exif}") || key == QLatin1String("{TIFF}") ||
            key == QLatin1String("{GPS}"))
            ok = applyExifSection(exif, key, it.value(), error) && ok;
        else if (key == QLatin1String("{IPTC}"))
            ok = applyIptcSection(iptc, xmp, it.value(), error) && ok;
        else if (key == QLatin1String("{ExifAux}"))
            ok = applyExifAuxSection(xmp, it.value(), error) && ok;
        // Pixel size, depth, colour model and the like describe pixels we never touch.
    }
    // The top-level orientation goes last: a removed or replaced {TIFF}, which also holds
    // it, must not take the photo's orientation along.
    const auto orientation = props.constFind(QStringLiteral("Orientation"));
    if (orientation != props.cend())
        ok = applyExifKey(exif, {"Orientation", "Exif.Image.Orientation", ValueKind::Auto},
                          orientation.value(), error) &&
             ok;
    return ok;
}

// The position the XMP mirror compares the written one with. Where the photo's position lives
// in its XMP copies alone, a "{GPS}" handed back as it was read is taken out of `layers`: it is
// no position to add to Exif. One that differs, or a removed "{GPS}", moves or takes every
// copy along.
QVariantMap positionAsked(const Exiv2::ExifData &exif, const Exiv2::XmpData &xmp,
                          std::initializer_list<QVariantMap *> layers) {
    const QVariantMap inExif = gpsSection(exif);
    const QVariantMap asRead = photoGpsSection(exif, xmp);
    if (asRead == inExif)
        return inExif;
    bool asked = false;
    for (QVariantMap *layer : layers) {
        const auto it = layer->find(QStringLiteral("{GPS}"));
        if (it == layer->end())
            continue;
        if (!isNullValue(*it) && it->toMap() == asRead)
            layer->erase(it);
        else
            asked = true;
    }
    return asked ? asRead : inExif;
}

// The edit of both layers, with the XMP copies of what it changed following; false with
// *error when a value cannot be stored.
bool applyEdit(Exiv2::ExifData &exif, Exiv2::IptcData &iptc, Exiv2::XmpData &xmp,
               QVariantMap destinationProperties, QVariantMap frameProperties, QString *error) {
    const ExifDates datesBefore = exifDates(exif);
    const ExifTexts textsBefore = exifTexts(exif);
    const QVariantMap positionBefore =
        positionAsked(exif, xmp, {&destinationProperties, &frameProperties});
    if (!applyProperties(exif, iptc, xmp, destinationProperties, error) ||
        !applyProperties(exif, iptc, xmp, frameProperties, error))
        return false;
    mirrorExifDatesToXmp(datesBefore, exif, xmp);
    mirrorExifTextsToXmp(textsBefore, exif, xmp);
    mirrorPositionToXmp(positionBefore, exif, xmp);
    return true;
}

// The file an image wrote into its memory, copied out once, with room for `more` bytes.
QByteArray writtenFile(Exiv2::Image &image, qsizetype more) {
    Exiv2::BasicIo &io = image.io();
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), "");
    const long size = io.size();
    const Exiv2::byte *bytes = io.mmap(false);
    QByteArray written;
    written.reserve(qsizetype(size) + more);
    written.append(reinterpret_cast<const char *>(bytes), qsizetype(size));
    io.munmap();
    io.close();
    return written;
}

bool sameXmp(const Exiv2::XmpData &a, const Exiv2::XmpData &b) {
    if (a.count() != b.count())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString())
            return false;
    return true;
}

bool isHeif(const QString &type) {
    return type == QLatin1String("public.heic") || type == QLatin1String("public.heif");
}

// Where a JPEG's first start-of-scan marker lies, when every segment before it is an ordinary
// one with a length inside the file; -1 otherwise. What follows is never rewritten.
qsizetype scanStart(const QByteArray &jpeg) {
    const auto *b = reinterpret_cast<const uchar *>(jpeg.constData());
    if (jpeg.size() < 4 || b[0] != 0xff || b[1] != 0xd8)
        return -1;
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && b[i] == 0xff) {
        const uchar marker = b[i + 1];
        if (marker == 0xda)
            return i;
        if (marker == 0xff || marker == 0x00 || marker == 0x01 || marker == 0xd8 ||
            marker == 0xd9 || (marker >= 0xd0 && marker <= 0xd7))
            return -1;
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (length < 2)
            return -1;
        i += 2 + length;
    }
    return -1;
}

// Exiv2 moves a maker note it does not know as one block; where the note counts its offsets
// from the Exif data, its values then read wrong. A note that stayed where it was, byte for
// byte, is whole; one that moved must read as before, or the photo is written by exiftool,
// which moves the note's offsets along; failing both, it is not written.
// Whether Exiv2 moves this maker note whole: the makers whose notes it takes apart and writes
// anew with their offsets, and Apple's, which counts its offsets from the note's own start.
// Every other note that moved is checked value by value.
bool relaidByExiv2(const Exiv2::ExifData &exif, const QByteArray &note) {
    if (note.startsWith(QByteArrayView("Apple iOS\0", 10)))
        return true;
    static const char *const kRelaid[] = {"Canon",  "Nikon",   "Sony",  "Fujifilm", "Panasonic",
                                          "Pentax", "Samsung", "Sigma", "Minolta",  "Casio"};
    bool any = false;
    for (const Exiv2::Exifdatum &d : exif) {
        const std::string group = d.groupName();
        if (group == "MakerNote" || !Exiv2::ExifTags::isMakerGroup(group))
            continue;
        const bool relaid = std::any_of(std::begin(kRelaid), std::end(kRelaid),
                                        [&](const char *m) { return group.rfind(m, 0) == 0; });
        if (!relaid)
            return false;
        any = true;
    }
    return any;
}

bool keepMakerNote(const QByteArray &source, const DecodedMetadata *decoded, const QString &type,
                   const std::vector<QVariantMap> &layers, const std::string *xmpPacket,
                   qsizetype pictureLeftOut, QByteArray *output, qsizetype *pictureOffset,
                   QString *failure) {
    const std::optional<MakerNotePlace> before = makerNotePlace(source);
    if (!before)
        return true;
    // A note that is gone went with the Exif data the edit removed.
    const std::optional<MakerNotePlace> after = makerNotePlace(*output);
    if (!after || after == before || (decoded && relaidByExiv2(decoded->exif, before->bytes)))
        return true;
    const QString suffix = type == QLatin1String("public.jpeg")   ? QStringLiteral("jpg")
                           : type == QLatin1String("public.tiff") ? QStringLiteral("tif")
                           : type == QLatin1String("public.png")  ? QStringLiteral("png")
                                                                  : QStringLiteral("webp");
    QByteArray whole = *output;
    if (pictureLeftOut > 0)
        whole.append(source.constData() + source.size() - pictureLeftOut, pictureLeftOut);
    QString why;
    if (makerNotesKept(source, whole, suffix, &why))
        return true;
    qCInfo(lcPlatform) << "maker note moved by Exiv2:" << why << "- writing through exiftool";
    const QVariantMap original =
        decoded && decoded->properties ? *decoded->properties : ImageSource(source).properties(0);
    QByteArray rewritten;
    QString error;
    const bool tiffOrJpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("tif");
    if (!writeHeifMetadata(source, original, layers, &rewritten, &error,
                           decoded ? &decoded->xmp : nullptr, suffix, tiffOrJpeg, xmpPacket)) {
        qCWarning(lcPlatform) << "exiftool could not write the photo:" << error;
    } else if (makerNotesKept(source, rewritten, suffix, &why)) {
        *output = std::move(rewritten);
        *pictureOffset = -1;
        return true;
    }
    *failure = QStringLiteral("its maker note cannot be kept: %1").arg(why);
    output->clear();
    return false;
}

} // namespace

void DecodedMetadata::copyInto(Exiv2::Image &image) const {
    image.setByteOrder(byteOrder);
    image.setExifData(exif);
    image.setIptcData(iptc);
    image.setXmpData(xmp);
    image.setComment(comment);
    if (!icc.isEmpty()) {
        // The JPEG writer drops the old profile segments and writes this one in their place.
        Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte *>(icc.constData()),
                               long(icc.size()));
        image.setIccProfile(profile, false);
    }
}

struct ImageDestination::Private {
    QByteArray *output = nullptr;
    QString type;
    int frameCount = 0;
    QVariantMap destinationProperties;
    struct Frame {
        QByteArray data;
        QString type;
        int index;
        QVariantMap properties;
        // What the source already decoded, so the write never decodes the same bytes again.
        std::shared_ptr<const DecodedMetadata> decoded;
    };
    std::vector<Frame> frames;
    QString error;
    bool pictureApart = false;
    qsizetype pictureOffset = -1;
};

ImageDestination::ImageDestination(QByteArray *output, const QString &type, int frameCount)
    : d(std::make_unique<Private>()) {
    d->output = output;
    d->type = type;
    d->frameCount = frameCount;
    if (!output)
        d->error = QStringLiteral("no output buffer");
    else if (!kWritable.contains(type))
        d->error = QStringLiteral("cannot write images of type \"%1\"").arg(type);
    else if (frameCount < 1 || (frameCount > 1 && !isHeif(type)))
        d->error =
            QStringLiteral("only single-image files can be written (asked for %1)").arg(frameCount);
}

ImageDestination::~ImageDestination() = default;

QStringList ImageDestination::typeIdentifiers() {
    return kWritable;
}

bool ImageDestination::rewriteCameraRaw(const ImageSource &source, const QString &suffix,
                                        const QVariantMap &properties, QByteArray *output,
                                        QString *error) {
    output->clear();
    if (!source.isValid()) {
        *error = QStringLiteral("the source image could not be read");
        return false;
    }
    const QVariantMap original = source.properties(0);
    const std::shared_ptr<const DecodedMetadata> decoded = source.d->meta;
    if (!writeHeifMetadata(source.data(), original, {properties}, output, error,
                           decoded ? &decoded->xmp : nullptr, suffix.toLower())) {
        output->clear();
        return false;
    }
    return true;
}

bool ImageDestination::rewriteCameraRawWithExiv2(const ImageSource &source,
                                                 const QVariantMap &properties, QByteArray *output,
                                                 QString *error) {
    output->clear();
    if (!source.isValid()) {
        *error = QStringLiteral("the source image could not be read");
        return false;
    }
    ensureExiv2Initialised();
    const QByteArray data = source.data();
    try {
        const auto *bytes = reinterpret_cast<const Exiv2::byte *>(data.constData());
        const int type = Exiv2::ImageFactory::getType(bytes, long(data.size()));
        if (type != Exiv2::ImageType::tiff && type != Exiv2::ImageType::cr2 &&
            type != Exiv2::ImageType::orf && type != Exiv2::ImageType::crw) {
            *error = QStringLiteral("Exiv2 does not write this kind of RAW file");
            return false;
        }
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes, long(data.size()));
        image->readMetadata();
        keepZonelessIptcTimes(image->iptcData(),
                              tiffIptcData(image->exifData(), image->byteOrder()));
        if (!applyEdit(image->exifData(), image->iptcData(), image->xmpData(), {}, properties,
                       error))
            return false;
        forgetForeignXmpPrefixes();
        image->writeMetadata();
        *output = writtenFile(*image, 0);
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "RAW not written by Exiv2:" << e.what();
        *error = QStringLiteral("Exiv2 could not write the RAW file");
        output->clear();
        return false;
    }
    return !output->isEmpty();
}

bool ImageDestination::isValid() const {
    return d->error.isEmpty();
}

void ImageDestination::keepPictureApart() {
    d->pictureApart = true;
}

qsizetype ImageDestination::pictureOffset() const {
    return d->pictureOffset;
}

void ImageDestination::setProperties(const QVariantMap &properties) {
    d->destinationProperties = properties;
}

void ImageDestination::addImageFromSource(const ImageSource &source, int index,
                                          const QVariantMap &properties) {
    std::shared_ptr<const DecodedMetadata> decoded;
    if (source.isValid()) {
        if (isHeif(source.type()))
            source.properties(0); // the HEIF writer compares against these
        decoded = source.d->meta;
    }
    d->frames.push_back(
        {source.data(), source.isValid() ? source.type() : QString(), index, properties, decoded});
}

bool ImageDestination::finalize() {
    if (!isValid())
        return false;
    if (int(d->frames.size()) != d->frameCount) {
        d->error = QStringLiteral("%1 image(s) added, %2 expected")
                       .arg(d->frames.size())
                       .arg(d->frameCount);
        return false;
    }
    // Frame 0 carries the metadata; the others must be the same file's own images, each once.
    const auto primary = std::find_if(d->frames.cbegin(), d->frames.cend(),
                                      [](const Private::Frame &f) { return f.index == 0; });
    if (primary == d->frames.cend()) {
        d->error = QStringLiteral("image index %1 is out of range").arg(d->frames.front().index);
        return false;
    }
    std::vector<bool> seen(d->frames.size(), false);
    for (const Private::Frame &frame : d->frames) {
        if (frame.type != d->type) {
            d->error = frame.type.isEmpty()
                           ? QStringLiteral("the source image could not be read")
                           : QStringLiteral("re-encoding from \"%1\" to \"%2\" is not supported")
                                 .arg(frame.type, d->type);
            return false;
        }
        if (frame.index < 0 || frame.index >= d->frameCount || seen[size_t(frame.index)]) {
            d->error = QStringLiteral("image index %1 is out of range").arg(frame.index);
            return false;
        }
        seen[size_t(frame.index)] = true;
        const bool sameBytes =
            frame.data.constData() == primary->data.constData() || frame.data == primary->data;
        if (!sameBytes) {
            d->error = QStringLiteral("the images of one file must come from one source file");
            return false;
        }
    }
    const Private::Frame &frame = *primary;
    ensureExiv2Initialised();
    if (isHeif(d->type)) {
        // Exiv2 cannot rewrite HEIF boxes safely; exiftool edits them in place, every image kept,
        // without touching pixels.
        QString error;
        const QVariantMap original = frame.decoded && frame.decoded->properties
                                         ? *frame.decoded->properties
                                         : ImageSource(frame.data).properties(0);
        // exiftool will not write into a packet it finds fault with: such a packet is edited
        // here, as the Exiv2 road does, and handed over whole.
        std::optional<std::string> packet;
        if (frame.decoded && frame.decoded->xmpRefused) {
            Exiv2::ExifData exif = frame.decoded->exif;
            Exiv2::IptcData iptc = frame.decoded->iptc;
            const Exiv2::XmpData &lenient = frame.decoded->xmp;
            Exiv2::XmpData xmp = lenient;
            if (!applyEdit(exif, iptc, xmp, d->destinationProperties, frame.properties, &error)) {
                d->error = error;
                return false;
            }
            packet = editXmpPacket(frame.decoded->xmpPacket, lenient, xmp);
            if (!packet) {
                d->error = QStringLiteral("its XMP cannot be read: writing would lose it");
                return false;
            }
        }
        if (!writeHeifMetadata(frame.data, original, {d->destinationProperties, frame.properties},
                               d->output, &error, frame.decoded ? &frame.decoded->xmp : nullptr,
                               QStringLiteral("heic"), false, packet ? &*packet : nullptr)) {
            d->error = error;
            d->output->clear();
            return false;
        }
        return true;
    }
    // Exiv2 copies a JPEG's compressed picture behind the segments it writes, a few kilobytes
    // at a time into a growing buffer: it gets only the segments and the scan's marker, and
    // the picture is appended once.
    const bool jpeg = d->type == QLatin1String("public.jpeg");
    const qsizetype scan = jpeg ? scanStart(frame.data) : -1;
    const qsizetype head = scan < 0 ? frame.data.size() : scan + 2;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(frame.data.constData()), long(head));
        if (frame.decoded && d->type == QLatin1String("public.jpeg")) {
            frame.decoded->copyInto(*image);
        } else {
            image->readMetadata();
            keepZonelessIptcTimes(image->iptcData(),
                                  tiffIptcData(image->exifData(), image->byteOrder()));
        }
        // A packet Exiv2 refuses is read leniently, so that the edit sees what it holds, and
        // edited in place below.
        const std::string packetRead = image->xmpPacket().empty() && frame.decoded
                                           ? frame.decoded->xmpPacket
                                           : image->xmpPacket();
        std::optional<Exiv2::XmpData> lenient;
        if (frame.decoded && frame.decoded->xmpRefused) {
            lenient = frame.decoded->xmp;
            image->setXmpData(*lenient);
        }
        QString error;
        const bool hadXmp = !image->xmpData().empty();
        if (!applyEdit(image->exifData(), image->iptcData(), image->xmpData(),
                       d->destinationProperties, frame.properties, &error)) {
            d->error = error;
            return false;
        }
        // Exiv2's WebP writer puts back the packet it read once no XMP property is left: XMP
        // that the change emptied goes whole. (A packet Exiv2 could not parse never had any.)
        if (hadXmp && image->xmpData().empty())
            image->xmpPacket().clear();
        // A PNG's Exif goes into its own chunk below, where readers look for it.
        const bool png = d->type == QLatin1String("public.png");
        Exiv2::Blob pngExif;
        if (png) {
            if (!image->exifData().empty())
                Exiv2::ExifParser::encode(pngExif,
                                          image->byteOrder() == Exiv2::invalidByteOrder
                                              ? Exiv2::littleEndian
                                              : image->byteOrder(),
                                          image->exifData());
            image->clearExifData();
        }
        if (lenient) {
            const std::optional<std::string> edited =
                editXmpPacket(packetRead, *lenient, image->xmpData());
            if (!edited) {
                d->error = QStringLiteral("its XMP cannot be read: writing would lose it");
                return false;
            }
            image->xmpPacket() = *edited;
            image->writeXmpFromPacket(true);
        } else if (frame.decoded && !frame.decoded->xmpPacket.empty() &&
                   sameXmp(image->xmpData(), frame.decoded->xmp)) {
            // Unchanged XMP keeps its packet byte for byte rather than being written anew.
            image->xmpPacket() = frame.decoded->xmpPacket;
            image->writeXmpFromPacket(true);
        }
        forgetForeignXmpPrefixes();
        image->writeMetadata();
        const qsizetype tail = frame.data.size() - head;
        const bool apart = d->pictureApart && scan >= 0;
        QByteArray written = writtenFile(*image, apart ? 0 : tail);
        // The written segments must end in the scan's marker, where the picture goes on.
        if (scan >= 0 && !written.endsWith(QByteArrayView("\xff\xda", 2)))
            throw Exiv2::Error(Exiv2::kerImageWriteFailed);
        if (!apart)
            written.append(frame.data.constData() + head, tail);
        *d->output = std::move(written);
        d->pictureOffset = apart ? head : -1;
        if (png) {
            *d->output =
                withExifChunk(*d->output, QByteArray(reinterpret_cast<const char *>(pngExif.data()),
                                                     qsizetype(pngExif.size())));
            if (d->output->isEmpty())
                throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
            *d->output = withIdotOf(frame.data, *d->output);
        }
        // Exiv2 rewrites the IPTC block but not its digest, and readers then take the XMP
        // for stale; an unchanged block keeps the digest it has.
        if (jpeg && jpegIptcData(*d->output) != jpegIptcData(frame.data))
            refreshIptcDigest(d->output);
        if (!keepMakerNote(frame.data, frame.decoded.get(), d->type,
                           {d->destinationProperties, frame.properties},
                           lenient ? &image->xmpPacket() : nullptr, apart ? tail : 0, d->output,
                           &d->pictureOffset, &d->error))
            return false;
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "image not written:" << e.what();
        d->error = plainFailureReason(e, FileWork::Writing);
        d->output->clear();
        return false;
    }
    return true;
}

QString ImageDestination::errorString() const {
    return d->error;
}
