#pragma once

#include <exiv2/exiv2.hpp>

#include <optional>
#include <string>

// An edit of XMP is made in the packet's own text, in every container: the properties the edit
// changed are taken out of the text and written anew, every other property stays as the file
// had it, byte for byte (Exiv2 never writes a packet of its own in place of the file's, which
// would drop what it did not understand). Some programs write packets Exiv2's toolkit refuses
// whole (a property given twice, a name XML does not allow): for those we read what we can
// ourselves, so the edit still sees what they hold.

// The properties of a packet, read leniently: the simple ones, arrays and language
// alternatives of the namespaces Exiv2 knows; where a property is given twice the first
// counts. Structures and namespaces Exiv2 does not know are left out (and left alone).
Exiv2::XmpData readXmpLeniently(const std::string &packet);

// The packet with every top-level property that differs between `before` (as Exiv2 or
// readXmpLeniently read it) and `after` taken out of the text and written anew with its values
// in `after`; none when the text cannot be edited so (no rdf:RDF element, a property that is
// not where the reading found it, a result that does not read as the edit meant).
std::optional<std::string> editXmpPacket(const std::string &packet, const Exiv2::XmpData &before,
                                         const Exiv2::XmpData &after);
