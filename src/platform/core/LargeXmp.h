#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <optional>
#include <string>
#include <string_view>

// XMP packets too large to read. Exiv2's reading of a packet grows with the square of the
// properties it holds (a second for twenty thousand, half a minute for a hundred thousand), so
// a packet over the limits below is never given to it nor read by us: the photo shows it as
// too large to show and every edit keeps it byte for byte.

// The limits: its size, and the properties and structure fields it holds, counted as their
// elements and attributes (the items of a simple list cost Exiv2 little and are not counted).
inline constexpr qsizetype kXmpLargestPacket = 2 << 20;
inline constexpr int kXmpMostEntries = 10000;

// Whether `packet` is over the limits; one pass over its bytes, no XML reading.
bool xmpPacketTooLarge(std::string_view packet);

// A file whose XMP packet is over the limits: a copy of it, of the same length, in which
// Exiv2 finds no packet (its segment, chunk or entry renamed or emptied, everything else at
// the same place), and the packet's text as the file holds it (inflated; only its start where
// a PNG's compressed chunk inflates past any packet's size).
struct LargeXmp {
    QByteArray hidden;
    std::string packet;
};
// For JPEG, PNG, WebP and TIFF structures (the RAWs built on one); none when the file holds
// no packet over the limits.
std::optional<LargeXmp> hideLargeXmp(const QByteArray &file);

// The packet of a PNG's iTXt chunk of XMP (`data`: the chunk's data), inflated when it is
// compressed; none when the chunk holds no XMP or does not read.
std::optional<std::string> pngXmpPacket(QByteArrayView data);

// Whether the TIFF structure `file` holds (a TIFF, or a RAW built on one) has a packet over the
// limits, read from its header, its first directory and the packet alone.
bool tiffHoldsLargeXmp(QIODevice &file);

// The words the photo's properties show in place of such a packet.
QString largeXmpNote(qsizetype bytes);
