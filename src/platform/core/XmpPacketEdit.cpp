#include "platform/core/XmpPacketEdit.h"

#include "platform/core/Exiv2Support.h"
#include "platform/core/XmpProperties.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || c == '/' || static_cast<unsigned char>(c) >= 0x80;
}

std::string decodeEntities(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t semi = s.find(';', i);
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string name = s.substr(i + 1, semi - i - 1);
        unsigned long code = 0;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            try {
                code = name[1] == 'x' || name[1] == 'X' ? std::stoul(name.substr(2), nullptr, 16)
                                                        : std::stoul(name.substr(1));
            } catch (const std::exception &) {
                out += s.substr(i, semi - i + 1);
                i = semi;
                continue;
            }
            // UTF-8 of the code point.
            if (code < 0x80) {
                out += char(code);
            } else if (code < 0x800) {
                out += char(0xc0 | (code >> 6));
                out += char(0x80 | (code & 0x3f));
            } else if (code < 0x10000) {
                out += char(0xe0 | (code >> 12));
                out += char(0x80 | ((code >> 6) & 0x3f));
                out += char(0x80 | (code & 0x3f));
            } else {
                out += char(0xf0 | (code >> 18));
                out += char(0x80 | ((code >> 12) & 0x3f));
                out += char(0x80 | ((code >> 6) & 0x3f));
                out += char(0x80 | (code & 0x3f));
            }
        } else {
            out += s.substr(i, semi - i + 1);
        }
        i = semi;
    }
    return out;
}

struct Attribute {
    std::string name, value;
    size_t begin = 0, end = 0; // the attribute's text, with the blanks before it
};

// A start tag at `lt`: its name, attributes, where it ends, and whether it closes itself.
struct Tag {
    std::string name;
    std::vector<Attribute> attributes;
    size_t end = std::string::npos; // just past '>'
    bool selfClosing = false;
};

// A name character, but for the slash of a tag that closes itself ("<rdf:Bag/>"): writers put
// slashes in names ("exif:TIFF/EPStandardID") that other readers take.
bool inName(const std::string &s, size_t i) {
    return isNameChar(s[i]) && !(s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>');
}

Tag readTag(const std::string &s, size_t lt) {
    Tag tag;
    size_t i = lt + 1;
    while (i < s.size() && inName(s, i))
        tag.name += s[i++];
    while (i < s.size()) {
        const size_t blanks = i;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i >= s.size())
            break;
        if (s[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>') {
            tag.selfClosing = true;
            tag.end = i + 2;
            return tag;
        }
        Attribute a;
        a.begin = blanks;
        while (i < s.size() && inName(s, i))
            a.name += s[i++];
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (a.name.empty() || i >= s.size() || s[i] != '=')
            return {};
        ++i;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
            return {};
        const char quote = s[i];
        const size_t close = s.find(quote, i + 1);
        if (close == std::string::npos)
            return {};
        a.value = decodeEntities(s.substr(i + 1, close - i - 1));
        i = close + 1;
        a.end = i;
        tag.attributes.push_back(std::move(a));
    }
    return {};
}

// Just past the end of the element whose start tag is at `lt`; npos when it does not end.
size_t elementEnd(const std::string &s, size_t lt) {
    const Tag start = readTag(s, lt);
    if (start.end == std::string::npos)
        return std::string::npos;
    if (start.selfClosing)
        return start.end;
    int depth = 1;
    size_t i = start.end;
    while (true) {
        const size_t next = s.find('<', i);
        if (next == std::string::npos)
            return std::string::npos;
        if (s.compare(next, 4, "<!--") == 0) {
            const size_t e = s.find("-->", next);
            if (e == std::string::npos)
                return std::string::npos;
            i = e + 3;
        } else if (s.compare(next, 9, "<![CDATA[") == 0) {
            const size_t e = s.find("]]>", next);
            if (e == std::string::npos)
                return std::string::npos;
            i = e + 3;
        } else if (s.compare(next, 2, "<?") == 0) {
            const size_t e = s.find("?>", next);
            if (e == std::string::npos)
                return std::string::npos;
            i = e + 2;
        } else if (s.compare(next, 2, "</") == 0) {
            const size_t e = s.find('>', next);
            if (e == std::string::npos)
                return std::string::npos;
            i = e + 1;
            if (--depth == 0)
                return i;
        } else {
            const Tag inner = readTag(s, next);
            if (inner.end == std::string::npos)
                return std::string::npos;
            if (!inner.selfClosing)
                ++depth;
            i = inner.end;
        }
    }
}

// One place in the text where a property is given.
struct Occurrence {
    std::string key; // "Xmp.dc.title"
    size_t begin = 0, end = 0;
    bool attribute = false;
    // What it holds, when we can read it.
    std::unique_ptr<Exiv2::Value> value;
};

struct Scan {
    std::map<std::string, std::string> namespaces; // prefix -> URI
    std::string rdf = "rdf";
    std::vector<Occurrence> occurrences;
    size_t rdfClose = std::string::npos; // where "</rdf:RDF>" starts
    bool ok = false;
};

std::string localName(const std::string &qualified) {
    const size_t colon = qualified.find(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

std::string prefixOf(const std::string &qualified) {
    const size_t colon = qualified.find(':');
    return colon == std::string::npos ? std::string() : qualified.substr(0, colon);
}

// Exiv2's key of a property named `qualified` in the packet; empty when Exiv2 does not know
// its namespace.
std::string keyOf(const Scan &scan, const std::string &qualified) {
    const auto ns = scan.namespaces.find(prefixOf(qualified));
    if (ns == scan.namespaces.end() || ns->second == kRdfNamespace)
        return {};
    std::string prefix;
    try {
        prefix = Exiv2::XmpProperties::prefix(ns->second);
    } catch (const std::exception &) {
        return {};
    }
    if (prefix.empty())
        return {};
    return "Xmp." + prefix + "." + localName(qualified);
}

// The value of a property element between `open` (past its start tag) and `close` (its end
// tag), or none for a structure.
std::unique_ptr<Exiv2::Value> elementValue(const Scan &scan, const std::string &s, const Tag &start,
                                           size_t open, size_t close) {
    for (const Attribute &a : start.attributes)
        if (prefixOf(a.name) == scan.rdf && localName(a.name) != "about")
            return nullptr; // rdf:resource, rdf:parseType: not a plain text
    if (close == std::string::npos || close < open)
        return nullptr;
    const std::string inner = s.substr(open, close - open);
    const size_t lt = inner.find('<');
    if (lt == std::string::npos)
        return std::make_unique<Exiv2::XmpTextValue>(decodeEntities(inner));
    // An array: <rdf:Seq>, <rdf:Bag> or <rdf:Alt> of <rdf:li> items.
    const Tag container = readTag(inner, lt);
    const std::string kind = localName(container.name);
    if (prefixOf(container.name) != scan.rdf || (kind != "Seq" && kind != "Bag" && kind != "Alt"))
        return nullptr;
    const size_t containerEnd = elementEnd(inner, lt);
    if (containerEnd == std::string::npos || container.selfClosing)
        return nullptr;
    std::vector<std::pair<std::string, std::string>> items; // language, text
    size_t i = container.end;
    while (true) {
        const size_t item = inner.find('<', i);
        if (item == std::string::npos || item >= containerEnd)
            return nullptr;
        if (inner.compare(item, 2, "</") == 0)
            break;
        const Tag li = readTag(inner, item);
        const size_t liEnd = elementEnd(inner, item);
        if (li.end == std::string::npos || liEnd == std::string::npos || localName(li.name) != "li")
            return nullptr;
        std::string language;
        for (const Attribute &a : li.attributes)
            if (a.name == "xml:lang")
                language = a.value;
            else if (prefixOf(a.name) == scan.rdf)
                return nullptr;
        std::string text;
        if (!li.selfClosing) {
            const size_t liClose = inner.rfind("</", liEnd - 1);
            if (liClose == std::string::npos || liClose < li.end)
                return nullptr;
            text = inner.substr(li.end, liClose - li.end);
            if (text.find('<') != std::string::npos)
                return nullptr; // items that are structures
            text = decodeEntities(text);
        }
        items.emplace_back(language, text);
        i = liEnd;
    }
    if (kind == "Alt" &&
        std::all_of(items.begin(), items.end(), [](const auto &it) { return !it.first.empty(); })) {
        auto value = std::make_unique<Exiv2::LangAltValue>();
        for (const auto &[language, text] : items)
            value->value_[language] = text;
        return value;
    }
    auto value = std::make_unique<Exiv2::XmpArrayValue>(kind == "Seq"   ? Exiv2::xmpSeq
                                                        : kind == "Bag" ? Exiv2::xmpBag
                                                                        : Exiv2::xmpAlt);
    for (const auto &item : items)
        value->read(item.second);
    return value;
}

Scan scanPacket(const std::string &s) {
    Scan scan;
    // Every namespace declared anywhere; programs that write packets Exiv2 refuses seldom
    // bind one prefix to two namespaces.
    for (size_t at = s.find("xmlns:"); at != std::string::npos; at = s.find("xmlns:", at + 6)) {
        size_t i = at + 6;
        std::string prefix;
        while (i < s.size() && isNameChar(s[i]) && s[i] != ':')
            prefix += s[i++];
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i + 1 >= s.size() || s[i] != '=')
            continue;
        ++i;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
            continue;
        const size_t close = s.find(s[i], i + 1);
        if (close == std::string::npos)
            continue;
        scan.namespaces.emplace(prefix, s.substr(i + 1, close - i - 1));
    }
    for (const auto &[prefix, uri] : scan.namespaces)
        if (uri == kRdfNamespace)
            scan.rdf = prefix;
    const std::string rdfOpen = "<" + scan.rdf + ":RDF";
    const size_t rdf = s.find(rdfOpen);
    if (rdf == std::string::npos)
        return scan;
    scan.rdfClose = s.rfind("</" + scan.rdf + ":RDF>");
    if (scan.rdfClose == std::string::npos || scan.rdfClose < rdf)
        return scan;
    const std::string descriptionOpen = "<" + scan.rdf + ":Description";
    size_t at = s.find(descriptionOpen, rdf);
    while (at != std::string::npos && at < scan.rdfClose) {
        const Tag description = readTag(s, at);
        const size_t descriptionEnd = elementEnd(s, at);
        if (description.end == std::string::npos || descriptionEnd == std::string::npos)
            return scan;
        for (const Attribute &a : description.attributes) {
            const std::string prefix = prefixOf(a.name);
            if (prefix.empty() || prefix == "xmlns" || prefix == "xml" || prefix == scan.rdf)
                continue;
            Occurrence o;
            o.key = keyOf(scan, a.name);
            o.begin = a.begin;
            o.end = a.end;
            o.attribute = true;
            o.value = std::make_unique<Exiv2::XmpTextValue>(a.value);
            scan.occurrences.push_back(std::move(o));
        }
        if (!description.selfClosing) {
            size_t i = description.end;
            while (true) {
                const size_t child = s.find('<', i);
                if (child == std::string::npos || child >= descriptionEnd)
                    return scan;
                if (s.compare(child, 2, "</") == 0)
                    break; // the description's own end
                if (s.compare(child, 4, "<!--") == 0) {
                    const size_t e = s.find("-->", child);
                    if (e == std::string::npos)
                        return scan;
                    i = e + 3;
                    continue;
                }
                const Tag start = readTag(s, child);
                const size_t end = elementEnd(s, child);
                if (start.end == std::string::npos || end == std::string::npos)
                    return scan;
                Occurrence o;
                o.key = keyOf(scan, start.name);
                o.begin = child;
                // With the blanks before it, so no empty line is left behind.
                while (o.begin > description.end && isSpace(s[o.begin - 1]))
                    --o.begin;
                o.end = end;
                if (!start.selfClosing)
                    o.value = elementValue(scan, s, start, start.end, s.rfind("</", end - 1));
                else
                    o.value = elementValue(scan, s, start, start.end, start.end);
                scan.occurrences.push_back(std::move(o));
                i = end;
            }
        }
        at = s.find(descriptionOpen, descriptionEnd);
    }
    scan.ok = true;
    return scan;
}

// The top-level property a key belongs to: "Xmp.dc.title[1]" and "Xmp.a.b/c:d" give
// "Xmp.dc.title" and "Xmp.a.b".
std::string propertyOf(const std::string &key) {
    const size_t dot = key.find('.', 4);
    if (dot == std::string::npos)
        return key;
    const size_t cut = key.find_first_of("[/", dot);
    return cut == std::string::npos ? key : key.substr(0, cut);
}

std::map<std::string, std::string> byProperty(const Exiv2::XmpData &xmp) {
    std::map<std::string, std::string> out;
    for (const Exiv2::Xmpdatum &d : xmp) {
        std::string &text = out[propertyOf(d.key())];
        text += d.key() + '\x1f' + d.typeName() + '\x1f' + d.toString() + '\x1e';
    }
    return out;
}

Exiv2::XmpData lenientData(const Scan &scan) {
    Exiv2::XmpData xmp;
    std::set<std::string> seen;
    for (const Occurrence &o : scan.occurrences) {
        if (o.key.empty() || !o.value || !seen.insert(o.key).second)
            continue;
        try {
            xmp.add(Exiv2::XmpKey(o.key), o.value.get());
        } catch (const std::exception &) {
        }
    }
    return xmp;
}

} // namespace

Exiv2::XmpData readXmpLeniently(const std::string &packet) {
    ensureExiv2Initialised();
    return lenientData(scanPacket(packet));
}

std::optional<std::string> editXmpPacket(const std::string &packet, const Exiv2::XmpData &before,
                                         const Exiv2::XmpData &after) {
    const std::map<std::string, std::string> was = byProperty(before), now = byProperty(after);
    std::set<std::string> changed;
    for (const auto &[property, text] : was) {
        const auto it = now.find(property);
        if (it == now.end() || it->second != text)
            changed.insert(property);
    }
    for (const auto &[property, text] : now)
        if (!was.count(property))
            changed.insert(property);
    if (changed.empty())
        return packet;
    const Scan scan = scanPacket(packet);
    if (!scan.ok)
        return std::nullopt;
    // Every place a changed property stands goes, from the last to the first.
    std::vector<const Occurrence *> gone;
    for (const Occurrence &o : scan.occurrences)
        if (!o.key.empty() && changed.count(o.key))
            gone.push_back(&o);
    std::string text = packet;
    size_t rdfClose = scan.rdfClose;
    std::sort(gone.begin(), gone.end(),
              [](const Occurrence *a, const Occurrence *b) { return a->begin > b->begin; });
    for (const Occurrence *o : gone) {
        text.erase(o->begin, o->end - o->begin);
        rdfClose -= o->end - o->begin;
    }
    // The changed properties' new values, in a description of their own.
    Exiv2::XmpData fresh;
    for (const Exiv2::Xmpdatum &d : after)
        if (changed.count(propertyOf(d.key())))
            fresh.add(d);
    std::string block;
    if (!fresh.empty()) {
        std::string encoded;
        if (Exiv2::XmpParser::encode(encoded, fresh, Exiv2::XmpParser::omitPacketWrapper) != 0)
            return std::nullopt;
        const size_t from = encoded.find("<rdf:Description");
        const size_t to = encoded.rfind("</rdf:RDF>");
        if (from == std::string::npos || to == std::string::npos || to < from)
            return std::nullopt;
        block = encoded.substr(from, to - from);
        // A prefix the packet binds to a namespace of its own (a writer's variant of a known
        // one) keeps that namespace: the new values stand where its readers look for them.
        for (const auto &[prefix, uri] : scan.namespaces) {
            const std::string declared = "xmlns:" + prefix + "=\"";
            const size_t at = block.find(declared);
            if (at == std::string::npos)
                continue;
            const size_t start = at + declared.size();
            const size_t end = block.find('"', start);
            if (end != std::string::npos && block.compare(start, end - start, uri) != 0)
                block.replace(start, end - start, uri);
        }
        if (scan.rdf != "rdf") {
            // Our block speaks of rdf: under the prefix the packet binds to it.
            for (size_t at = block.find("rdf:"); at != std::string::npos;
                 at = block.find("rdf:", at + scan.rdf.size() + 1))
                block.replace(at, 4, scan.rdf + ":");
        }
        text.insert(rdfClose, " " + block);
    }
    // The result must read as the edit meant: every property it did not change as the packet
    // had it, read by a reader that knows no schema, and the changed ones as our block gives
    // them.
    const XmpPropertyList result = xmpProperties(QByteArray::fromStdString(text));
    const XmpPropertyList original = xmpProperties(QByteArray::fromStdString(packet));
    if (!result.ok || !original.ok)
        return std::nullopt;
    std::set<QString> changedKeys;
    for (const std::string &property : changed) {
        // Under the namespace the packet binds the prefix to, where it binds it.
        const size_t dot = property.find('.', 4);
        const auto bound = dot == std::string::npos
                               ? scan.namespaces.end()
                               : scan.namespaces.find(property.substr(4, dot - 4));
        changedKeys.insert(bound == scan.namespaces.end()
                               ? xmpPropertyKey(property)
                               : QLatin1Char('{') + QString::fromStdString(bound->second) +
                                     QLatin1Char('}') +
                                     QString::fromStdString(property.substr(dot + 1)));
    }
    if (changedKeys.count(QString()))
        return std::nullopt; // a property of a namespace Exiv2 cannot name
    std::multiset<std::pair<QString, QString>> expected, got;
    for (const auto &p : original.properties)
        if (!changedKeys.count(p.first))
            expected.insert(p);
    if (!block.empty()) {
        const XmpPropertyList added = xmpProperties(
            QByteArray::fromStdString("<" + scan.rdf + ":RDF xmlns:" + scan.rdf + "='" +
                                      kRdfNamespace + "'>" + block + "</" + scan.rdf + ":RDF>"));
        if (!added.ok)
            return std::nullopt;
        for (const auto &p : added.properties)
            expected.insert(p);
    }
    for (const auto &p : result.properties)
        got.insert(p);
    if (expected != got)
        return std::nullopt;
    // And as the program reads packets (Exiv2, else leniently), the changed ones hold their
    // new values.
    Exiv2::XmpData readBack;
    bool parsed = false;
    try {
        parsed = Exiv2::XmpParser::decode(readBack, text) == 0;
    } catch (const std::exception &) {
    }
    if (!parsed)
        readBack = readXmpLeniently(text);
    forgetForeignXmpPrefixes();
    const std::map<std::string, std::string> back = byProperty(readBack);
    for (const std::string &property : changed) {
        const auto wanted = now.find(property);
        const auto found = back.find(property);
        if ((wanted == now.end()) != (found == back.end()) ||
            (wanted != now.end() && wanted->second != found->second))
            return std::nullopt;
    }
    return text;
}
