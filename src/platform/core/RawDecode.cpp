#include "platform/core/RawDecode.h"

#include "platform/core/Exiv2Support.h"

#include <QStringList>

#include <exiv2/exiv2.hpp>

#include <libraw/libraw.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace {

// What LibRaw's data-error callback reported while it read the sensor data.
struct DataErrors {
    bool cutShort = false;
    bool corrupt = false;
};

void noteDataError(void *data, const char *, const int offset) {
    auto *errors = static_cast<DataErrors *>(data);
    // LibRaw passes -1 when the file ended before the data did, else where the data broke.
    if (offset < 0)
        errors->cutShort = true;
    else
        errors->corrupt = true;
}

// The damage LibRaw found, in words; empty when it found none.
QString damageOf(const DataErrors &errors) {
    QStringList found;
    if (errors.cutShort)
        found << QStringLiteral("unexpected end of file");
    if (errors.corrupt)
        found << QStringLiteral("data corrupted");
    if (found.isEmpty())
        return {};
    return QStringLiteral("the RAW's sensor data is damaged (%1)")
        .arg(found.join(QStringLiteral(", ")));
}

// A few kilobytes read ahead past the last byte are a decoder's habit; more is data missing.
constexpr INT64 kReadAhead = 64 * 1024;

// The file as LibRaw reads it, counting what its decoders ask for beyond the file's end. A RAW
// whose sensor data is missing or cut short (a header that promises megapixels, a pruned
// file) is decoded by LibRaw all the same, from nothing: zeros, or the file's own metadata,
// make a black or noisy picture, often without any error. Every decoder reads a little ahead
// of the data it needs, so only more than a little counts.
class WatchedStream : public LibRaw_buffer_datastream {
  public:
    WatchedStream(void *buffer, size_t size)
        : LibRaw_buffer_datastream(buffer, size), size_(INT64(size)) {}
    int read(void *ptr, size_t sz, size_t nmemb) override {
        note(tell(), INT64(sz) * INT64(nmemb));
        return LibRaw_buffer_datastream::read(ptr, sz, nmemb);
    }
    int get_char() override {
        note(tell(), 1);
        return LibRaw_buffer_datastream::get_char();
    }
    char *gets(char *s, int sz) override {
        note(tell(), sz);
        return LibRaw_buffer_datastream::gets(s, sz);
    }
    // A decoder that goes to where its data should be, past the end, finds none there.
    int seek(INT64 o, int whence) override {
        const INT64 target = whence == SEEK_SET ? o : whence == SEEK_CUR ? tell() + o : size_ + o;
        if (watching && target > size_)
            beyondEnd += kReadAhead + 1;
        return LibRaw_buffer_datastream::seek(o, whence);
    }
    // Bytes asked for beyond the end while the sensor data was read.
    INT64 beyondEnd = 0;
    bool watching = false;

  private:
    void note(INT64 at, INT64 count) {
        if (watching && count > 0 && at + count > size_)
            beyondEnd += std::min(count, at + count - std::max(at, size_));
    }
    INT64 size_;
};

bool isImageDirectory(const std::string &group) {
    if (group == "Image" || group.rfind("SubImage", 0) == 0)
        return true;
    return group.size() > 5 && group.rfind("Image", 0) == 0 &&
           std::isdigit(static_cast<unsigned char>(group[5]));
}

// For a RAW built on TIFF, whether the directory of its sensor data lists every strip or tile
// the picture needs, each inside the file. A pruned file keeps its directory and loses its data:
// LibRaw then decodes the blocks it finds, and the rest of the picture stays black.
QString missingBlocks(const QByteArray &data) {
    struct Directory {
        std::map<uint16_t, std::vector<qint64>> tags;
        qint64 one(uint16_t tag, qint64 otherwise = 0) const {
            const auto it = tags.find(tag);
            return it == tags.end() || it->second.empty() ? otherwise : it->second.front();
        }
    };
    std::map<std::string, Directory> directories;
    try {
        ensureExiv2Initialised();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(data.constData()), long(data.size()));
        const int type = image->imageType();
        if (type != Exiv2::ImageType::tiff && type != Exiv2::ImageType::cr2 &&
            type != Exiv2::ImageType::orf && type != Exiv2::ImageType::rw2)
            return {};
        image->readMetadata();
        for (const Exiv2::Exifdatum &d : image->exifData()) {
            if (!isImageDirectory(d.groupName()) || d.count() == 0)
                continue;
            std::vector<qint64> &values = directories[d.groupName()].tags[d.tag()];
            if (d.count() > 1 << 20)
                continue;
            for (long i = 0; i < d.count(); ++i)
                values.push_back(d.toLong(i));
        }
    } catch (const std::exception &) {
        return {};
    }
    // The sensor's picture: the largest directory that says it holds a colour filter array or
    // linear raw data (DNG, TIFF-EP), the other formats' own layouts being LibRaw's to read.
    const Directory *full = nullptr;
    qint64 area = 0;
    for (const auto &[group, dir] : directories) {
        const qint64 w = dir.one(0x0100), h = dir.one(0x0101), photometric = dir.one(0x0106);
        if ((photometric != 32803 && photometric != 34892) || (dir.one(0x00fe) & 1) != 0 ||
            w <= 0 || h <= 0 || w * h <= area)
            continue;
        full = &dir;
        area = w * h;
    }
    if (!full)
        return {};
    const qint64 width = full->one(0x0100), height = full->one(0x0101);
    const qint64 planes = full->one(0x011c, 1) == 2 ? std::max<qint64>(1, full->one(0x0115, 1)) : 1;
    const bool tiled = full->tags.count(0x0144) > 0;
    qint64 needed = 0;
    if (tiled) {
        const qint64 tw = full->one(0x0142), th = full->one(0x0143);
        if (tw <= 0 || th <= 0)
            return {};
        needed = ((width + tw - 1) / tw) * ((height + th - 1) / th) * planes;
    } else {
        const qint64 rows = std::clamp<qint64>(full->one(0x0116, height), 1, height);
        needed = ((height + rows - 1) / rows) * planes;
    }
    const auto at = [&](uint16_t tag) {
        const auto it = full->tags.find(tag);
        return it == full->tags.end() ? std::vector<qint64>() : it->second;
    };
    const std::vector<qint64> offsets = at(tiled ? 0x0144 : 0x0111);
    const std::vector<qint64> counts = at(tiled ? 0x0145 : 0x0117);
    // Some RAWs keep one strip of all their data, or say where it lies elsewhere: only a
    // listing of several blocks is held to the picture's count.
    if (offsets.size() > 1 || tiled) {
        if (qint64(offsets.size()) < needed || qint64(counts.size()) < needed)
            return QStringLiteral("%1 of its %2 %3 are missing")
                .arg(needed - std::min<qint64>(offsets.size(), counts.size()))
                .arg(needed)
                .arg(tiled ? QStringLiteral("tiles") : QStringLiteral("strips"));
    }
    for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
        if (offsets[i] < 0 || counts[i] < 0 || offsets[i] + counts[i] > data.size())
            return QStringLiteral("its data lies beyond the end of the file");
    return {};
}

} // namespace

QString rawSensorDataMissing(const QByteArray &data) {
    return missingBlocks(data);
}

RawDevelopment developRaw(const QByteArray &data, bool cameraTurn) {
    RawDevelopment out;
    if (const QString missing = missingBlocks(data); !missing.isEmpty()) {
        out.reason = QStringLiteral("the RAW's sensor data is missing: %1").arg(missing);
        out.damaged = true;
        return out;
    }
    // LibRaw reads through the stream until it goes: the stream outlives it.
    auto stream =
        std::make_unique<WatchedStream>(const_cast<char *>(data.constData()), size_t(data.size()));
    auto raw = std::make_unique<LibRaw>();
    DataErrors errors;
    raw->set_dataerror_handler(noteDataError, &errors);
    raw->imgdata.params.output_bps = 8;
    if (!cameraTurn)
        raw->imgdata.params.user_flip = 0;
    if (raw->open_datastream(stream.get()) != LIBRAW_SUCCESS) {
        out.reason = QStringLiteral("the raw image cannot be decoded");
        return out;
    }
    stream->watching = true;
    const int unpacked = raw->unpack();
    stream->watching = false;
    if (stream->beyondEnd > kReadAhead)
        errors.cutShort = true;
    // The errors come while the sensor data is read: checked before any pixel is used.
    out.reason = damageOf(errors);
    if (!out.reason.isEmpty()) {
        out.damaged = true;
        return out;
    }
    if (unpacked != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) {
        out.reason = damageOf(errors);
        out.damaged = !out.reason.isEmpty();
        if (!out.damaged)
            out.reason = QStringLiteral("the raw image cannot be decoded");
        return out;
    }
    out.reason = damageOf(errors);
    if (!out.reason.isEmpty()) {
        out.damaged = true;
        return out;
    }
    int err = 0;
    libraw_processed_image_t *img = raw->dcraw_make_mem_image(&err);
    if (!img) {
        out.reason = QStringLiteral("the raw image cannot be developed (%1)")
                         .arg(QString::fromUtf8(libraw_strerror(err)));
        return out;
    }
    if (img->type == LIBRAW_IMAGE_BITMAP && img->colors == 3 && img->bits == 8)
        out.image = QImage(img->data, img->width, img->height, qsizetype(img->width) * 3,
                           QImage::Format_RGB888)
                        .copy(); // the view borrows LibRaw's memory, freed just below
    else
        out.reason = QStringLiteral("the raw image develops to an unsupported layout");
    LibRaw::dcraw_clear_mem(img);
    return out;
}

QSize rawDevelopedSize(const QByteArray &data) {
    if (data.isEmpty())
        return {};
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_buffer(const_cast<char *>(data.constData()), size_t(data.size())) !=
        LIBRAW_SUCCESS)
        return {};
    const int width = raw->imgdata.sizes.width, height = raw->imgdata.sizes.height;
    if (width <= 0 || height <= 0)
        return {};
    return {width, height};
}

std::optional<std::pair<qint64, qint64>> rawSensorRegion(const QByteArray &data) {
    if (data.size() < 16 || data.mid(4, 4) == "ftyp")
        return std::nullopt;
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_buffer(const_cast<char *>(data.constData()), size_t(data.size())) !=
        LIBRAW_SUCCESS)
        return std::nullopt;
    const libraw_internal_data_t *internal = raw->get_internal_data_pointer();
    const qint64 offset = internal->unpacker_data.data_offset;
    const qint64 size = internal->unpacker_data.data_size;
    if (offset <= 0 || size <= 0 || offset >= data.size())
        return std::nullopt;
    return std::pair(offset, std::min<qint64>(size, data.size() - offset));
}
