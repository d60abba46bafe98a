#include "shell/ValueOnlyField.h"

#include "browser/core/DisplayValues.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace {
// Dynamic properties of a field showing a value too long for it: the value, and how the field
// was before, to give back with a value it holds.
constexpr char kWholeValue[] = "wholeValue";
constexpr char kEditableBefore[] = "editableBeforeWholeValue";
constexpr char kToolTipBefore[] = "toolTipBeforeWholeValue";
} // namespace

void showAsValueOnly(QLineEdit *field, bool valueOnly, const QString &why) {
    if (!field)
        return;
    field->setReadOnly(valueOnly);
    field->setFrame(!valueOnly);
    field->setFocusPolicy(valueOnly ? Qt::NoFocus : Qt::StrongFocus);
    QPalette palette = field->palette();
    const QPalette usual = QApplication::palette(field);
    palette.setColor(QPalette::Base,
                     valueOnly ? QColor(Qt::transparent) : usual.color(QPalette::Base));
    field->setPalette(palette);
    field->setToolTip(valueOnly ? why : QString());
}

void showFieldValue(QLineEdit *field, const QString &value) {
    if (!field)
        return;
    const bool kept = field->property(kWholeValue).isValid();
    if (value.size() > field->maxLength()) {
        if (!kept) {
            field->setProperty(kEditableBefore, !field->isReadOnly());
            field->setProperty(kToolTipBefore, field->toolTip());
        }
        field->setProperty(kWholeValue, value);
        field->setText(shownValueText(value));
        field->setCursorPosition(0);
        showAsValueOnly(field, true,
                        QCoreApplication::translate("ValueOnlyField",
                                                    "%n characters: too long to edit here, kept "
                                                    "as the photo has them.",
                                                    nullptr,
                                                    int(qMin<qsizetype>(value.size(), INT_MAX))));
    } else {
        if (kept) {
            showAsValueOnly(field, !field->property(kEditableBefore).toBool(),
                            field->property(kToolTipBefore).toString());
            for (const char *name : {kWholeValue, kEditableBefore, kToolTipBefore})
                field->setProperty(name, QVariant());
        }
        field->setText(value);
    }
}

QString fieldValue(const QLineEdit *field) {
    if (!field)
        return {};
    const QVariant whole = field->property(kWholeValue);
    return whole.isValid() ? whole.toString() : field->text();
}
