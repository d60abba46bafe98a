#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Property values as a photographer reads them in the panels. Display only, but for the
// edit sheet's forms below, which read back to the Exif values they show.

// `decimals` places at most, without trailing zeros: 2.50 -> "2.5", 3.00 -> "3", -0.0 -> "0".
QString fixedTrimmed(double value, int decimals);
// "f/4.0"; "" for no positive number.
QString apertureText(double fNumber);
// "1/2000 s", "0.4 s", "2 s", "1.5 s"; "" for no positive time.
QString exposureTimeText(double seconds);
// "24 mm", "4.5 mm"; "" for no positive length.
QString focalLengthText(double millimetres);
// Two decimals: "2.35", "-0.40".
QString brightnessText(double value);
// "+0.7 EV", "-1.0 EV", "0 EV".
QString exposureBiasText(double ev);
// A number with at most six decimals and no trailing zeros: "0.0005", "51.503572", "3".
QString trimmedNumberText(double value);
// An Exif date "2018:10:13 09:18:12" as "2018-10-13 09:18:12", its offset after the time
// when there is one; any other text as it is.
QString exifDateDisplayText(const QString &exifDate, const QString &offset = QString());

// The most characters one shown value lays out: a panel line, a table cell or a tooltip.
constexpr qsizetype kShownValueLength = 1000;
// A value as one line to show: line breaks and tabs read as spaces, other control characters
// as U+FFFD, and a value longer than `length` keeps its start and its end around an ellipsis,
// so a photo's multi-megabyte text never reaches a layout. Only for showing: the value
// itself is what is kept and written.
QString shownValueText(const QString &value, qsizetype length = kShownValueLength);

// The tree's text of one value under `key`: the forms above for the keys that have one,
// dates with dashes, other numbers trimmed, lists element by element.
QString displayValueText(const QString &key, const QVariant &value);

// The "Exposure:" line: "f/4.0, 1/2000 s, ISO 100, 24 mm, +0.7 EV" of the parts present.
QString exposureSummaryText(const QVariantMap &exif);

// The edit sheet's forms of three values that read poorly as bare numbers, and their way
// back. An orientation (1 to 8) and a white balance (0, 1) show their names ("Rotate 90 CW",
// "Auto"); an exposure time as the column shows it, without its unit ("1/125", "0.4", "2.5"). Back,
// a name (any case), a number, or a number followed by its name in brackets reads as that value; an
// exposure time also as a fraction. nullopt for anything else and for values out of range.
QString orientationFieldText(const QVariant &value);
QString whiteBalanceFieldText(const QVariant &value);
QString exposureTimeFieldText(const QVariant &value);
std::optional<int> orientationFromFieldText(const QString &text);
std::optional<int> whiteBalanceFromFieldText(const QString &text);
// The names, in the order of their values, for the fields' completion lists.
QStringList orientationNames();
QStringList whiteBalanceNames();
