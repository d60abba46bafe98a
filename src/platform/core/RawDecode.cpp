#include "platform/core/RawDecode.h"

#include <QStringList>

#include <libraw/libraw.h>

#include <memory>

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

} // namespace

RawDevelopment developRaw(const QByteArray &data, bool cameraTurn) {
    RawDevelopment out;
    auto raw = std::make_unique<LibRaw>();
    DataErrors errors;
    raw->set_dataerror_handler(noteDataError, &errors);
    raw->imgdata.params.output_bps = 8;
    if (!cameraTurn)
        raw->imgdata.params.user_flip = 0;
    if (raw->open_buffer(const_cast<char *>(data.constData()), size_t(data.size())) !=
        LIBRAW_SUCCESS) {
        out.reason = QStringLiteral("the raw image cannot be decoded");
        return out;
    }
    const int unpacked = raw->unpack();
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
