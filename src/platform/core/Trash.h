#pragma once

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// The desktop's Trash (freedesktop.org: the home trash, or a volume's own .Trash-$uid),
// each file with its .trashinfo so the file manager can put it back. A file that cannot
// be trashed stays where it is: nothing here ever deletes a file outright.
class Trash {
  public:
    virtual ~Trash() = default;
    // Moves the file at `path` to the Trash; false with the cause when it stays.
    virtual bool moveToTrash(const QString &path, QString *why) = 0;
    // Whether several threads may move files at once.
    virtual bool takesManyAtOnce() const { return false; }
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

  private:
    // 1: moved into the home trash; 0: not its to move (GIO takes it); -1: refused, `why` set.
    int moveToHomeTrash(const QString &path, QString *why);
    QMutex homeTrashMade;
    QString homeTrash; // made once, with its two folders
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

// Moves each of `paths` to trash(), in batches, several batches at once where it allows it.
// The files trashed come back in the order of `paths`, those that stay as "path: why".
// `progress` hears how many are done after each batch, from the thread that did it.
struct TrashBatchReport {
    QStringList trashed, notTrashed;
};
TrashBatchReport moveFilesToTrash(const QStringList &paths,
                                  const std::function<void(int done)> &progress = {});

// The one the program uses; tests may replace it (nullptr restores the GIO one).
Trash &trash();
void setTrash(Trash *replacement);
