#include "browser/ViewParts.h"

#include "browser/PRButton.h"
#include "platform/ImageView.h"

#include <QGridLayout>
#include <QMenu>

QGridLayout *layered(QWidget *view, PKImageView *background) {
    auto *grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(background, 0, 0);
    return grid;
}

PRButton *toolButton(QWidget *parent, const char *name, const QString &text) {
    auto *button = named(new PRButton(text, parent), name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QMenu *newMenu(QWidget *owner, const char *name, const QString &title) {
    auto *menu = new QMenu(title, owner);
    menu->setObjectName(QLatin1String(name));
    return menu;
}
