// The second database of an iPhoto or Aperture library, beside its catalogue.
#include "library/core/LibraryWorkingCopy.h"

#include "platform/core/FileCopy.h"
#include "platform/core/PhotosApplication.h"

#include <QFileInfo>

LibraryStepResult LibraryWorkingCopy::openCompanion(const QString &originalDatabasePath) {
    if (original_.isEmpty())
        return {false, QStringLiteral("No library is open.")};
    auto companion = std::make_unique<LibraryWorkingCopy>(&photos_);
    companion->holdsCatalogue_ = false;
    companion->pairedStamp_ = backupStamp_;
    const LibraryStepResult opened = companion->open(originalDatabasePath);
    if (!opened.ok)
        return opened;
    // Half a library must not be written: what keeps one file from it keeps both.
    if (readOnlyReason_.isEmpty())
        readOnlyReason_ = companion->readOnlyReason_;
    companion_ = std::move(companion);
    return {true, {}};
}

void LibraryWorkingCopy::setCompanionProblem(const QString &why) {
    companion_.reset();
    companionProblem_ = why;
}

QString LibraryWorkingCopy::companionWorkingPath() const {
    return companion_ ? companion_->currentPhotolibDatabasePath() : QString();
}

bool LibraryWorkingCopy::companionChanged() const {
    return companion_ && (databaseFileState(companion_->current_).walSize > 0 ||
                          !sameFileContents(companion_->current_, companion_->original_));
}

LibraryStepResult LibraryWorkingCopy::companionReady() const {
    if (!companionChanged())
        return {true, {}};
    const LibraryWorkingCopy &c = *companion_;
    const QString file = QFileInfo(c.original_).fileName();
    const QList<DatabaseHolder> held = photos_.holders(c.original_);
    QString why = c.readOnlyReason_;
    if (why.isEmpty() && !held.isEmpty())
        why = QStringLiteral("The library is in use by %1.").arg(describeHolders(held));
    if (why.isEmpty())
        why = c.originalChange();
    if (why.isEmpty() && databaseFileState(c.current_).walSize <= 0)
        why = checkDatabaseFile(c.current_);
    if (why.isEmpty())
        return {true, {}};
    return {false, QStringLiteral("\"%1\" cannot be written: %2").arg(file, why)};
}
