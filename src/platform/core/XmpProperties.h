#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// The properties of an XMP packet as its own text gives them, read by an XML reader that knows
// no schema and no namespace of its own: every top-level property by its namespace and name,
// with a form of its value that does not depend on how the text writes it (an attribute or an
// element, which prefix, the blanks between elements, a structure as a nested description or
// as a resource). Two packets that hold the same properties give the same list, whichever
// program wrote them; nothing of a property is left out, unknown namespaces, structures and
// resources included. One pass over the text.
struct XmpPropertyList {
    bool ok = false;       // the text reads as XML holding an RDF description
    bool tooLarge = false; // over the limits of LargeXmp.h: not read at all
    // "{namespace}name" and the value's form, in the packet's order; a property given twice
    // is listed twice.
    std::vector<std::pair<QString, QString>> properties;
};

XmpPropertyList xmpProperties(const QByteArray &packet);

// The key xmpProperties() gives the top-level property an Exiv2 XMP key belongs to:
// "Xmp.dc.title[1]" and "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiCity" give
// "{http://purl.org/dc/elements/1.1/}title" and the structure's own key. Empty when Exiv2 knows
// no namespace for the prefix.
QString xmpPropertyKey(const std::string &exiv2Key);
