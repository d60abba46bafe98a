#pragma once

#include "metadata/core/EditedCopies.h"
#include "model/IKImageItem.h"
#include "platform/core/JobRunner.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <utility>

namespace SafeWrite {
class Temporary;
}

// The one procedure by which every metadata edit rewrites a local photo: read it, change
// the property dictionaries of image 0, build the new file in memory with every frame,
// write it into the storage folder under the photo's name, set its file dates, and, when
// asked, replace the original, but only with a file that was written in full and reads
// back as an image.
// Where one photo is read from and where its new file goes, for jobs that decide it photo
// by photo (the library exports: renders, thumbnails, sorted folders, their own names).
struct RecipePlacement {
    QString readPath; // the file read instead of the item's filePath
    QString folder;   // the folder written into; created when missing
    // Names tried in order, then the next free "base n.ext" of the first; a change of type
    // (the TIFF road) changes their extensions.
    QStringList names;
    // When valid, both file dates of the new file; otherwise those of readPath.
    QDateTime date;
    // Why the photo is not written at all (a storage folder already full); empty to write.
    QString refused;
};

// The reason given for a photo whose change returned false.
inline constexpr char kNothingToChange[] = "nothing to change";

struct WriteRecipeOptions {
    enum class Dates { CopyFromSource, FromDateText, Keep, PerPhoto };

    // Changes the working copy (all properties of image 0, sub-dictionaries under their
    // keys). Returning false skips the photo, which then counts as not written. Photos
    // are written side by side, so this runs on worker threads and may only read what
    // it captured.
    std::function<bool(QVariantMap &working, const IKImageItem &item)> change;
    // The sub-dictionary of the working copy that becomes the destination's own
    // properties; empty for none.
    QString destinationDictionary = QStringLiteral("{TIFF}");
    // Checks the written "{Exif}" against the changed one and recompresses when the
    // format could not carry it.
    bool verify = false;
    Dates dates = Dates::CopyFromSource;
    QString dateText;
    // With Dates::PerPhoto: the creation and modification dates of each photo's new file, asked
    // on its worker once its change ran; an invalid one is the source's own, as CopyFromSource.
    std::function<std::pair<QDateTime, QDateTime>(const IKImageItem &item)> photoDates;
    // Reads supported RAW photos through their JPEG stand-in.
    bool useRawTemporary = false;
    // When set, decides each photo's source, folder, names and dates (and `dates` is not
    // used); the job then never replaces a file.
    std::function<RecipePlacement(const IKImageItem &item)> placement;
    // Whether a skipped photo still takes the one reveal of the job.
    bool skippedCountsAsHandled = false;
    // Whether an earlier edit's copy of a photo is where this edit starts (and what it
    // replaces); off for results that must stand beside each other.
    bool addsUp = true;
    // Whether the new files leave the page cache once their batch is on the disk: a batch of
    // edited copies, not read again soon, would otherwise push out what the user had in the
    // cache. They are written through the cache all the same, where the kernel puts a whole
    // batch on the disk at once (a write past the cache waits on the disk piece by piece).
    // Exports keep the cache, for the program the photos are exported to.
    bool pastTheCache = true;
};

// What a new file of a photo records before it takes its name: whether it is the photo's edited
// copy (the start of its next edit), with the digest of its bytes and the state of the original
// when it was made.
struct NewFileRecord {
    bool editedCopy = false;
    QByteArray digest, originalState;
};
Q_DECLARE_METATYPE(NewFileRecord)

struct WriteRecipeResult {
    QString sourcePath;
    QString outputPath; // where the new file ended up (the original's path when overwritten)
    bool written = false;
    // The change left the photo as it was (it answered false): nothing was written.
    bool unchanged = false;
    bool recompressed = false;
    QString reason;
    // The values of the edit a written video could not take ("copyright").
    QStringList leftOut;
    // The photo's item, and what its output records.
    IKImageItemPtr item;
    NewFileRecord record;
};

struct WriteRecipeReport {
    QList<WriteRecipeResult> photos;
    // The first handled photo, to show in the file manager; empty when none.
    QString revealPath;
    QString revealRoot;

    int writtenCount() const;
    // "name: reason" for each photo that was not written.
    QStringList notWritten() const;
};

// The one rule by which every write of a local photo records the file it made, on `staged`
// while it is open. A copy of the photo (a new one, or the next state of its edited copy:
// `copyOfOriginal`) names the photo's original `originalPath`; a file replacing one that had a
// record keeps that record's source with the new digest, so a chain of edits of a copy the user
// added to the list goes on; any other file carries none. recordSourceFor tells the source
// (empty: no record, and no digest is needed); recordNewFile writes it with the digest of the
// file's bytes. Where the file system keeps no user attributes (exFAT) the record is left out
// and the item remembers the copy instead (rememberEditedCopies).
QString recordSourceFor(SafeWrite::Temporary &staged, const QString &originalPath,
                        bool copyOfOriginal);
NewFileRecord recordNewFile(SafeWrite::Temporary &staged, const QByteArray &digest,
                            const QString &source, const QString &originalPath,
                            bool copyOfOriginal);

// An edit of a photo whose copy an earlier edit wrote into the storage folder starts from
// that copy and replaces it, so edits add up; the original stays as it is unless
// overwriting is on. Jobs with a placement (exports) always read their own source.
// When the job ends, each item written remembers its new copy (or, once overwritten, none):
// on the calling thread for runWriteRecipe, before `done` for startWriteRecipe.
void rememberEditedCopies(const WriteRecipeReport &report);
// The same after a job of tasks, for each result written whose data holds the NewFileRecord of
// its outputPath; its item is items[result.index].
void rememberEditedCopies(const QList<IKImageItemPtr> &items, const QList<JobResult> &results);
// A photo's paths and what its item remembers of its edited copy, taken where the item lives
// so that a worker can look the copy up.
struct EditedPhoto {
    QString filePath, fileName;
    EditedCopies::Remembered remembered;
};
EditedPhoto editedPhotoOf(const IKImageItem &item);
// The copy in `storageFolder` an edit of the photo starts from and replaces, as the recipe
// finds it; empty while the photo's own file holds its latest state.
QString editedCopyToStartFrom(const EditedPhoto &photo, const QString &storageFolder);
// The same for an item, read where it lives.
QString editedCopyToStartFrom(const IKImageItem &item, const QString &storageFolder);
// The file every feature that reads a photo starts from, by the recipe's own rule: the copy an
// earlier edit left in `storageFolder` while an edit would start from it, else the photo's own
// file. A feature that writes over the photo (`overwrite`) starts from its own file, as the
// recipe then does.
QString pathToStartFrom(const EditedPhoto &photo, const QString &storageFolder,
                        bool overwrite = false);
// Run once for a new item of a photo (after a restart, say): when an edit of the photo would
// start from a copy in `storageFolder`, the item takes it as its latest state, so the window
// shows what the next edit starts from. True when it found one.
bool adoptEditedCopy(IKImageItem &item, const QString &storageFolder);

// Writes the photos side by side on the job runner's pool and waits for the last one.
WriteRecipeReport runWriteRecipe(const QList<IKImageItemPtr> &items, const QString &storageFolder,
                                 bool overwrite, const WriteRecipeOptions &options);

// Starts the same job on `runner` and returns at once; `done` runs on the runner's thread
// when the job ends, with photos the job never reached reported as "cancelled". Returns
// false when the runner is busy.
using WriteRecipeDone = std::function<void(const WriteRecipeReport &report, bool cancelled)>;
bool startWriteRecipe(JobRunner &runner, const QList<IKImageItemPtr> &items,
                      const QString &storageFolder, bool overwrite,
                      const WriteRecipeOptions &options, WriteRecipeDone done);

// The sub-dictionary `key` of `properties`, or an empty one.
QVariantMap subDictionary(const QVariantMap &properties, const QString &key);

// Whether every value of `expected` stands in `written` under its key, numbers compared
// with the tolerance of a rational's round trip.
bool sameValues(const QVariantMap &written, const QVariantMap &expected);

// Step 5's check: the "{Exif}" of the written bytes holds the given values.
bool checkSameExifFromImageData(const QByteArray &data, const QVariantMap &exif);

// "%@/%@_.%@": the sibling a recompression writes (IMG_1.JPG gives IMG_1_.JPG).
QString recompressedPath(const QString &path);
