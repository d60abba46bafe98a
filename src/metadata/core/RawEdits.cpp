#include "metadata/core/RawEdits.h"

#include "base/Logging.h"
#include "platform/core/ImageDestination.h"
#include "platform/core/ImageSource.h"
#include "platform/core/WriteCheck.h"

#include <QDebug>

QByteArray editRawInPlace(const ImageSource &source, const QString &suffix,
                          const QVariantMap &working, QString *why,
                          std::shared_ptr<const WriteCheck> check) {
    QByteArray out;
    QString reason;
    if (ImageDestination::rewriteCameraRaw(source, suffix, working, &out, &reason,
                                           std::move(check)))
        return out;
    qCInfo(lcMetadata) << "RAW not kept as it is==" << reason;
    *why = QStringLiteral("the RAW file cannot be edited as it is: %1").arg(reason);
    return {};
}
