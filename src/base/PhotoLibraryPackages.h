#pragma once

#include <QString>

// The packages photo libraries live in, told by the suffix their applications give them:
// Photos' ".photoslibrary", iPhoto's ".photolibrary", an iPhoto library Photos migrated
// (".migratedphotolibrary") and Aperture's ".aplibrary".
enum class PhotoLibraryKinds {
    Any,       // any of them, in any letter case
    Mergeable, // Photos' and iPhoto's, in exactly the letters those applications write
};

// Whether the name of `path` ends in a library package's suffix of `kinds`; the file system is
// not asked.
bool hasPhotoLibrarySuffix(const QString &path, PhotoLibraryKinds kinds = PhotoLibraryKinds::Any);

// Whether `path` is a folder named as a library package of any kind.
bool isPhotoLibraryPackage(const QString &path);
