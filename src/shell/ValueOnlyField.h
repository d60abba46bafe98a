#pragma once

class QLineEdit;
class QString;

// A field that shows a value its window does not write reads as such: read-only, out of the
// Tab chain, drawn flat on the ground behind it instead of as a box to type in, its text
// still selectable; `why` becomes its tooltip. `valueOnly` false gives it back the look and
// the focus of a field one types in.
void showAsValueOnly(QLineEdit *field, bool valueOnly, const QString &why);

// Puts a photo's `value` in `field`. A value longer than the field can hold (its maxLength,
// past which it would cut the text) shows as shownValueText bounds it, value-only, while
// fieldValue() gives it back whole: an apply of other fields then writes it unchanged.
// Any other value is the field's text, to edit as usual.
void showFieldValue(QLineEdit *field, const QString &value);
// What the field holds: the whole value showFieldValue kept for it, else its text.
QString fieldValue(const QLineEdit *field);
