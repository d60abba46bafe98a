#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Reading a listed file without ever blocking on it: a FIFO opened for reading waits for a
// writer forever, and a device may never end.
namespace RegularFile {

// True when `path`, its links followed, is a regular file. Opens nothing.
bool isRegular(const QString &path);

// The whole file; nullopt, with a reason, for a FIFO, a device, a socket, a folder or a
// file that cannot be opened. The check is made again on the opened file, so a file
// replaced by a FIFO meanwhile is refused too.
// `room`, when given and shared with nobody, lends its storage: a loop reading one file after
// another then reuses one buffer instead of asking the system for fresh memory each time.
// A file left open by readAll, to be read again from the disk as it is later, without a
// second open.
class OpenFile {
  public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    // The whole file as the disk holds it now; nullopt, with a reason, when it cannot be read.
    std::optional<QByteArray> readAgain(QString *error = nullptr) const;

  private:
    friend std::optional<QByteArray> readAll(const QString &, QString *, QByteArray *, OpenFile *);
    int fd_ = -1;
};

std::optional<QByteArray> readAll(const QString &path, QString *error = nullptr,
                                  QByteArray *room = nullptr, OpenFile *keepOpen = nullptr);

// Opens `file` on `path` for reading, as readAll does: false, with a reason, for a FIFO, a
// device, a socket or a folder, which a reader would wait on or read for ever. The file is
// opened on its descriptor, so `file` keeps no name.
bool open(QFile &file, const QString &path, QString *error = nullptr);

} // namespace RegularFile
