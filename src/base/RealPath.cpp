#include "base/RealPath.h"

#include <QFileInfo>

QString realPathOf(const QString &path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.absoluteFilePath() : real;
}
