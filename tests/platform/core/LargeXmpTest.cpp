#include "platform/core/LargeXmp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A description whose attributes say `attributes` properties, each valued `value`.
std::string packetOfAttributes(int attributes, const std::string &value) {
    std::string p = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                    "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                    "rdf:about='' xmlns:k='http://ns.kestry.example/k/'";
    for (int i = 0; i < attributes; ++i)
        p += " k:a" + std::to_string(i) + "='" + value + "'";
    return p + "/></rdf:RDF></x:xmpmeta>";
}

} // namespace

// The properties of one description's attributes count one each, whatever their values hold:
// a '>' in a value does not end the tag, and its '=' are text.
TEST(LargeXmp, AttributesCountOnceEachWhateverTheirValuesHold) {
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(kXmpMostEntries - 10, "v")));
    EXPECT_TRUE(xmpPacketTooLarge(packetOfAttributes(kXmpMostEntries + 1, "v")));
    EXPECT_TRUE(xmpPacketTooLarge(packetOfAttributes(kXmpMostEntries + 1, "a > b")));
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(3, std::string(50000, '='))));
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(3, "<k:p>" + std::string(50000, '>'))));
    // Quotes of the other kind are text too.
    EXPECT_FALSE(xmpPacketTooLarge(packetOfAttributes(3, "\"" + std::string(50000, '=') + "\"")));
}

// A tag of malformed text with a long run of '=' is judged as soon as its count is over,
// each byte looked at once: the check runs on every reading of a photo.
TEST(LargeXmp, ARunOfEqualsSignsInOneTagIsTooLarge) {
    const std::string run = "<x:xmpmeta><k:a x" + std::string(1500000, '=') + ">";
    ASSERT_LT(qsizetype(run.size()), kXmpLargestPacket);
    EXPECT_TRUE(xmpPacketTooLarge(run));
    // Unquoted text after each '=' still counts by its signs.
    std::string words = "<k:a";
    for (int i = 0; i <= kXmpMostEntries; ++i)
        words += " w=v";
    EXPECT_TRUE(xmpPacketTooLarge(words + ">"));
}
