#include "platform/core/XmpProperties.h"

#include "platform/core/LargeXmp.h"

#include "platform/core/Exiv2Support.h"

#include <QStringList>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// A reader of XML as packets are written, well-formed or not: programs write names XML does not
// allow ("exif:TIFF/EPStandardID") and other readers take them, so this one does too. It gives
// what QXmlStreamReader gives for well-formed text: elements with their namespaces resolved,
// attributes, text with its entities decoded; comments, instructions and declarations are
// passed over.
class PacketReader {
  public:
    enum Token { StartElement, EndElement, Characters, End, Invalid };
    struct Attribute {
        QString ns, local, value;
        QString namespaceUri() const { return ns; }
        QString name() const { return local; }
    };

    explicit PacketReader(QByteArray text) : s_(std::move(text)) {}

    Token readNext() {
        if (pendingEnd_) {
            pendingEnd_ = false;
            token_ = EndElement;
            popScope();
            return token_;
        }
        if (token_ == End || token_ == Invalid)
            return token_;
        for (;;) {
            if (i_ >= s_.size())
                return token_ = (depth_ == 0 ? End : Invalid);
            if (s_[i_] != '<') {
                const qsizetype lt = s_.indexOf('<', i_);
                const qsizetype to = lt < 0 ? s_.size() : lt;
                text_ = decoded(QByteArrayView(s_).sliced(i_, to - i_));
                i_ = to;
                return token_ = Characters;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return token_ = Invalid;
                continue;
            }
            if (startsWith("<![CDATA[")) {
                const qsizetype e = s_.indexOf("]]>", i_);
                if (e < 0)
                    return token_ = Invalid;
                text_ = QString::fromUtf8(QByteArrayView(s_).sliced(i_ + 9, e - i_ - 9));
                i_ = e + 3;
                return token_ = Characters;
            }
            if (startsWith("<?")) {
                if (!skipPast("?>"))
                    return token_ = Invalid;
                continue;
            }
            if (startsWith("<!")) {
                if (!skipPast(">"))
                    return token_ = Invalid;
                continue;
            }
            if (startsWith("</")) {
                const qsizetype e = s_.indexOf('>', i_);
                if (e < 0 || depth_ == 0)
                    return token_ = Invalid;
                i_ = e + 1;
                popScope();
                return token_ = EndElement;
            }
            return readStart();
        }
    }

    bool readNextStartElement() {
        while (readNext() != End && token_ != Invalid) {
            if (token_ == StartElement)
                return true;
            if (token_ == EndElement)
                return false;
        }
        return false;
    }
    void skipCurrentElement() {
        int depth = 1;
        while (depth > 0 && readNext() != End && token_ != Invalid)
            depth += token_ == StartElement ? 1 : token_ == EndElement ? -1 : 0;
    }
    bool atEnd() const { return token_ == End || token_ == Invalid; }
    void fail() { token_ = Invalid; }
    bool hasError() const { return token_ == Invalid; }
    bool isStartElement() const { return token_ == StartElement; }
    QString namespaceUri() const { return ns_; }
    QString name() const { return local_; }
    const std::vector<Attribute> &attributes() const { return attributes_; }
    QString text() const { return text_; }

  private:
    bool startsWith(const char *p) const {
        return QByteArrayView(s_).sliced(i_).startsWith(QByteArrayView(p));
    }
    bool skipPast(const char *p) {
        const qsizetype e = s_.indexOf(p, i_);
        if (e < 0)
            return false;
        i_ = e + qsizetype(std::strlen(p));
        return true;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static QString decoded(QByteArrayView raw) {
        if (!raw.contains('&'))
            return QString::fromUtf8(raw);
        QByteArray out;
        out.reserve(raw.size());
        for (qsizetype k = 0; k < raw.size(); ++k) {
            const qsizetype semi = raw.indexOf(';', k);
            if (raw[k] != '&' || semi < 0 || semi - k > 10) {
                out += raw[k];
                continue;
            }
            const QByteArrayView name = raw.sliced(k + 1, semi - k - 1);
            char32_t code = 0;
            bool ok = true;
            if (name == "lt")
                code = '<';
            else if (name == "gt")
                code = '>';
            else if (name == "amp")
                code = '&';
            else if (name == "quot")
                code = '"';
            else if (name == "apos")
                code = '\'';
            else if (name.startsWith("#x") || name.startsWith("#X"))
                code = char32_t(name.sliced(2).toUInt(&ok, 16));
            else if (name.startsWith("#"))
                code = char32_t(name.sliced(1).toUInt(&ok, 10));
            else
                ok = false;
            if (!ok || code == 0 || code > 0x10ffff) {
                out += raw[k];
                continue;
            }
            out += QString::fromUcs4(&code, 1).toUtf8();
            k = semi;
        }
        return QString::fromUtf8(out);
    }
    QString lookup(const QString &prefix) const {
        if (prefix == QLatin1String("xml"))
            return kXml;
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            const auto found = it->find(prefix);
            if (found != it->end())
                return found->second;
        }
        return {};
    }
    void popScope() {
        if (!scopes_.empty())
            scopes_.pop_back();
        --depth_;
    }
    // A start tag: its name (any characters but blanks, '>' and a closing "/>"), attributes in
    // either quote.
    Token readStart() {
        qsizetype k = i_ + 1;
        const qsizetype n = s_.size();
        const auto nameEnd = [&](qsizetype at) {
            while (at < n && !isSpace(s_[at]) && s_[at] != '>' && s_[at] != '=' &&
                   !(s_[at] == '/' && at + 1 < n && s_[at + 1] == '>'))
                ++at;
            return at;
        };
        qsizetype e = nameEnd(k);
        const QString qname = QString::fromUtf8(QByteArrayView(s_).sliced(k, e - k));
        if (qname.isEmpty())
            return token_ = Invalid;
        k = e;
        std::vector<std::pair<QString, QString>> raw;
        bool selfClosing = false;
        for (;;) {
            while (k < n && isSpace(s_[k]))
                ++k;
            if (k >= n)
                return token_ = Invalid;
            if (s_[k] == '>') {
                ++k;
                break;
            }
            if (s_[k] == '/' && k + 1 < n && s_[k + 1] == '>') {
                selfClosing = true;
                k += 2;
                break;
            }
            e = nameEnd(k);
            const QString attr = QString::fromUtf8(QByteArrayView(s_).sliced(k, e - k));
            k = e;
            while (k < n && isSpace(s_[k]))
                ++k;
            if (attr.isEmpty() || k >= n || s_[k] != '=')
                return token_ = Invalid;
            ++k;
            while (k < n && isSpace(s_[k]))
                ++k;
            if (k >= n || (s_[k] != '"' && s_[k] != '\''))
                return token_ = Invalid;
            const qsizetype close = s_.indexOf(s_[k], k + 1);
            if (close < 0)
                return token_ = Invalid;
            raw.emplace_back(attr, decoded(QByteArrayView(s_).sliced(k + 1, close - k - 1)));
            k = close + 1;
        }
        i_ = k;
        std::map<QString, QString> scope;
        for (const auto &[attr, value] : raw) {
            if (attr == QLatin1String("xmlns"))
                scope[QString()] = value;
            else if (attr.startsWith(QLatin1String("xmlns:")))
                scope[attr.mid(6)] = value;
        }
        scopes_.push_back(std::move(scope));
        ++depth_;
        const auto split = [](const QString &q) {
            const qsizetype colon = q.indexOf(QLatin1Char(':'));
            return colon < 0 ? std::pair(QString(), q) : std::pair(q.left(colon), q.mid(colon + 1));
        };
        const auto [prefix, local] = split(qname);
        ns_ = lookup(prefix);
        local_ = local;
        attributes_.clear();
        for (const auto &[attr, value] : raw) {
            if (attr == QLatin1String("xmlns") || attr.startsWith(QLatin1String("xmlns:")))
                continue;
            const auto [p, l] = split(attr);
            attributes_.push_back({p.isEmpty() ? QString() : lookup(p), l, value});
        }
        pendingEnd_ = selfClosing;
        return token_ = StartElement;
    }

    QByteArray s_;
    qsizetype i_ = 0;
    int depth_ = 0;
    Token token_ = Characters;
    bool pendingEnd_ = false;
    std::vector<std::map<QString, QString>> scopes_;
    QString ns_, local_, text_;
    std::vector<Attribute> attributes_;
};

constexpr int kDeepest = 64;

QString keyOf(QStringView ns, QStringView name) {
    return QLatin1Char('{') + ns.toString() + QLatin1Char('}') + name.toString();
}

QString valueForm(PacketReader &r, int depth);

QString structureForm(std::vector<std::pair<QString, QString>> fields) {
    std::sort(fields.begin(), fields.end());
    QStringList parts;
    for (const auto &[key, value] : fields)
        parts << key + QLatin1Char('=') + value;
    return QStringLiteral("S{") + parts.join(QLatin1Char(';')) + QLatin1Char('}');
}

// The fields of a node element (a nested rdf:Description): its attributes and its children.
void readNode(PacketReader &r, std::vector<std::pair<QString, QString>> &fields, int depth) {
    for (const PacketReader::Attribute &a : r.attributes())
        if (a.namespaceUri() != kRdf && a.namespaceUri() != kXml)
            fields.emplace_back(keyOf(a.namespaceUri(), a.name()), QStringLiteral("T:") + a.value);
    while (r.readNextStartElement())
        fields.emplace_back(keyOf(r.namespaceUri(), r.name()), valueForm(r, depth + 1));
}

// The form of the value of the property element the reader stands on; the reader ends on its
// end element.
QString valueForm(PacketReader &r, int depth) {
    // Values nest a few levels; a text that nests without end is no packet (and would take
    // the reader's stack).
    if (depth > kDeepest) {
        r.fail();
        return {};
    }
    QString lang, resource;
    bool hasResource = false;
    std::vector<std::pair<QString, QString>> fields;
    for (const PacketReader::Attribute &a : r.attributes()) {
        if (a.namespaceUri() == kRdf) {
            if (a.name() == QLatin1String("resource")) {
                resource = a.value;
                hasResource = true;
            }
            continue; // parseType, datatype, ID: how it is written, not what it holds
        }
        if (a.namespaceUri() == kXml) {
            if (a.name() == QLatin1String("lang"))
                lang = a.value;
            continue;
        }
        fields.emplace_back(keyOf(a.namespaceUri(), a.name()), QStringLiteral("T:") + a.value);
    }
    QString text, array;
    QStringList items;
    bool children = false;
    while (!r.atEnd()) {
        const PacketReader::Token token = r.readNext();
        if (token == PacketReader::EndElement)
            break;
        if (token == PacketReader::Characters) {
            text += r.text();
            continue;
        }
        if (token != PacketReader::StartElement)
            continue;
        children = true;
        const bool rdf = r.namespaceUri() == kRdf;
        const QString name = r.name();
        if (rdf && (name == QLatin1String("Seq") || name == QLatin1String("Bag") ||
                    name == QLatin1String("Alt"))) {
            array = name;
            while (r.readNextStartElement()) {
                if (r.namespaceUri() == kRdf && r.name() == QLatin1String("li"))
                    items << valueForm(r, depth + 1);
                else
                    r.skipCurrentElement();
            }
        } else if (rdf && name == QLatin1String("Description")) {
            readNode(r, fields, depth + 1);
        } else {
            fields.emplace_back(keyOf(r.namespaceUri(), name), valueForm(r, depth + 1));
        }
    }
    const QString qualifier =
        lang.isEmpty() ? QString() : QLatin1Char('@') + lang + QLatin1Char(';');
    if (hasResource)
        return qualifier + QStringLiteral("R:") + resource;
    if (!array.isEmpty())
        return qualifier + QLatin1Char('A') + array + QLatin1Char('[') + items.join(QChar(0x1e)) +
               QLatin1Char(']');
    if (!fields.empty())
        return qualifier + structureForm(std::move(fields));
    // Blanks between child elements are layout; a value without children keeps its text.
    return qualifier + QStringLiteral("T:") + (children ? text.trimmed() : text);
}

} // namespace

XmpPropertyList xmpProperties(const QByteArray &packet) {
    XmpPropertyList out;
    if (xmpPacketTooLarge(std::string_view(packet.constData(), size_t(packet.size())))) {
        out.tooLarge = true;
        return out;
    }
    // Some writers put bytes before the packet, or pad it with NULs.
    const qsizetype from = packet.indexOf('<');
    if (from < 0)
        return out;
    qsizetype to = packet.size();
    while (to > from && (packet[to - 1] == '\0' || packet[to - 1] == ' '))
        --to;
    PacketReader r(packet.mid(from, to - from));
    bool rdf = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.namespaceUri() == kRdf && r.name() == QLatin1String("RDF")) {
            rdf = true;
            break;
        }
    }
    if (!rdf)
        return out;
    // Each node of the description: its attributes and its children are the properties.
    while (r.readNextStartElement()) {
        for (const PacketReader::Attribute &a : r.attributes())
            if (a.namespaceUri() != kRdf && a.namespaceUri() != kXml)
                out.properties.emplace_back(keyOf(a.namespaceUri(), a.name()),
                                            QStringLiteral("T:") + a.value);
        while (r.readNextStartElement()) {
            const QString key = keyOf(r.namespaceUri(), r.name());
            out.properties.emplace_back(key, valueForm(r, 0));
        }
    }
    out.ok = !r.hasError();
    return out;
}

QString xmpPropertyKey(const std::string &exiv2Key) {
    if (exiv2Key.rfind("Xmp.", 0) != 0)
        return {};
    const size_t dot = exiv2Key.find('.', 4);
    if (dot == std::string::npos)
        return {};
    const std::string prefix = exiv2Key.substr(4, dot - 4);
    const size_t end = exiv2Key.find_first_of("[/", dot + 1);
    const std::string name =
        exiv2Key.substr(dot + 1, end == std::string::npos ? end : end - dot - 1);
    ensureExiv2Initialised();
    try {
        const std::string ns = Exiv2::XmpProperties::ns(prefix);
        if (ns.empty())
            return {};
        return keyOf(QString::fromStdString(ns), QString::fromStdString(name));
    } catch (const std::exception &) {
        return {};
    }
}
