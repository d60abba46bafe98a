#include "platform/core/MakerNotes.h"

#include "base/Logging.h"
#include "platform/core/ExiftoolSession.h"
#include "platform/core/PrivateFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The TIFF data a JPEG keeps in its first Exif APP1 segment, or the file itself when it starts
// with a TIFF header.
QByteArrayView exifTiff(const QByteArray &file) {
    const auto *b = reinterpret_cast<const uchar *>(file.constData());
    const qsizetype n = file.size();
    if (n >= 8 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
        return QByteArrayView(file);
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8)
        return {};
    qsizetype i = 2;
    while (i + 4 <= n && b[i] == 0xff) {
        const uchar marker = b[i + 1];
        if (marker == 0xda || marker == 0xd9)
            break;
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (length < 2 || i + 2 + length > n)
            break;
        if (marker == 0xe1 && length >= 8 && memcmp(b + i + 4, "Exif\0\0", 6) == 0)
            return QByteArrayView(file).sliced(i + 10, length - 8);
        i += 2 + length;
    }
    return {};
}

struct Tiff {
    QByteArrayView data;
    bool little = true;

    bool has(qint64 at, qint64 count) const {
        return at >= 0 && count >= 0 && at <= data.size() && count <= data.size() - at;
    }
    quint32 u16(qint64 at) const {
        const auto *b = reinterpret_cast<const uchar *>(data.data()) + at;
        return little ? quint32(b[0] | (b[1] << 8)) : quint32((b[0] << 8) | b[1]);
    }
    quint32 u32(qint64 at) const {
        const auto *b = reinterpret_cast<const uchar *>(data.data()) + at;
        return little ? quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) |
                            (quint32(b[3]) << 24)
                      : (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) |
                            quint32(b[3]);
    }
    // The entry of `tag` in the IFD at `ifd`: the offset of its 12 bytes, or -1.
    qint64 entry(qint64 ifd, quint32 tag) const {
        if (!has(ifd, 2))
            return -1;
        const quint32 count = u16(ifd);
        for (quint32 k = 0; k < count; ++k) {
            const qint64 at = ifd + 2 + 12 * qint64(k);
            if (!has(at, 12))
                return -1;
            if (u16(at) == tag)
                return at;
        }
        return -1;
    }
};

bool ignoredWhenMoved(const QString &name) {
    // Offsets into the file move with the note; what they point to is compared by the values
    // read through them.
    return name.endsWith(QLatin1String("Start")) || name.endsWith(QLatin1String("Offset")) ||
           name.endsWith(QLatin1String("Offsets")) || name == QLatin1String("SourceFile");
}

// The problems exiftool's check finds in each of the files, minor ones left out; none when it
// cannot run.
std::optional<std::vector<QStringList>> problems(const QStringList &paths) {
    QByteArray out;
    QString error;
    if (!ExiftoolSession::forReading().run(QStringList{QStringLiteral("-a"), QStringLiteral("-s3"),
                                                       QStringLiteral("-validate"),
                                                       QStringLiteral("-warning")} +
                                               paths,
                                           &out, &error))
        return std::nullopt;
    // One file's lines follow a line "======== path" when there are several; the first line
    // of each counts them.
    std::vector<QStringList> found(size_t(paths.size()));
    int file = paths.size() > 1 ? -1 : 0;
    bool counted = false;
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("======== "))) {
            ++file;
            counted = false;
            continue;
        }
        if (file < 0 || file >= int(found.size()) || line.isEmpty())
            continue;
        if (!counted) {
            counted = true;
            continue;
        }
        if (!line.startsWith(QLatin1String("[minor]")) &&
            !line.contains(QLatin1String("files read")))
            found[size_t(file)] << line;
    }
    return found;
}

// What an edit itself asked for is no damage: a tag the file's Exif version does not know
// yet, or a required tag the edit removed.
bool newProblem(const QString &warning) {
    return !warning.contains(QLatin1String("requires ExifVersion")) &&
           !warning.startsWith(QLatin1String("Missing required"));
}

} // namespace

std::optional<MakerNotePlace> makerNotePlace(const QByteArray &file) {
    Tiff t{exifTiff(file)};
    if (t.data.size() < 8)
        return std::nullopt;
    t.little = t.data[0] == 'I';
    const qint64 ifd0 = t.u32(4);
    const qint64 exifPointer = t.entry(ifd0, 0x8769);
    if (exifPointer < 0)
        return std::nullopt;
    const qint64 exifIfd = t.u32(exifPointer + 8);
    const qint64 note = t.entry(exifIfd, 0x927c);
    if (note < 0)
        return std::nullopt;
    const qint64 count = t.u32(note + 4);
    const qint64 offset = count <= 4 ? note + 8 : qint64(t.u32(note + 8));
    if (!t.has(offset, count))
        return std::nullopt;
    return MakerNotePlace{offset, t.data.sliced(offset, count).toByteArray()};
}

bool makerNotesKept(const QByteArray &before, const QByteArray &after, const QString &suffix,
                    QString *why, const QString &afterSuffix) {
    const QString privateRoot = PrivateFolder::root(why);
    QTemporaryDir dir(privateRoot + QStringLiteral("/makernote-XXXXXX"));
    if (privateRoot.isEmpty() || !dir.isValid()) {
        *why = QStringLiteral("no temporary folder to check its maker note in");
        return false;
    }
    const QString paths[2] = {
        dir.filePath(QStringLiteral("before.") + suffix),
        dir.filePath(QStringLiteral("after.") + (afterSuffix.isEmpty() ? suffix : afterSuffix))};
    const QByteArray *bytes[2] = {&before, &after};
    for (int i = 0; i < 2; ++i) {
        QFile f(paths[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes[i]) != bytes[i]->size()) {
            *why = QStringLiteral("its maker note could not be checked: %1").arg(f.errorString());
            return false;
        }
    }
    QByteArray out;
    QString error;
    if (!ExiftoolSession::forReading().run({QStringLiteral("-j"), QStringLiteral("-n"),
                                            QStringLiteral("-a"), QStringLiteral("-G1"),
                                            QStringLiteral("-MakerNotes:all"),
                                            QStringLiteral("-IFD0:Make"), paths[0], paths[1]},
                                           &out, &error)) {
        qCWarning(lcPlatform) << "maker note check failed:" << error;
        *why = QStringLiteral("its maker note could not be checked");
        return false;
    }
    const QJsonArray files = QJsonDocument::fromJson(out).array();
    if (files.size() != 2) {
        *why = QStringLiteral("its maker note could not be checked");
        return false;
    }
    const QJsonObject was = files[0].toObject(), now = files[1].toObject();
    QStringList lost, changed;
    // exiftool reads a note by the maker the file names: after a change of make it reads the
    // old maker's note as another's, and only the check for damage below tells.
    const QString make = QStringLiteral("IFD0:Make");
    const bool sameMaker = was.value(make) == now.value(make);
    for (auto it = was.begin(); sameMaker && it != was.end(); ++it) {
        if (ignoredWhenMoved(it.key()))
            continue;
        if (!now.contains(it.key()))
            lost << it.key().section(QLatin1Char(':'), -1);
        else if (now.value(it.key()) != it.value())
            changed << it.key().section(QLatin1Char(':'), -1);
    }
    for (auto it = now.begin(); sameMaker && it != now.end(); ++it)
        if (!ignoredWhenMoved(it.key()) && !was.contains(it.key()))
            changed << it.key().section(QLatin1Char(':'), -1);
    if (!lost.isEmpty()) {
        *why = QStringLiteral("its maker note would lose %1 value%2 (%3)")
                   .arg(lost.size())
                   .arg(lost.size() == 1 ? QString() : QStringLiteral("s"),
                        lost.mid(0, 4).join(QStringLiteral(", ")));
        return false;
    }
    if (!changed.isEmpty()) {
        *why = QStringLiteral("its maker note would change (%1)")
                   .arg(changed.mid(0, 4).join(QStringLiteral(", ")));
        return false;
    }
    const std::optional<std::vector<QStringList>> found = problems(QStringList{paths[0], paths[1]});
    if (!found || found->size() != 2) {
        *why = QStringLiteral("its maker note could not be checked");
        return false;
    }
    for (const QString &warning : found->at(1))
        if (!found->at(0).contains(warning) && newProblem(warning)) {
            qCInfo(lcPlatform) << "written file has a new problem:" << warning;
            *why = QStringLiteral("the written file would have a problem the photo does not "
                                  "have (%1)")
                       .arg(warning);
            return false;
        }
    return true;
}
