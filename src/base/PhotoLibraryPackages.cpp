#include "base/PhotoLibraryPackages.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// Photos' and iPhoto's first: the ones a merge takes.
constexpr qsizetype kMergeable = 2;
const QStringList &librarySuffixes() {
    static const QStringList suffixes = {
        QStringLiteral("photoslibrary"), QStringLiteral("photolibrary"),
        QStringLiteral("migratedphotolibrary"), QStringLiteral("aplibrary")};
    return suffixes;
}
} // namespace

bool hasPhotoLibrarySuffix(const QString &path, PhotoLibraryKinds kinds) {
    const QString suffix = QFileInfo(path).suffix();
    if (kinds == PhotoLibraryKinds::Mergeable)
        return librarySuffixes().first(kMergeable).contains(suffix, Qt::CaseSensitive);
    return librarySuffixes().contains(suffix, Qt::CaseInsensitive);
}

bool isPhotoLibraryPackage(const QString &path) {
    return hasPhotoLibrarySuffix(path) && QFileInfo(path).isDir();
}
