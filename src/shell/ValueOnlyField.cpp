#include "shell/ValueOnlyField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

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
