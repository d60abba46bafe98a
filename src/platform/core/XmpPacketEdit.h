#pragma once

#include <exiv2/exiv2.hpp>

#include <optional>
#include <string>

// Some programs write XMP packets that Exiv2's toolkit refuses whole (a property given twice,
// a name XML does not allow): Exiv2 then reads no XMP at all, and a packet it writes back would
// hold only what the edit set. For such a packet we read what we can ourselves and edit the
// text in place, so every property the edit does not change stays as the file had it, byte
// for byte.

// Whether Exiv2 refuses the packet (an empty packet is not refused).
bool xmpPacketRefused(const std::string &packet);

// The properties of a packet, read leniently: the simple ones, arrays and language
// alternatives of the namespaces Exiv2 knows; where a property is given twice the first
// counts. Structures and namespaces Exiv2 does not know are left out (and left alone).
Exiv2::XmpData readXmpLeniently(const std::string &packet);

// The packet with every top-level property that differs between `before` (as
// readXmpLeniently gave it) and `after` taken out of the text and written anew with its values
// in `after`; none when the text cannot be edited so (no rdf:RDF element, a property that is
// not where the lenient reading found it).
std::optional<std::string> editXmpPacket(const std::string &packet, const Exiv2::XmpData &before,
                                         const Exiv2::XmpData &after);
