#pragma once

#include <QString>

// The file a path names, so that one reached by two paths (a link, a folder walked and the
// same file dropped) is known as one: the canonical path when the file exists, else the path
// made absolute. Resolving follows every link, so it belongs off the window's thread.
QString realPathOf(const QString &path);
