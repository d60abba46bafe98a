#pragma once

#include <QList>
#include <QString>
#include <QVBoxLayout>

#include <functional>

class QObject;

class QCheckBox;
class QComboBox;
class QMainWindow;
class QWidget;
class PKImageView;

// Our window description: each piece builds its own window in code with these.

// A secondary window: a top-level widget owned by the list of windows of its piece.
QWidget *newAuxiliaryWindow(QList<QWidget *> &owner, const char *objectName, const QString &title);

// Opens a hidden secondary window centred over `owner` (the main window), whole on its
// screen, or centred on the screen when `owner` is null or hidden, and brings it to the
// front; a window already open only comes to the front, where the user left it.
void showCentredOnScreen(QWidget *window, QWidget *owner = nullptr);

// `size` widened, where needed, so that the title bar shows `window`'s whole title.
QSize sizeShowingTitle(const QWidget *window, QSize size);

// From now on every window and dialog with a title is at least as wide as sizeShowingTitle()
// asks, whenever it shows or its title changes; the watch ends with `owner`.
void keepWindowTitlesWhole(QObject *owner);

// Calls `then` when Esc is pressed in `window` (one of its controls having the focus).
void onEscape(QWidget *window, std::function<void()> then);

// Calls `then` whenever `window` is asked to close (title bar or close()), before it hides.
void onWindowClose(QWidget *window, std::function<void()> then);

// A secondary window whose controls stand in a column over an optional background
// picture; returns the column. `background`, when given, receives the picture's view.
QVBoxLayout *newColumnWindow(QList<QWidget *> &owner, QWidget *&window, const char *objectName,
                             const QString &title, PKImageView **background = nullptr);

// Creates a control named after its outlet, stores it there and adds it to `column`.
template <typename T>
T *addOutlet(QVBoxLayout *column, QWidget *parent, T *&outlet, const char *name) {
    outlet = new T(parent);
    outlet->setObjectName(QLatin1String(name));
    column->addWidget(outlet);
    return outlet;
}
