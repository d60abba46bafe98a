#pragma once

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

// The desktop's Trash (freedesktop.org: the home trash, or a volume's own .Trash-$uid),
// each file with its .trashinfo so the file manager can put it back. A file that cannot
// be trashed stays where it is: nothing here ever deletes a file outright.
class Trash {
  public:
    virtual ~Trash() = default;
    // Moves the file at `path` to the Trash; false with the cause when it stays.
    virtual bool moveToTrash(const QString &path, QString *why) = 0;

    // A move in two halves, for files that may go only once something else has been done:
    // claim() takes the file's place in the Trash and writes its .trashinfo, and moves
    // nothing; moveClaimed() renames the file into that place, or moves it the whole way
    // when the place is lost meanwhile; dropClaim() takes the .trashinfo back. An empty
    // claim (a Trash that cannot claim ahead, or a file it does not take so) leaves all the
    // work to moveClaimed().
    struct Claim {
        QString info, target;
        int number = 0; // which of the names "name", "name.2", … it is
        bool empty() const { return target.isEmpty(); }
    };
    virtual Claim claim(const QString &path) {
        Q_UNUSED(path);
        return {};
    }
    virtual bool moveClaimed(const QString &path, const Claim &claim, QString *why) {
        Q_UNUSED(claim);
        return moveToTrash(path, why);
    }
    virtual void dropClaim(const Claim &claim) { Q_UNUSED(claim); }
};

// Through GIO. Qt 6.4's QFile::moveToTrash is not used: it writes Path= unencoded and
// can make a trash folder in the working directory. A file on the home trash's own file
// system goes there as GIO would put it (its .trashinfo claimed by an exclusive create, then
// the file renamed in), without GIO's look through the mount table and the trash folders
// made again for every file, which make a thousand files several times slower than their
// renames; every other file, and one whose rename fails, goes through GIO.
class GioTrash : public Trash {
  public:
    bool moveToTrash(const QString &path, QString *why) override;
    Claim claim(const QString &path) override;
    bool moveClaimed(const QString &path, const Claim &claim, QString *why) override;
    void dropClaim(const Claim &claim) override;

  private:
    // 1: moved into the home trash; 0: not its to move (GIO takes it); -1: refused, `why` set.
    int moveToHomeTrash(const QString &path, QString *why);
    // The same answers for a place in the home trash: the first free name from the
    // `from`th on, its .trashinfo written.
    int claimInHomeTrash(const QString &path, int from, Claim *claim, QString *why);
    // The home trash with its two folders, made once; false when it is not ours to use.
    bool homeTrashMade();
    QMutex homeTrashMutex;
    QString homeTrash;
    dev_t homeTrashDevice = 0;
    bool homeTrashReady = false;
};

// Tests see what was trashed; files named in `refuse` fail. Files are not moved.
class FakeTrash : public Trash {
  public:
    QStringList trashed;
    QSet<QString> refuse;
    bool moveToTrash(const QString &path, QString *why) override {
        if (refuse.contains(path)) {
            if (why)
                *why = QStringLiteral("the fake trash refuses it");
            return false;
        }
        trashed << path;
        return true;
    }
};

// Moves back the files that the Trash holds for `originalPaths` (for each the newest, when
// it holds several; its .trashinfo records where it came from) and drops their .trashinfo;
// never over an existing file. Those that stay are listed as "path: why".
struct TrashPutBack {
    QStringList returned, notReturned;
};
TrashPutBack putBackFromTrash(const QStringList &originalPaths);

// What a batch of moves did: the files trashed in the order asked, those that stay as
// "path: why".
struct TrashBatchReport {
    QStringList trashed, notTrashed;
};

// The moves of `paths` to trash() in two halves: made, each file's place is claimed and its
// .trashinfo written while nothing moves yet, so that this can go on beside the work that
// must end before the files may go; move() then moves them in order, telling `progress` how
// many are done every few dozen files.
// The claims not moved are dropped when the batch goes: a batch never moved leaves the
// Trash as it found it.
class ClaimedTrashMoves {
  public:
    explicit ClaimedTrashMoves(const QStringList &paths);
    ~ClaimedTrashMoves();
    ClaimedTrashMoves(const ClaimedTrashMoves &) = delete;
    ClaimedTrashMoves &operator=(const ClaimedTrashMoves &) = delete;
    TrashBatchReport move(const std::function<void(int done)> &progress = {});

  private:
    Trash &trash_;
    QStringList paths_;
    QList<Trash::Claim> claims_;
};

// The one the program uses; tests may replace it (nullptr restores the GIO one).
Trash &trash();
void setTrash(Trash *replacement);
