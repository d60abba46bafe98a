#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// The shared fixtures folder: $PK_FIXTURES_DIR when set, else the one the build was
// configured with.
QString fixturesDir();
// The read-only sample photos shared by the project.
QString fixturePath(const QString &name);
// A fresh copy of a fixture in `dir`, writable; empty on failure.
QString copyFixture(const QString &name, const QString &dir);
// The private home folder every test runs in (HOME and the XDG folders point into it).
QString testHome();
// Forgets every stored setting.
void clearUserDefaults();

// Mounts a fresh file system of `type` ("ramfs", "tmpfs") with `options` on the existing
// folder `dir`, for faults only a real file system shows (no user attributes, a full disk).
// Needs the right to mount; false with `why` when it is missing.
bool mountScratch(const QString &dir, const QString &type, const QString &options, QString *why);
void unmountScratch(const QString &dir);
// Makes the file system mounted on `dir` read-only, so that not even root may write it.
bool remountScratchReadOnly(const QString &dir, QString *why);

// How long the calling thread has stood ready to run while other threads had every core,
// in milliseconds since it started (the kernel's schedstat); 0 where the kernel does not say.
qint64 runQueueWaitMs();

// What `program` with `args` printed on its standard output (waited for up to two minutes).
QString programOutput(const QString &program, const QStringList &args);
// Hashes of every audio and video stream's packets of the video at `path`, taken by ffmpeg.
QString streamHashes(const QString &path);
// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
