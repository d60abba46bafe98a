#include "platform/core/IptcBlock.h"

#include <QCryptographicHash>

#include <map>
#include <vector>

namespace {

struct Dataset {
    int record = 0, number = 0;
    QByteArray bytes; // the whole dataset, its header included
};

using Key = std::pair<int, int>;

std::optional<std::vector<Dataset>> datasetsOf(const QByteArray &raw) {
    std::vector<Dataset> out;
    const auto b = [&](qsizetype i) { return uchar(raw[i]); };
    qsizetype i = 0;
    while (i < raw.size()) {
        if (b(i) != 0x1c) {
            // Writers pad a block to a word with zeros; anything else is no block.
            for (qsizetype k = i; k < raw.size(); ++k)
                if (b(k) != 0)
                    return std::nullopt;
            break;
        }
        if (i + 5 > raw.size())
            return std::nullopt;
        qsizetype header = 5;
        qint64 size = (qint64(b(i + 3)) << 8) | b(i + 4);
        if (size & 0x8000) {
            const qsizetype lengthSize = qsizetype(size & 0x7fff);
            if (lengthSize > 4 || i + 5 + lengthSize > raw.size())
                return std::nullopt;
            size = 0;
            for (qsizetype k = 0; k < lengthSize; ++k)
                size = (size << 8) | b(i + 5 + k);
            header += lengthSize;
        }
        if (size > raw.size() - i - header)
            return std::nullopt;
        out.push_back({b(i + 1), b(i + 2), raw.mid(i, header + qsizetype(size))});
        i += header + qsizetype(size);
    }
    return out;
}

QByteArray datasetBytes(int record, int number, const QByteArray &data) {
    QByteArray out;
    out.append(char(0x1c));
    out.append(char(record));
    out.append(char(number));
    if (data.size() < 0x8000) {
        out.append(char((data.size() >> 8) & 0xff));
        out.append(char(data.size() & 0xff));
    } else {
        out.append(char(0x80));
        out.append(char(0x04));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((data.size() >> shift) & 0xff));
    }
    return out + data;
}

std::map<Key, std::vector<QByteArray>> valuesOf(const Exiv2::IptcData &iptc) {
    std::map<Key, std::vector<QByteArray>> out;
    for (const Exiv2::Iptcdatum &d : iptc) {
        QByteArray data(qsizetype(d.size()), '\0');
        if (!data.isEmpty())
            d.copy(reinterpret_cast<Exiv2::byte *>(data.data()), Exiv2::bigEndian);
        out[{d.record(), d.tag()}].push_back(data);
    }
    return out;
}

quint32 be32(const QByteArray &b, qsizetype i) {
    return (quint32(uchar(b[i])) << 24) | (quint32(uchar(b[i + 1])) << 16) |
           (quint32(uchar(b[i + 2])) << 8) | quint32(uchar(b[i + 3]));
}

struct Resource {
    quint16 id = 0;
    qsizetype headerSize = 0; // signature, id and name
    QByteArray bytes;         // the whole resource, padding included
    QByteArray data() const { return bytes.mid(headerSize + 4, be32(bytes, headerSize)); }
};

std::optional<std::vector<Resource>> resourcesOf(const QByteArray &raw) {
    std::vector<Resource> out;
    qsizetype i = 0;
    while (i < raw.size()) {
        if (i + 7 > raw.size())
            return raw.mid(i).count('\0') == raw.size() - i ? std::optional(out) : std::nullopt;
        const QByteArray signature = raw.mid(i, 4);
        if (signature != "8BIM" && signature != "MeSa" && signature != "PHUT" &&
            signature != "AgHg" && signature != "DCSR")
            return std::nullopt;
        Resource r;
        r.id = quint16((uchar(raw[i + 4]) << 8) | uchar(raw[i + 5]));
        qsizetype name = 1 + uchar(raw[i + 6]);
        name += name % 2;
        r.headerSize = 6 + name;
        if (i + r.headerSize + 4 > raw.size())
            return std::nullopt;
        qint64 size = be32(raw, i + r.headerSize);
        if (size > raw.size() - i - r.headerSize - 4)
            return std::nullopt;
        size += size % 2;
        const qsizetype whole =
            std::min<qsizetype>(r.headerSize + 4 + qsizetype(size), raw.size() - i);
        r.bytes = raw.mid(i, whole);
        out.push_back(r);
        i += whole;
    }
    return out;
}

QByteArray resourceBytes(quint16 id, const QByteArray &data) {
    QByteArray out("8BIM");
    out.append(char(id >> 8));
    out.append(char(id & 0xff));
    out.append(2, '\0'); // an empty name, padded
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((data.size() >> shift) & 0xff));
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}

} // namespace

std::optional<QByteArray> editedIptcBlock(const QByteArray &raw, const Exiv2::IptcData &before,
                                          const Exiv2::IptcData &after) {
    const std::optional<std::vector<Dataset>> read = datasetsOf(raw);
    if (!read)
        return std::nullopt;
    const auto was = valuesOf(before), now = valuesOf(after);
    std::vector<Key> changed;
    for (const auto &[key, values] : was)
        if (!now.count(key) || now.at(key) != values)
            changed.push_back(key);
    for (const auto &[key, values] : now)
        if (!was.count(key))
            changed.push_back(key);
    if (changed.empty())
        return raw;
    const auto isChanged = [&](const Key &key) {
        return std::find(changed.begin(), changed.end(), key) != changed.end();
    };
    const auto fresh = [&](const Key &key) {
        std::vector<Dataset> out;
        if (now.count(key))
            for (const QByteArray &data : now.at(key))
                out.push_back({key.first, key.second, datasetBytes(key.first, key.second, data)});
        return out;
    };
    std::vector<Dataset> out;
    std::vector<Key> written;
    for (const Dataset &d : *read) {
        const Key key{d.record, d.number};
        if (!isChanged(key)) {
            out.push_back(d);
            continue;
        }
        if (std::find(written.begin(), written.end(), key) != written.end())
            continue;
        written.push_back(key);
        for (const Dataset &n : fresh(key))
            out.push_back(n);
    }
    // New datasets go before the first of their record with a higher number.
    for (const Key &key : changed) {
        if (std::find(written.begin(), written.end(), key) != written.end())
            continue;
        auto at = out.end();
        for (auto it = out.begin(); it != out.end(); ++it)
            if (it->record > key.first || (it->record == key.first && it->number > key.second)) {
                at = it;
                break;
            }
        const std::vector<Dataset> more = fresh(key);
        out.insert(at, more.begin(), more.end());
    }
    QByteArray block;
    for (const Dataset &d : out)
        block += d.bytes;
    return block;
}

std::optional<QByteArray> withIptcResource(const QByteArray &resources, const QByteArray &iptc) {
    const std::optional<std::vector<Resource>> read = resourcesOf(resources);
    if (!read)
        return std::nullopt;
    QByteArray out;
    bool placed = false;
    for (const Resource &r : *read) {
        if (r.id == 0x0404) {
            if (!placed && !iptc.isEmpty())
                out += resourceBytes(0x0404, iptc);
            placed = true;
        } else if (r.id == 0x0425 && r.data().size() == 16) {
            // Readers compare this digest with the IPTC block to tell whether the XMP still
            // matches it.
            QByteArray digest = r.bytes;
            digest.replace(r.headerSize + 4, 16,
                           QCryptographicHash::hash(iptc, QCryptographicHash::Md5));
            out += digest;
        } else {
            out += r.bytes;
        }
    }
    if (!placed && !iptc.isEmpty())
        out += resourceBytes(0x0404, iptc);
    return out;
}

std::optional<QByteArray> photoshopResource(const QByteArray &resources, quint16 id) {
    const std::optional<std::vector<Resource>> read = resourcesOf(resources);
    if (!read)
        return std::nullopt;
    for (const Resource &r : *read)
        if (r.id == id)
            return r.data();
    return std::nullopt;
}
