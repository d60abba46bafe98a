#pragma once

class QLineEdit;
class QString;

// A field that shows a value its window does not write reads as such: read-only, out of the
// Tab chain, drawn flat on the ground behind it instead of as a box to type in, its text
// still selectable; `why` becomes its tooltip. `valueOnly` false gives it back the look and
// the focus of a field one types in.
void showAsValueOnly(QLineEdit *field, bool valueOnly, const QString &why);
