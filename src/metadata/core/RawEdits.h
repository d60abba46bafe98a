#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

class ImageSource;
class WriteCheck;

// A camera RAW edited as the RAW itself: `working` (the photo's properties after the change)
// written into its own file structure. The result counts only once it is compared with the
// source (`check`: as read again from its file) and keeps every maker-note entry, every other
// entry the edit did not change and its sensor data byte for byte. Empty with *why when no
// writer keeps them; the caller then takes another road. `suffix` is the RAW's extension, by
// which exiftool knows its kind.
QByteArray editRawInPlace(const ImageSource &source, const QString &suffix,
                          const QVariantMap &working, QString *why,
                          std::shared_ptr<const WriteCheck> check = {});
