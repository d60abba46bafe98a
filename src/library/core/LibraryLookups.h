#pragma once

#include "library/core/LibrarySchema.h"
#include "model/DateText.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

class PRPicFileInfo;
class SqliteDatabase;

// A library time stamp (seconds since 2001-01-01 00:00:00 UTC) as local calendar time.
struct LibraryDateTime {
    bool valid = false;
    struct tm fields {};
};
LibraryDateTime GetDateTime(int64_t seconds, int fileType = 0);
// "%04d-%02d-%02d %02d:%02d:%02d", or "Unkown Date" when the time could not be converted.
QString GetNSStringDate(const LibraryDateTime &date);
// Both steps at once.
QString libraryDateText(int64_t seconds);
// The same text, kept as the numbers it spells.
DateText libraryDate(int64_t seconds);
// The zone of a library photo's camera date, in minutes east of UTC: the offset the library
// records for it (in seconds), else its zone name ("America/New_York", "GMT", "GMT-0400") at
// that time; PRPicFileInfo::kNoCameraZone when it records neither or nothing readable.
int16_t libraryCameraZone(std::optional<int64_t> offsetSeconds, const QString &zoneName,
                          int64_t seconds);
// A camera date as the wall clock of its zone (minutes east of UTC), as the photo's own Exif
// dates give it; in the computer's zone when the library names none.
DateText libraryCameraDate(int64_t seconds, int zoneMinutes);
QString libraryCameraDateText(int64_t seconds, int zoneMinutes);
// The instant a record's camera date text names, in the photo's zone where the library gives
// one (the QDateTime then carries that offset), else in the computer's; invalid when the
// text is no date.
QDateTime libraryCameraInstant(const PRPicFileInfo &record);
// A wall clock read in the record's camera zone (as is, without one).
QDateTime inCameraZone(const QDateTime &wallClock, const PRPicFileInfo &record);
// Seconds between the Unix epoch and the library's reference date.
inline constexpr int64_t kLibraryReferenceDate = 978307200;

// One copy of each text that many photos of a scan repeat (camera names, picture sizes,
// keyword lists): the records share it instead of holding a copy each, which was a tenth of a
// large library's memory. Empty and null texts come back as they went in.
class SharedTexts {
  public:
    QString operator()(const QString &text) {
        if (text.isEmpty())
            return text;
        const auto it = texts_.constFind(text);
        if (it != texts_.cend())
            return *it;
        texts_.insert(text);
        return text;
    }

  private:
    QSet<QString> texts_;
};

// The per-photo lookups of the current schema, on a connection the caller opened. Each
// statement is prepared once for the connection; a null result means "nothing found".
class CurrentLibraryLookups {
  public:
    CurrentLibraryLookups(SqliteDatabase &db, const LibrarySchema &schema);
    // Reads the four lookup tables once into memory; the lookups then answer from there,
    // with the same results (a scan of a large library asks 400,000 questions).
    bool preload();
    // The title of the asset's first album that is not in the trash.
    QString getCurrentAlbumWithZPK(int64_t assetKey);
    // The titles of all its albums not in the trash, in album order.
    QStringList getCurrentAlbumTitlesWithZPK(int64_t assetKey);
    // Camera make and model and lens model of the asset, into the record.
    void getPhotoLibCameraInfowithAsset(int64_t assetKey, PRPicFileInfo &record);
    QString getCurrentDescriptionText(int64_t attributesKey);
    // Keyword titles joined with ",".
    QString getCurrentKeyWordText(int64_t attributesKey);

  private:
    struct Camera {
        QString make, model, lens;
        bool operator==(const Camera &o) const {
            return make == o.make && model == o.model && lens == o.lens;
        }
    };
    friend size_t qHash(const Camera &c, size_t seed) {
        return qHashMulti(seed, c.make, c.model, c.lens);
    }
    SqliteDatabase &db_;
    const LibrarySchema &schema_;
    QString albumSql_, cameraSql_, descriptionSql_, keywordSql_;
    bool preloaded_ = false;
    QHash<int64_t, QStringList> albums_;
    QHash<int64_t, QString> descriptions_, keywords_;
    // Each asset's camera as a number into the few distinct ones: a million assets' own
    // three texts each made this the largest lookup table.
    QList<Camera> cameras_;
    // Asset key and camera number, in key order: a hash of a million of them took 36 MB.
    struct CameraOf {
        int64_t asset;
        int number;
    };
    std::vector<CameraOf> cameraOf_;
    // The entry of `asset`, or the end.
    std::vector<CameraOf>::const_iterator cameraEntry(int64_t asset) const;
    // Each reads one table into its own members, through `db`.
    bool preloadAlbums(SqliteDatabase &db);
    bool preloadCameras(SqliteDatabase &db);
    bool preloadDescriptions(SqliteDatabase &db);
    bool preloadKeywords(SqliteDatabase &db);
};

// The per-photo lookups of the older schema, keyed by RKVersion.modelId (albums and
// keywords belong to versions, not masters).
class OlderLibraryLookups {
  public:
    explicit OlderLibraryLookups(SqliteDatabase &db);
    // Keyword names joined with ",".
    QString getOldDatabaseKeyWordTextwithphotoid(int64_t versionId);
    // Names of the albums not in the trash, joined with ", ".
    QString getOldAlbumWithZPK(int64_t versionId);
    // The same names as a list (a name may itself hold ", ").
    QStringList getOldAlbumTitlesWithZPK(int64_t versionId);

  private:
    SqliteDatabase &db_;
};
