#pragma once

#include <QString>
#include <exception>

// Exiv2's XMP toolkit is not re-entrant on first use: every thread goes through here
// before touching Exiv2.
void ensureExiv2Initialised();

// An XMP packet may give a prefix Exiv2 knows ("dc", "exif") to a namespace of its own. Exiv2
// then takes that namespace for the prefix in the whole program, and every later write puts
// the prefix's properties where no reader looks for them. Called after each read of XMP from
// outside and before each write: such takings are undone. A prefix of the packet's own stays
// registered, as the properties read under it need it to be written back.
void forgetForeignXmpPrefixes();

// The same when it goes out of scope, however the read ended.
struct ForeignXmpPrefixesForgotten {
    ~ForeignXmpPrefixesForgotten() { forgetForeignXmpPrefixes(); }
};

// What a user reads when an exception stopped the reading or the writing of a file. Exiv2 and
// the standard library throw on a damaged file with texts meant for programmers ("corrupted
// image metadata", "vector::_M_range_check"): these become plain words by the kind of
// failure. A plain std::runtime_error, which our own code throws with a reason written for
// users, keeps its text. The caller logs e.what().
enum class FileWork { Reading, Writing };
QString plainFailureReason(const std::exception &e, FileWork work = FileWork::Reading);
