#include "platform/core/LargeXmp.h"
#include "platform/core/ImageDestination.h"
#include "platform/core/ImageSource.h"

#include "support/ImageTestHelpers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <string>
#include <zlib.h>

namespace {

// A description whose attributes say `attributes` properties, each valued `value`.
std::string packetOfAttributes(int attributes, const std::string &value) {
    std::string p = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                    "rdf:about='' xmlns:k='http://ns.kestry.example/k/'";
    for (int i = 0; i < attributes; ++i)
        p += " k:a" + std::to_string(i) + "='" + value + "'";
    return p + "/></rdf:RDF></x:xmpmeta>";
}

// A small PNG with an iTXt chunk of `data` before its end.
QByteArray pngWithText(const QByteArray &data) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += "iTXt" + data;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4));
    QByteArray crcBytes(4, '\0');
    qToBigEndian<quint32>(quint32(crc), crcBytes.data());
    return png.insert(png.size() - 12, chunk + crcBytes);
}

} // namespace

// The properties of one description's attributes count one each, whatever their values hold:
// a '>' in a value does not end the tag, and its '=' are text.
TEST(LargeXmp, AttributesCountOnceEachWhateverTheirValuesHold) {
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(kXmpMostEntries - 10, "v")));
    EXPECT_TRUE(xmpPacketTooLarge(packetOfAttributes(kXmpMostEntries + 1, "v")));
    EXPECT_TRUE(xmpPacketTooLarge(packetOfAttributes(kXmpMostEntries + 1, "a > b")));
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(3, std::string(50000, '='))));
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(3, "<k:p>" + std::string(50000, '>'))));
    // Quotes of the other kind are text too.
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(3, "\"" + std::string(50000, '=') + "\"")));
}

// A tag of malformed text with a long run of '=' is judged as soon as its count is over,
// each byte looked at once: the check runs on every reading of a photo.
TEST(LargeXmp, ARunOfEqualsSignsInOneTagIsTooLarge) {
    const std::string run = "<x:xmpmeta><k:a x" + std::string(1500000, '=') + ">";
    ASSERT_LT(qsizetype(run.size()), kXmpLargestPacket);
    EXPECT_TRUE(xmpPacketTooLarge(run));
    // Unquoted text after each '=' still counts by its signs.
    std::string words = "<k:a";
    for (int i = 0; i <= kXmpMostEntries; ++i)
        words += " w=v";
    EXPECT_TRUE(xmpPacketTooLarge(words + ">"));
}

// A PNG's compressed XMP chunk that inflates past any packet's size is too large to read, so
// no reader inflates it whole; an edit of the photo keeps the chunk byte for byte or says why
// it cannot.
TEST(LargeXmp, APngChunkThatInflatesPastAnyPacketIsTooLarge) {
    QByteArray text =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + QByteArray(70 << 20, ' ') + "</x:xmpmeta>";
    const QByteArray data =
        QByteArray("XML:com.adobe.xmp\0\1\0\0\0", 22) + qCompress(text, 9).mid(4);
    text.clear();
    const QByteArray png = pngWithText(data);
    const std::optional<LargeXmp> large = hideLargeXmp(png);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->hidden.size(), png.size());
    EXPECT_FALSE(large->hidden.contains("iTXt"));

    const ImageSource source(png);
    ASSERT_TRUE(source.isValid()) << source.errorString().toStdString();
    EXPECT_TRUE(source.properties(0)
                    .value(QStringLiteral("XMP"))
                    .toString()
                    .startsWith(QStringLiteral("too large to show")));
    QVariantMap props = source.properties(0);
    props[QStringLiteral("{Exif}")] = QVariantMap{{QStringLiteral("LensModel"), "Kestry 50"}};
    QByteArray written;
    ImageDestination dest(&written, source.type(), 1);
    dest.addImageFromSource(source, 0, props);
    if (!dest.finalize()) {
        EXPECT_FALSE(dest.errorString().isEmpty());
        return;
    }
    EXPECT_TRUE(written.contains(data));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.png"));
    ASSERT_TRUE(writeAll(path, written));
    EXPECT_EQ(exiftoolJson(path, {QStringLiteral("-LensModel")}).value("LensModel").toString(),
              QStringLiteral("Kestry 50"));
}
