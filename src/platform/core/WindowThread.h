#pragma once

#include <QStringList>

// The window's thread never waits on a file: every decoder of a file's bytes (metadata readers,
// image and RAW decoders, video readers) says so when it starts, and tests hold it to that.
namespace WindowThread {

// Called where a decoder starts, with its name. Counted when it runs on the window's thread
// while the watch is on.
void decoderStarts(const char *what);

// Tests turn the watch on; it is off otherwise and costs a load of a flag.
void watch(bool on);
// The decoders started on the window's thread since the watch began or was last taken, each
// once, with where it came from; taking them empties the list.
QStringList takeOffences();

} // namespace WindowThread
