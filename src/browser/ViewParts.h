#pragma once

#include <QString>

class PKImageView;
class PRButton;
class QGridLayout;
class QMenu;
class QWidget;

// What the main window's views are built from.

// `w`, named `name` for the tests and the style sheets.
template <typename T> T *named(T *w, const char *name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// A view whose background picture lies under its content.
QGridLayout *layered(QWidget *view, PKImageView *background);

// The image buttons of the views' bars: they act through the click router. Tab reaches
// them; a click leaves the focus where it was, in the browser.
PRButton *toolButton(QWidget *parent, const char *name, const QString &text);

// A pop-up menu of the views, made as a child of `owner` and named `name`.
QMenu *newMenu(QWidget *owner, const char *name, const QString &title = {});
