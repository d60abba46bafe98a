#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// LibRaw, run apart: a helper program (photokestry-raw) does each reading of a RAW file in a
// process of its own, ended when its deadline passes or when it asks for more memory than its
// bound. LibRaw loops for ever on some damaged files (a CR3 box whose size says "64 bits
// follow" where none do) and nothing stops a call from outside; a file that makes it loop is
// refused with its reason, and the window and the jobs go on.
namespace RawHelper {

struct Answer {
    enum class Ending {
        Answered, // the values and the payload are the helper's
        Refused,  // LibRaw does not take the file; `reason` says why
        TooLong,  // the deadline passed, or the memory bound: the helper was ended
        Failed,   // the helper could not run
    };
    Ending ending = Ending::Failed;
    QString reason;
    QHash<QString, QString> values;
    QByteArray payload;

    bool answered() const { return ending == Ending::Answered; }
    qint64 number(const QString &key) const { return values.value(key).toLongLong(); }
};

// "size", "region", "thumb" (quick, headers and previews) or "develop" (the whole sensor data;
// `option` "turn" applies the camera's orientation), on the bytes of a RAW file.
Answer run(const QString &operation, const QByteArray &data, const QString &option = QString());

// The reason a user reads when a reading did not end.
QString tooLongReason();

// The deadlines, in milliseconds, of the quick readings and of a development; tests set them
// short. Zero or less puts back the defaults (10 s and 60 s).
void setDeadlines(int quickMs, int developMs);

// How many helpers ran, and how long they took in all: the cost of running LibRaw apart.
struct Cost {
    int runs = 0;
    qint64 nanoseconds = 0;
};
Cost cost();

} // namespace RawHelper
