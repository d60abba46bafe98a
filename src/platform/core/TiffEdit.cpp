#include "platform/core/TiffEdit.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

enum Dir { Ifd0, Ifd1, ExifDir, GpsDir, InteropDir, DirCount };

constexpr uint16_t kExifPointer = 0x8769, kGpsPointer = 0x8825, kInteropPointer = 0xa005;

// The directory that points at `dir`, and the tag it points with (none for IFD0 and IFD1).
struct Link {
    Dir parent;
    uint16_t tag;
};
const Link kLinks[DirCount] = {
    {Ifd0, 0}, {Ifd0, 0}, {Ifd0, kExifPointer}, {Ifd0, kGpsPointer}, {ExifDir, kInteropPointer}};

std::optional<Dir> dirOfGroup(const std::string &group) {
    if (group == "Image")
        return Ifd0;
    if (group == "Thumbnail")
        return Ifd1;
    if (group == "Photo")
        return ExifDir;
    if (group == "GPSInfo")
        return GpsDir;
    if (group == "Iop")
        return InteropDir;
    return std::nullopt;
}

// The entries of IFD0 that are blocks of their own (XMP, IPTC, Photoshop resources), written
// through setEntry(); and the pointers, which the structure itself keeps.
bool keptApart(Dir dir, uint16_t tag) {
    if (dir == Ifd0 &&
        (tag == 700 || tag == 33723 || tag == 34377 || tag == kExifPointer || tag == kGpsPointer))
        return true;
    return dir == ExifDir && tag == kInteropPointer;
}

qint64 typeSize(uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

struct Entry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0;
    QByteArray field;      // the 4 bytes of the entry as stored: the value, or its offset
    QByteArray value;      // the new value, when it changed (empty otherwise)
    qint64 oldOffset = -1; // where its value lay out of line; -1 inline or new
    qint64 oldSize = 0;    // the size of the value as stored
    bool changed = false;
};

struct Directory {
    qint64 offset = -1; // -1: not in the file
    std::vector<Entry> entries;
    quint32 next = 0; // the next pointer as stored
    qint64 storedSize = 0;
    bool touched = false; // an entry changed or went
    bool grows = false;   // entries added: written anew at the end
    bool removed = false;
    bool made = false; // new, written at the end
};

} // namespace

struct TiffEdit::Private {
    QByteArray bytes;
    bool valid = false;
    bool little = true;
    std::array<Directory, DirCount> dirs;
    quint32 ifd0Offset = 0;

    quint32 u16(qint64 at) const {
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        return little ? quint32(b[0] | (b[1] << 8)) : quint32((b[0] << 8) | b[1]);
    }
    quint32 u32(qint64 at) const {
        const auto *b = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        return little ? quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) |
                            (quint32(b[3]) << 24)
                      : (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) |
                            quint32(b[3]);
    }
    QByteArray put16(quint32 v) const {
        QByteArray o(2, '\0');
        o[little ? 0 : 1] = char(v & 0xff);
        o[little ? 1 : 0] = char((v >> 8) & 0xff);
        return o;
    }
    QByteArray put32(quint32 v) const {
        QByteArray o(4, '\0');
        for (int i = 0; i < 4; ++i)
            o[little ? i : 3 - i] = char((v >> (8 * i)) & 0xff);
        return o;
    }
    bool has(qint64 at, qint64 n) const {
        return at >= 0 && n >= 0 && at <= bytes.size() && n <= bytes.size() - at;
    }

    bool readDirectory(Dir which, qint64 at, std::set<qint64> &seen) {
        if (!has(at, 2) || !seen.insert(at).second)
            return false;
        Directory &dir = dirs[which];
        const quint32 count = u16(at);
        if (count == 0 || count > 4096 || !has(at + 2, 12 * qint64(count) + 4))
            return false;
        dir.offset = at;
        dir.storedSize = 2 + 12 * qint64(count) + 4;
        for (quint32 k = 0; k < count; ++k) {
            const qint64 e = at + 2 + 12 * qint64(k);
            Entry entry;
            entry.tag = quint16(u16(e));
            entry.type = quint16(u16(e + 2));
            entry.count = u32(e + 4);
            entry.field = bytes.mid(e + 8, 4);
            const qint64 size = typeSize(entry.type) * qint64(entry.count);
            entry.oldSize = size;
            if (size > 4)
                entry.oldOffset = u32(e + 8);
            dir.entries.push_back(entry);
        }
        dir.next = u32(at + 2 + 12 * qint64(count));
        return true;
    }

    const Entry *find(Dir which, uint16_t tag) const {
        for (const Entry &e : dirs[which].entries)
            if (e.tag == tag)
                return &e;
        return nullptr;
    }
    Entry *find(Dir which, uint16_t tag) {
        for (Entry &e : dirs[which].entries)
            if (e.tag == tag)
                return &e;
        return nullptr;
    }

    bool parse() {
        if (bytes.size() < 8)
            return false;
        if (bytes.startsWith("II"))
            little = true;
        else if (bytes.startsWith("MM"))
            little = false;
        else
            return false;
        // TIFF's own mark, and those of the RAW formats that keep TIFF's structure under a mark
        // of their own (Panasonic's, Olympus's).
        const quint32 mark = u16(2);
        if (mark != 42 && mark != 0x55 && mark != 0x4f52 && mark != 0x5352)
            return false;
        std::set<qint64> seen;
        ifd0Offset = u32(4);
        if (!readDirectory(Ifd0, ifd0Offset, seen))
            return false;
        // A missing or broken IFD1 or sub-directory is left alone: only one the edit reaches
        // must read.
        if (dirs[Ifd0].next != 0)
            readDirectory(Ifd1, dirs[Ifd0].next, seen);
        for (const Dir child : {ExifDir, GpsDir, InteropDir}) {
            const Link link = kLinks[child];
            if (dirs[link.parent].offset < 0)
                continue;
            const Entry *pointer = find(link.parent, link.tag);
            if (pointer && pointer->count == 1 && typeSize(pointer->type) == 4)
                readDirectory(child, u32at(pointer->field), seen);
        }
        return true;
    }
    quint32 u32at(const QByteArray &field) const {
        const auto *b = reinterpret_cast<const uchar *>(field.constData());
        return little ? quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) |
                            (quint32(b[3]) << 24)
                      : (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) |
                            quint32(b[3]);
    }

    void set(Dir which, uint16_t tag, uint16_t type, uint32_t count, const QByteArray &value) {
        Directory &dir = dirs[which];
        dir.touched = true;
        if (Entry *e = find(which, tag)) {
            e->type = type;
            e->count = count;
            e->value = value;
            e->changed = true;
            return;
        }
        Entry e;
        e.tag = tag;
        e.type = type;
        e.count = count;
        e.value = value;
        e.changed = true;
        dir.entries.push_back(e);
        dir.grows = true;
        if (dir.offset < 0)
            dir.made = true;
    }
    void remove(Dir which, uint16_t tag) {
        Directory &dir = dirs[which];
        const auto it = std::find_if(dir.entries.begin(), dir.entries.end(),
                                     [tag](const Entry &e) { return e.tag == tag; });
        if (it == dir.entries.end())
            return;
        removedValues.push_back({it->oldOffset, it->oldOffset >= 0 ? it->oldSize : 0});
        dir.entries.erase(it);
        dir.touched = true;
    }
    std::vector<std::pair<qint64, qint64>> removedValues;

    void zero(QByteArray &out, qint64 at, qint64 n) const {
        if (at < 0 || n <= 0 || at >= out.size())
            return;
        n = std::min(n, out.size() - at);
        std::memset(out.data() + at, 0, size_t(n));
    }
    qint64 append(QByteArray &out, const QByteArray &data) const {
        if (out.size() % 2)
            out.append('\0');
        const qint64 at = out.size();
        out.append(data);
        return at;
    }

    // Every value of a directory that goes, and the directory itself.
    void zeroDirectory(QByteArray &out, const Directory &dir) const {
        for (const Entry &e : dir.entries)
            if (e.oldOffset >= 0)
                zero(out, e.oldOffset, e.oldSize);
        zero(out, dir.offset, dir.storedSize);
    }

    // The edited structure: children are placed before their parents, so that each parent
    // is written with the pointers its children ended up with.
    QByteArray serialize() const {
        QByteArray out = bytes;
        std::array<Directory, DirCount> work = dirs;
        for (const auto &[at, size] : removedValues)
            zero(out, at, size);
        // IFD0 keeps pointing where it did unless IFD1 moves (one it could not read included).
        qint64 ifd1At = work[Ifd1].offset >= 0 ? work[Ifd1].offset : qint64(work[Ifd0].next);
        for (Dir which : {InteropDir, ExifDir, GpsDir, Ifd1, Ifd0}) {
            Directory &dir = work[which];
            if (dir.removed) {
                zeroDirectory(out, dir);
                continue;
            }
            if (!dir.touched && !dir.made)
                continue;
            // Values first: a changed value is written where it was when it fits, else at the
            // end; what it no longer needs is zeroed.
            for (Entry &e : dir.entries) {
                if (!e.changed)
                    continue;
                const qint64 size = e.value.size();
                if (size <= 4) {
                    e.field = e.value + QByteArray(4 - size, '\0');
                    if (e.oldOffset >= 0)
                        zero(out, e.oldOffset, e.oldSize);
                } else if (e.oldOffset >= 0 && size <= e.oldSize &&
                           e.oldOffset + e.oldSize <= out.size()) {
                    std::memcpy(out.data() + e.oldOffset, e.value.constData(), size_t(size));
                    zero(out, e.oldOffset + size, e.oldSize - size);
                    e.field = put32(quint32(e.oldOffset));
                } else {
                    if (e.oldOffset >= 0)
                        zero(out, e.oldOffset, e.oldSize);
                    e.field = put32(quint32(append(out, e.value)));
                }
            }
            std::stable_sort(dir.entries.begin(), dir.entries.end(),
                             [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
            QByteArray block = put16(quint32(dir.entries.size()));
            for (const Entry &e : dir.entries)
                block += put16(e.tag) + put16(e.type) + put32(e.count) + e.field;
            block += put32(which == Ifd0 ? quint32(std::max<qint64>(ifd1At, 0)) : dir.next);
            qint64 at = dir.offset;
            if (dir.grows || dir.made || dir.offset < 0) {
                if (dir.offset >= 0)
                    zero(out, dir.offset, dir.storedSize);
                at = append(out, block);
            } else {
                std::memcpy(out.data() + at, block.constData(), size_t(block.size()));
                zero(out, at + block.size(), dir.storedSize - block.size());
            }
            if (which == Ifd0) {
                const QByteArray header = put32(quint32(at));
                std::memcpy(out.data() + 4, header.constData(), 4);
            } else if (which == Ifd1) {
                ifd1At = at;
                work[Ifd0].touched = work[Ifd0].touched || at != dir.offset;
            } else if (at != dir.offset) {
                pointTo(work, which, at);
            }
        }
        return out;
    }

    // The parent of `child` points at `at`: its pointer entry changes, or is added.
    void pointTo(std::array<Directory, DirCount> &work, Dir child, qint64 at) const {
        const Link link = kLinks[child];
        Directory &parent = work[link.parent];
        parent.touched = true;
        for (Entry &e : parent.entries) {
            if (e.tag == link.tag) {
                e.field = put32(quint32(at));
                e.changed = false;
                return;
            }
        }
        Entry e;
        e.tag = link.tag;
        e.type = 4;
        e.count = 1;
        e.field = put32(quint32(at));
        parent.entries.push_back(e);
        parent.grows = true;
        if (parent.offset < 0)
            parent.made = true;
    }
};

TiffEdit::TiffEdit(QByteArray tiff) : d(std::make_shared<Private>()) {
    d->bytes = std::move(tiff);
    d->valid = d->parse();
}

bool TiffEdit::isValid() const {
    return d->valid;
}

Exiv2::ByteOrder TiffEdit::byteOrder() const {
    return d->little ? Exiv2::littleEndian : Exiv2::bigEndian;
}

namespace {

struct Stored {
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray bytes;
    bool operator==(const Stored &) const = default;
};

// A datum as it would be stored in the structure's byte order.
Stored storedOf(const Exiv2::Exifdatum &datum, Exiv2::ByteOrder order) {
    Stored s;
    s.type = uint16_t(datum.typeId());
    s.bytes = QByteArray(qsizetype(datum.size()), '\0');
    if (!s.bytes.isEmpty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(s.bytes.data()), order);
    const qint64 unit = typeSize(s.type);
    s.count = unit > 0 ? uint32_t(s.bytes.size() / unit) : uint32_t(datum.count());
    return s;
}

struct Listing {
    std::map<std::pair<int, uint16_t>, Stored> standard;
    std::multiset<std::string> other; // key and bytes of every other datum
    std::set<int> directories;        // the standard directories that hold entries
};

Listing listingOf(const Exiv2::ExifData &exif, Exiv2::ByteOrder order) {
    Listing out;
    for (const Exiv2::Exifdatum &datum : exif) {
        const std::string group = datum.groupName();
        if (group == "MakerNote")
            continue; // where the note lies, which no edit of ours changes
        const std::optional<Dir> dir = dirOfGroup(group);
        const Stored s = storedOf(datum, order);
        if (!dir) {
            out.other.insert(datum.key() + '\x1f' + std::to_string(s.type) + '\x1f' +
                             s.bytes.toHex().toStdString());
            continue;
        }
        out.directories.insert(*dir);
        out.standard[{*dir, datum.tag()}] = s;
    }
    return out;
}

bool isMakerKey(const std::string &line) {
    const size_t dot = line.find('.', 5);
    if (dot == std::string::npos)
        return false;
    return Exiv2::ExifTags::isMakerGroup(line.substr(5, dot - 5));
}

} // namespace

bool TiffEdit::apply(const Exiv2::ExifData &before, const Exiv2::ExifData &after, QString *why) {
    if (!d->valid) {
        *why = QStringLiteral("its Exif structure cannot be read");
        return false;
    }
    const Exiv2::ByteOrder order = byteOrder();
    const Listing was = listingOf(before, order), now = listingOf(after, order);
    // The directories must read here as Exiv2 read them: a format that names its directories
    // otherwise (or one we cannot follow) is not edited.
    for (const auto &[key, stored] : was.standard) {
        const Dir dir = Dir(key.first);
        const Entry *e = d->dirs[dir].offset >= 0 ? d->find(dir, key.second) : nullptr;
        if (keptApart(dir, key.second))
            continue;
        if (!e || e->type != stored.type || e->count != stored.count) {
            *why = QStringLiteral("its directories do not read as Exiv2 reads them");
            return false;
        }
    }
    const bool exifGone = was.directories.count(ExifDir) && !now.directories.count(ExifDir);
    const bool gpsGone = was.directories.count(GpsDir) && !now.directories.count(GpsDir);
    if (was.other != now.other) {
        // Only the maker note goes, with the Exif directory that holds it.
        for (const std::string &line : now.other)
            if (!was.other.count(line)) {
                *why = QStringLiteral("the edit reaches a directory we do not edit");
                return false;
            }
        for (const std::string &line : was.other)
            if (!now.other.count(line) && !(exifGone && isMakerKey(line))) {
                *why = QStringLiteral("the edit reaches a directory we do not edit");
                return false;
            }
    }
    for (const Dir gone : {ExifDir, GpsDir}) {
        if (!(gone == ExifDir ? exifGone : gpsGone))
            continue;
        if (d->dirs[gone].offset < 0) {
            *why = QStringLiteral("a directory to remove cannot be found");
            return false;
        }
        d->dirs[gone].removed = true;
        if (gone == ExifDir && d->dirs[InteropDir].offset >= 0)
            d->dirs[InteropDir].removed = true;
        d->remove(kLinks[gone].parent, kLinks[gone].tag);
    }
    std::set<std::pair<int, uint16_t>> keys;
    for (const auto &[key, value] : was.standard)
        keys.insert(key);
    for (const auto &[key, value] : now.standard)
        keys.insert(key);
    for (const auto &key : keys) {
        const Dir dir = Dir(key.first);
        const uint16_t tag = key.second;
        if (d->dirs[dir].removed || keptApart(dir, tag))
            continue;
        const auto a = was.standard.find(key), b = now.standard.find(key);
        if (a != was.standard.end() && b != now.standard.end() && a->second == b->second)
            continue;
        if (d->dirs[dir].offset < 0 && a != was.standard.end()) {
            *why = QStringLiteral("a directory to edit cannot be found");
            return false;
        }
        if (b == now.standard.end()) {
            d->remove(dir, tag);
            continue;
        }
        if (typeSize(b->second.type) == 0) {
            *why = QStringLiteral("a value of a kind TIFF does not store");
            return false;
        }
        d->set(dir, tag, b->second.type, b->second.count, b->second.bytes);
    }
    // A directory left without entries goes with its pointer.
    for (const Dir dir : {GpsDir, InteropDir}) {
        Directory &each = d->dirs[dir];
        if (!each.removed && each.offset >= 0 && each.entries.empty()) {
            each.removed = true;
            d->remove(kLinks[dir].parent, kLinks[dir].tag);
        }
    }
    return true;
}

bool TiffEdit::setEntry(uint16_t tag, uint16_t type, uint32_t count, const QByteArray &value,
                        QString *why) {
    if (!d->valid) {
        *why = QStringLiteral("its TIFF structure cannot be read");
        return false;
    }
    if (value.isEmpty())
        d->remove(Ifd0, tag);
    else
        d->set(Ifd0, tag, type, count, value);
    return true;
}

std::optional<QByteArray> TiffEdit::entry(uint16_t tag) const {
    const Entry *e = d->find(Ifd0, tag);
    if (!e)
        return std::nullopt;
    if (e->changed)
        return e->value;
    if (e->oldOffset < 0)
        return e->field.left(qsizetype(e->oldSize));
    if (!d->has(e->oldOffset, e->oldSize))
        return std::nullopt;
    return d->bytes.mid(e->oldOffset, e->oldSize);
}

QByteArray TiffEdit::bytes() const {
    return d->valid ? d->serialize() : d->bytes;
}
