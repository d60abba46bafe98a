#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

// A camera RAW's sensor data developed by LibRaw into 8-bit RGB. LibRaw hands back a picture
// even when the sensor data is cut short or corrupt, filling what it could not read with noise;
// such a RAW gives no picture here, and the reason says what LibRaw found.
struct RawDevelopment {
    QImage image;
    QString reason;       // why there is no picture
    bool damaged = false; // the file is a RAW LibRaw reads, but its sensor data is broken
    bool ok() const { return !image.isNull(); }
};

// `cameraTurn`: apply the orientation the camera recorded; otherwise keep the sensor's.
RawDevelopment developRaw(const QByteArray &data, bool cameraTurn);

// Why a RAW built on TIFF cannot hold its whole picture: the directory of its full picture lists
// fewer strips or tiles than the picture needs, or blocks beyond the end of the file. Empty when
// nothing is missing, or for RAWs of other structures.
QString rawSensorDataMissing(const QByteArray &data);

// The size of the picture LibRaw would develop, read from the file's headers alone (nothing of
// the sensor data is decoded); invalid when LibRaw does not know the file.
QSize rawDevelopedSize(const QByteArray &data);

// Where LibRaw finds a RAW's sensor data in the file: its offset and its size, cut at the end
// of the file. None when LibRaw does not know the file or does not say how long the data is.
// Never for an ISO media file (a CR3), whose media data boxes say it themselves.
std::optional<std::pair<qint64, qint64>> rawSensorRegion(const QByteArray &data);
