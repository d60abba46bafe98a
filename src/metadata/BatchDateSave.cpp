// The saves of the batch date window: into the photos' metadata, or into their file dates.
#include "metadata/DateWindows.h"

#include "shell/AppServices.h"
#include "shell/Browsers.h"
#include "shell/Jobs.h"

#include "base/Logging.h"
#include "base/SharedHelpers.h"
#include "metadata/DateFeatureSupport.h"
#include "metadata/core/DateArithmetic.h"
#include "metadata/core/DateCopies.h"
#include "metadata/core/FileDateRules.h"
#include "platform/core/FileDates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using namespace datefeature;

struct DateWindows::Amounts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool add = true;
};

DateWindows::Amounts DateWindows::readAmounts() const {
    Amounts a;
    a.year = intValue(yearVaulab);
    a.month = intValue(monthVaulab);
    a.day = intValue(dayVaulab);
    a.hour = intValue(hourVaulab);
    a.minute = intValue(minuVaulab);
    a.second = intValue(secVaulab);
    a.add = AddTimeBtn && AddTimeBtn->isChecked();
    return a;
}

QDateTime DateWindows::moveByAmounts(const QDateTime &base, const Amounts &a) {
    const QString text =
        a.add ? AddTimeIntwithDate(base, a.year, a.month, a.day, a.hour, a.minute, a.second)
              : SubTimeIntwithDate(base, a.year, a.month, a.day, a.hour, a.minute, a.second);
    qCDebug(lcMetadata).noquote() << QStringLiteral("%1=").arg(text);
    return parseMetadataDate(text);
}

// The reference shift: the four dates must all be dates.
struct DateWindows::Shift {
    qint64 original = 0, digitized = 0;
    bool valid = false;
};

DateWindows::Shift DateWindows::readShift() const {
    Shift s;
    const QDateTime bo = parseMetadataDate(text(beforeorignalDatelab).trimmed());
    const QDateTime bg = parseMetadataDate(text(beforediginalDatelab).trimmed());
    const QDateTime ao = parseMetadataDate(text(afterorignalDatelab).trimmed());
    const QDateTime ag = parseMetadataDate(text(afterdiginalDatelab).trimmed());
    if (!bo.isValid() || !ao.isValid() || !ag.isValid())
        return s;
    s.original = bo.secsTo(ao);
    // A reference without a digitized date moves its digitized date like the original.
    s.digitized = bg.isValid() ? bg.secsTo(ag) : s.original;
    s.valid = true;
    return s;
}

// The fixed date of each photo, stepped by its place in the job.
QList<QDateTime> DateWindows::fixedDates(const QDateTime &start, qsizetype count) const {
    QList<QDateTime> dates;
    const bool stepping = AddDateNumBtn && AddDateNumBtn->isChecked();
    const qint64 number = int64Value(AddDateNumlab);
    const QString unit = AddDateUnitBtn ? AddDateUnitBtn->currentText() : QString();
    for (qsizetype k = 0; k < count; ++k)
        dates << (stepping ? start.addSecs(stepSeconds(number, k, unit)) : start);
    return dates;
}

namespace {

void setAllDateTags(QVariantMap &working, const QDateTime &original, const QDateTime &digitized) {
    setCameraDateTags(working, exifDateText(original), exifDateText(digitized));
    setIptcDates(working, original, digitized);
}

// The one ending of a batch date change: what was written, and each photo that was not.
void endBatch(AppServices &app, const WriteRecipeReport &report) {
    datefeature::finishJob(app, report.revealPath, report.revealRoot, report.writtenCount(),
                           report.notWritten(), false);
}

// Photos without an original date to move (the change left them alone): a plain copy dated
// by its creation. A photo an earlier edit copied into the storage folder is that copy,
// which takes the dates in its place, so the edits add up. The copies are a job of their own
// after the write, whose ending names the photos of both; false when there is nothing to copy.
bool copyUndatedPhotos(AppServices &app, const QList<IKImageItemPtr> &items, const QString &storage,
                       bool overwrite, const WriteRecipeReport &report) {
    QList<qsizetype> undated; // their places in `items`
    QList<IKImageItemPtr> copied;
    for (qsizetype i = 0; i < items.size() && i < report.photos.size(); ++i) {
        const WriteRecipeResult &r = report.photos[i];
        if (r.written || r.reason != QLatin1String(kNothingToChange))
            continue;
        undated << i;
        copied << items[i];
    }
    if (undated.isEmpty())
        return false;
    const DateCopyStarts starts(items, storage, overwrite);
    JobRunner *runner = app.jobs().startJob();
    AppServices *owner = &app;
    QObject::connect(
        runner, &JobRunner::finished, &app.jobs(),
        [owner, copied, undated, storage, overwrite, report](const QList<JobResult> &results) {
            // A copy is where the photo's next edit starts.
            rememberEditedCopies(copied, results);
            owner->browsers().showRewrittenPhotos(copied, results);
            WriteRecipeReport ended = report;
            for (const JobResult &c : results) {
                WriteRecipeResult &r = ended.photos[undated[c.index]];
                r.written = c.ok;
                r.outputPath = c.outputPath;
                r.reason = c.reason;
                if (c.ok && ended.revealPath.isEmpty()) {
                    ended.revealPath = c.outputPath;
                    ended.revealRoot = overwrite ? QFileInfo(c.outputPath).absolutePath() : storage;
                }
            }
            endBatch(*owner, ended);
        });
    runner->start(undated.size(), [starts, undated, overwrite](qsizetype k) {
        const DateCopyStart start = starts.at(undated[k]);
        // Drives that keep no creation date (exFAT, FAT) start from the modification date.
        const QDateTime created = fileDateStart(start.source).date;
        if (!created.isValid()) {
            JobResult r;
            r.reason = QStringLiteral("has no date to move");
            return r;
        }
        return dateCopyResult(copyPhotoWithDates(start, created, created, overwrite));
    });
    return true;
}

} // namespace

void DateWindows::ClickMutiDateChangedSaveAction() {
    const BatchMethod method = chosenBatchMethod(dateImageview, mutSetDatelab);
    const QList<IKImageItemPtr> items = app.browsers().selectedLocalItems();
    const bool overwrite = overwriteOn(app);
    auto table = std::make_shared<PhotoDateTable>();
    WriteRecipeOptions options;
    options.verify = true;
    // Each new file takes its new dates before it takes its name, so the window shows them.
    takeDatesFrom(options, table);
    bool copyUndated = false;

    if (method == BatchMethod::Reference) {
        const Shift shift = readShift();
        if (!CheckDateFormatWithDateString(text(afterdiginalDatelab).trimmed()) || !shift.valid) {
            showInvalidDateAlert(app, changeMutiDateWindow);
            return;
        }
        if (localMode()) {
            options.change = [shift, table](QVariantMap &working, const IKImageItem &item) {
                const QVariantMap exif = subDictionary(working, QStringLiteral("{Exif}"));
                QString o = exif.value(QStringLiteral("DateTimeOriginal")).toString();
                QString g = exif.value(QStringLiteral("DateTimeDigitized")).toString();
                if (o.isEmpty())
                    o = g;
                if (g.isEmpty())
                    g = o;
                QDateTime original = parseMetadataDate(o), digitized = parseMetadataDate(g);
                if (o.isEmpty()) {
                    original = fileDateStart(item.filePath).date;
                    digitized = FileDates::modificationDate(item.filePath);
                }
                if (!original.isValid())
                    return false; // nothing to shift: no date tag gets a non-date
                if (!digitized.isValid())
                    digitized = original;
                const QDateTime newOriginal = original.addSecs(shift.original);
                const QDateTime newDigitized = digitized.addSecs(shift.digitized);
                qCDebug(lcMetadata).noquote()
                    << QStringLiteral("%1=").arg(exifDateText(newOriginal));
                setAllDateTags(working, newOriginal, newDigitized);
                table->put(&item, {newOriginal, newDigitized});
                return true;
            };
        } else {
            // The reference road of a device's photos writes nothing.
            resetMutiDateWindowTexts();
            changeMutiDateWindow->hide();
            return;
        }
    } else if (method == BatchMethod::Fixed) {
        const QDateTime start = parseMetadataDate(text(mutSetDatelab).trimmed());
        if (!start.isValid()) {
            showInvalidDateAlert(app, changeMutiDateWindow);
            return;
        }
        const QList<QDateTime> dates = fixedDates(start, items.size());
        for (qsizetype k = 0; k < items.size(); ++k)
            table->put(items[k].get(), {dates[k], dates[k]});
        options.change = [table](QVariantMap &working, const IKImageItem &item) {
            const QDateTime date = table->get(&item).creation;
            setAllDateTags(working, date, date);
            return true;
        };
    } else {
        const Amounts amounts = readAmounts();
        copyUndated = true;
        options.change = [amounts, table](QVariantMap &working, const IKImageItem &item) {
            const QString text = subDictionary(working, QStringLiteral("{Exif}"))
                                     .value(QStringLiteral("DateTimeOriginal"))
                                     .toString();
            const QDateTime base = parseMetadataDate(text);
            const QDateTime moved = base.isValid() ? moveByAmounts(base, amounts) : QDateTime();
            if (!moved.isValid())
                return false; // no date to move: the photo is copied as it is, below
            setAllDateTags(working, moved, moved);
            table->put(&item, {moved, moved});
            return true;
        };
    }

    const QString storage = app.preferences().storagelocation;
    app.jobs().startRecipeJob(
        items, overwrite, options,
        [this, items, copyUndated, overwrite, storage](const WriteRecipeReport &report, bool) {
            if (!copyUndated || !copyUndatedPhotos(app, items, storage, overwrite, report))
                endBatch(app, report);
        });
    resetMutiDateWindowTexts();
    changeMutiDateWindow->hide();
}

void DateWindows::ClickMutiCreatedDateChangedSaveAction() {
    const BatchMethod method = chosenBatchMethod(dateImageview, mutSetDatelab);
    const QList<IKImageItemPtr> items = app.browsers().selectedLocalItems();
    // Photo i's new date from the creation date of the file it starts from, on its worker;
    // invalid: the photo is not copied.
    std::function<QDateTime(qsizetype, const QDateTime &)> dateOf;
    // Whether the new dates start from the files' own (the fixed date does not).
    const bool fromFileDates = method != BatchMethod::Fixed;

    if (method == BatchMethod::Reference) {
        const Shift shift = readShift();
        if (!CheckDateFormatWithDateString(text(afterdiginalDatelab).trimmed()) || !shift.valid) {
            showInvalidDateAlert(app, changeMutiDateWindow);
            return;
        }
        dateOf = [shift](qsizetype, const QDateTime &created) {
            return created.isValid() ? created.addSecs(shift.original) : QDateTime();
        };
    } else if (method == BatchMethod::Fixed) {
        const QDateTime start = parseMetadataDate(text(mutSetDatelab).trimmed());
        if (!start.isValid()) {
            showInvalidDateAlert(app, changeMutiDateWindow);
            return;
        }
        dateOf = [dates = fixedDates(start, items.size())](qsizetype i, const QDateTime &) {
            return dates[i];
        };
    } else {
        dateOf = [amounts = readAmounts()](qsizetype, const QDateTime &created) {
            return created.isValid() ? moveByAmounts(created, amounts) : QDateTime();
        };
    }

    const bool overwrite = overwriteOn(app);
    const DateCopyStarts starts(items, app.preferences().storagelocation, overwrite);
    resetMutiDateWindowTexts();
    changeMutiDateWindow->hide();
    // A device's photos have no file dates to shift: nothing is copied.
    if (method == BatchMethod::Reference && !localMode())
        return;
    app.jobs().startPhotoJob(
        items,
        [starts, dateOf, overwrite, fromFileDates](qsizetype i) {
            const DateCopyStart start = starts.at(i);
            // A drive that keeps no creation dates (a camera's card): the shift starts from
            // the modification date, and the ending says so.
            const FileDateStart base =
                fromFileDates ? fileDateStart(start.source) : FileDateStart{};
            const QDateTime date = dateOf(i, base.date);
            if (!date.isValid()) {
                JobResult r;
                r.reason = DateWindows::tr("has no creation or modification date to start from");
                return r;
            }
            JobResult r = dateCopyResult(copyPhotoWithDates(start, date, date, overwrite));
            if (r.ok && base.fromModification)
                r.note = DateWindows::tr("its drive keeps no creation date, so the new dates "
                                         "start from its modification date (%1)")
                             .arg(base.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            return r;
        },
        overwrite ? QString() : app.preferences().storagelocation, true);
}
