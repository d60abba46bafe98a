#include "library/core/LibraryDeletion.h"

#include "library/core/LibraryTrashReturn.h"
#include "platform/core/JobRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// One spelling per file, so "a/./b.jpg" and "a/b.jpg" are seen as the same file.
QString fileKey(const QString &path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isFile(const QString &path) {
    const QFileInfo info(path);
    return !path.isEmpty() && (info.isFile() || info.isSymLink());
}

bool climbs(const QString &path) {
    return path.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

bool isInside(const QString &path, const QString &folder) {
    return !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

namespace {

// Whether a path is the photo's own file that its deletion may trash (libraryTrashPlan's
// rule), with the package's real place and each folder's read once for all the files of one
// plan.
class OwnFiles {
  public:
    explicit OwnFiles(const QString &libraryPath) : libraryPath_(libraryPath) {}

    bool own(bool reference, const QString &path) {
        // A relative path would be read against our working folder; ".." can climb anywhere.
        if (!path.startsWith(QLatin1Char('/')) || climbs(path))
            return false;
        if (reference)
            // No link on the way: the file trashed is the very file the library records.
            return QFileInfo(path).canonicalFilePath() == QDir::cleanPath(path);
        if (libraryPath_.isEmpty())
            return false;
        if (!packageRead_) {
            // The folder's real place, so that a linked folder inside the package leads
            // nowhere else.
            package_ = QFileInfo(libraryPath_).canonicalFilePath();
            packageClean_ = QDir::cleanPath(QFileInfo(libraryPath_).absoluteFilePath());
            packageRead_ = true;
        }
        const QString parent = QFileInfo(path).path();
        auto folder = folders_.constFind(parent);
        if (folder == folders_.constEnd())
            folder = folders_.insert(parent, QFileInfo(parent).canonicalFilePath());
        return isInside(QDir::cleanPath(path), packageClean_) &&
               (*folder == package_ || isInside(*folder, package_));
    }

  private:
    QString libraryPath_, package_, packageClean_;
    bool packageRead_ = false;
    QHash<QString, QString> folders_;
};

} // namespace

QString livePhotoCompanionPath(const QString &photoPath) {
    const QFileInfo info(photoPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_3.mov");
}

QList<LibraryTrashCandidate> libraryTrashCandidates(const QList<IKImageItemPtr> &deleted) {
    QList<LibraryTrashCandidate> out;
    out.reserve(deleted.size());
    for (const IKImageItemPtr &item : deleted) {
        if (!item || item->filePath.isEmpty())
            continue;
        LibraryTrashCandidate c;
        c.filePath = item->filePath;
        if (item->photoLibFileNode) {
            c.pairedFilePath = item->photoLibFileNode->rare().pairedFilePath;
            c.reference = item->photoLibFileNode->bReferencePhoto;
        }
        out << c;
    }
    return out;
}

LibraryTrashPlan libraryTrashPlan(const QList<IKImageItemPtr> &deleted,
                                  const QList<IKImageItemPtr> &remaining, bool companions,
                                  const QString &libraryPath) {
    QSet<const IKImageItem *> gone;
    for (const IKImageItemPtr &item : deleted)
        if (item)
            gone.insert(item.get());
    return libraryTrashPlan(libraryTrashCandidates(deleted), remainingLibraryPaths(remaining, gone),
                            companions, libraryPath);
}

QStringList remainingLibraryPaths(const QList<IKImageItemPtr> &all,
                                  const QSet<const IKImageItem *> &gone) {
    QStringList out;
    out.reserve(all.size());
    for (const IKImageItemPtr &item : all)
        if (item && !gone.contains(item.get()) && !item->filePath.isEmpty())
            out << item->filePath;
    return out;
}

LibraryTrashPlan libraryTrashPlan(const QList<LibraryTrashCandidate> &deleted,
                                  const QStringList &remainingPaths, bool companions,
                                  const QString &libraryPath) {
    // Only a remaining photo whose file has the name of one to go can share its file: the
    // others need no look at the disk, which a library of many thousands would feel.
    const auto nameOf = [](const QString &path) { return path.mid(path.lastIndexOf('/') + 1); };
    QSet<QString> names;
    for (const LibraryTrashCandidate &c : deleted) {
        names.insert(nameOf(c.filePath));
        names.insert(nameOf(livePhotoCompanionPath(c.filePath)));
        names.insert(nameOf(c.pairedFilePath));
    }
    QSet<QString> used;
    for (const QString &path : remainingPaths) {
        if (names.contains(nameOf(path)))
            used.insert(fileKey(path));
        const QString companion = livePhotoCompanionPath(path);
        if (names.contains(nameOf(companion)))
            used.insert(fileKey(companion));
    }
    LibraryTrashPlan plan;
    QSet<QString> planned;
    OwnFiles ownFiles(libraryPath);
    const auto add = [&](const LibraryTrashCandidate &c, const QString &path) {
        if (!isFile(path))
            return;
        if (!ownFiles.own(c.reference, path)) {
            if (path == c.filePath)
                plan.foreign << path;
            return;
        }
        const QString key = fileKey(path);
        if (planned.contains(key))
            return;
        planned.insert(key);
        (used.contains(key) ? plan.kept : plan.files) << path;
    };
    for (const LibraryTrashCandidate &c : deleted) {
        if (c.filePath.isEmpty())
            continue;
        add(c, c.filePath);
        if (companions)
            add(c, livePhotoCompanionPath(c.filePath));
        if (!c.pairedFilePath.isEmpty())
            add(c, c.pairedFilePath);
    }
    return plan;
}

PreparedLibraryTrash::Ready::~Ready() {
    if (!keepRecord && !added.isEmpty())
        forgetTrashedLibraryFiles(originalDatabase, added);
}

PreparedLibraryTrash::PreparedLibraryTrash(const QList<LibraryTrashCandidate> &deleted,
                                           const QStringList &remainingPaths, bool companions,
                                           const QString &libraryPath,
                                           const QString &originalDatabase)
    : pending_(JobRunner::later([=] {
          auto r = std::make_unique<Ready>();
          r->originalDatabase = originalDatabase;
          r->plan = libraryTrashPlan(deleted, remainingPaths, companions, libraryPath);
          r->recorded = recordTrashedLibraryFiles(originalDatabase, r->plan.files, &r->added);
          // Without the record no file may go: no place is claimed for one.
          if (r->recorded)
              r->moves = std::make_unique<ClaimedTrashMoves>(r->plan.files);
          return r;
      })) {}

PreparedLibraryTrash::~PreparedLibraryTrash() {
    try {
        ready();
    } catch (...) {
    }
}

PreparedLibraryTrash::Ready &PreparedLibraryTrash::ready() {
    if (pending_.valid()) {
        try {
            ready_ = pending_.get();
        } catch (const std::exception &e) {
            ready_ = std::make_unique<Ready>();
            ready_->problem = QString::fromLocal8Bit(e.what());
        }
    }
    return *ready_;
}

void removeLibraryItems(QList<IKImageItemPtr> &list, const QSet<const IKImageItem *> &items) {
    list.removeIf([&items](const IKImageItemPtr &i) { return items.contains(i.get()); });
}

void removeLibraryItems(LibraryLists &l, const QSet<const IKImageItem *> &items) {
    for (QList<IKImageItemPtr> *list : {&l.photoLibBroserArray,
                                        &l.backupdifPhotoLibItemArray,
                                        &l.difPhotoLibItemArray,
                                        &l.referencePhotoItemArray,
                                        &l.lostReferencePhotoItemArray,
                                        &l.unDownloadPhotosItemArray,
                                        &l.videosItemArray,
                                        &l.livesPhotosItemArray,
                                        &l.jpgPhotosItemArray,
                                        &l.pngPhotosItemArray,
                                        &l.rawPhotosItemArray,
                                        &l.favPhotosItemArray,
                                        &l.editPhotosItemArray,
                                        &l.noLocationPhotosItemArray,
                                        &l.noAlbumPhotosItemArray,
                                        &l.noKeywordsPhotosItemArray,
                                        &l.noTitlePhotosItemArray,
                                        &l.noCaptionPhotosItemArray,
                                        &l.twentyfourhoursItemArray,
                                        &l.sevendaysItemArray,
                                        &l.thirtydaysItemArray,
                                        &l.ninetydaysItemArray,
                                        &l.oneyearsItemArray})
        removeLibraryItems(*list, items);
    for (QHash<QString, QList<IKImageItemPtr>> *dict : {&l.nameDictionary, &l.albumDictionary})
        for (auto it = dict->begin(); it != dict->end();) {
            removeLibraryItems(it.value(), items);
            it = it.value().isEmpty() ? dict->erase(it) : std::next(it);
        }
}
