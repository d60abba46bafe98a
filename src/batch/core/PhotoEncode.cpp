#include "batch/core/PhotoEncode.h"

#include "platform/core/ImageDestination.h"
#include "platform/core/ImageSource.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>

QByteArray encodeImage(const QImage &image, EncodedFormat format, float quality, QString *why) {
    QImage pixels = image;
    if (format == EncodedFormat::Jpeg && image.hasAlphaChannel()) {
        // JPEG has no transparency: what shows through is white, not black.
        pixels = QImage(image.size(), QImage::Format_RGB32);
        pixels.setColorSpace(image.colorSpace());
        pixels.fill(Qt::white);
        QPainter painter(&pixels);
        painter.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const char *name = format == EncodedFormat::Jpeg  ? "jpeg"
                       : format == EncodedFormat::Png ? "png"
                                                      : "tiff";
    QImageWriter writer(&buffer, name);
    if (format == EncodedFormat::Jpeg)
        writer.setQuality(qBound(0, int(quality * 100.0f + 0.5f), 100));
    if (format == EncodedFormat::Tiff)
        writer.setCompression(1); // LZW: lossless and about half the size
    if (!writer.write(pixels)) {
        if (why)
            *why = writer.errorString();
        return {};
    }
    return out;
}

bool carryMetadata(const QByteArray &original, QByteArray *encoded, MetadataCarry carry,
                   QSize pixels, QString *why) {
    QString error;
    if (!ImageDestination::carryMetadata(ImageSource(original), encoded,
                                         carry == MetadataCarry::WithoutExifAndGps, pixels,
                                         &error)) {
        if (why)
            *why = QStringLiteral("the metadata cannot be carried over: %1").arg(error);
        return false;
    }
    return true;
}
