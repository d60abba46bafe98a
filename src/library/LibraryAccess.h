#pragma once

#include "library/core/LibraryEditSession.h"
#include "platform/core/PhotosApplication.h"

#include <QList>
#include <QString>
#include <functional>

// What the other pieces ask of the open library's database: its edit session, and the checks
// before an edit with their offers. The library database implements it.
class LibraryAccess {
  public:
    // What an edit refused for another computer's lock does once the library is taken over:
    // called just before the library is opened again, it keeps what the edit needs (what the
    // user typed) and returns what carries the edit on once the library is open again.
    using CarryOn = std::function<void()>;
    using KeepForTakeOver = std::function<CarryOn()>;

    // The edits of the open library: begin, the writers of its schema, end.
    virtual LibraryEditSession &session() = 0;
    // The library may be written now: not read-only (said with its reason), and held by no
    // other program (the force-quit offer) or computer (the take-over offer, which runs
    // `keep` when taken). False with the sheet shown.
    virtual bool mayEdit(const KeepForTakeOver &keep = {}) = 0;
    // True while a process holds the open library's database.
    virtual bool CheckPhotosApplicationRun() = 0;
    // The force-quit offer, or the sheet asking the user to close the holders, or the
    // take-over offer when only another computer holds the library.
    virtual void showQuitPhotosOffer() = 0;
    // A reason the edit gave; without a working copy, the load's own note names the
    // database and its fault instead.
    virtual QString whyNotWritable(const QString &why) const = 0;
    // The processes and computers that hold the open library now.
    virtual QList<DatabaseHolder> holders() const = 0;
    // "<holders> has the library "<package>" open. Close it and try again."
    virtual QString libraryInUseText(const QList<DatabaseHolder> &held) const = 0;
    // The offer to take over a library other computers hold; `keep` is the refused edit's.
    virtual void showTakeOverOffer(const QList<DatabaseHolder> &held,
                                   const KeepForTakeOver &keep = {}) = 0;

  protected:
    ~LibraryAccess() = default;
};
