// The main window's size and place, kept in the user defaults across launches.
#include "app/AppDelegate.h"
#include "browser/MainWindowSetup.h"
#include "shell/Sheets.h"
#include "shell/WindowDescription.h"

#include "shell/core/Settings.h"
#include "shell/core/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>

namespace {
QRect availableArea(QWidget *w) {
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

void AppDelegate::saveWindowGeometry() {
    if (window)
        storeMainWindowGeometry(*userDefaults(), window->saveGeometry());
}

void Sheets::showOverMainWindow(QWidget *secondary) {
    if (!secondary)
        return;
    secondary->adjustSize();
    const QSize size =
        sizeShowingTitle(secondary, secondary->size().expandedTo(secondary->minimumSizeHint()));
    if (QMainWindow *window = app.mainWindow())
        secondary->setGeometry(
            centredOverOwner(window->frameGeometry(), size, availableArea(window)));
    secondary->show();
    secondary->raise();
    secondary->activateWindow();
}

void showCentredOnScreen(QWidget *window, QWidget *owner) {
    if (!window)
        return;
    if (!window->isVisible()) {
        // Placed before it shows: a move after the first show lands where the window
        // manager already put it, or is ignored.
        const QSize size =
            sizeShowingTitle(window, window->size().expandedTo(window->minimumSizeHint()));
        const QRect area = availableArea(owner ? owner : window);
        window->setGeometry(owner && owner->isVisible()
                                ? centredOverOwner(owner->frameGeometry(), size, area)
                                : centredWindowRect(area, size));
        window->show();
    }
    window->raise();
    window->activateWindow();
}

QSize sizeShowingTitle(const QWidget *window, QSize size) {
    // The title bar's own font is the window manager's; the application's bold font is a
    // fair stand-in, with room for the bar's buttons on either side.
    QFont font = QApplication::font();
    font.setBold(true);
    const int titleWidth = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 160;
    size.setWidth(std::max(size.width(), titleWidth));
    return size;
}

namespace {
// Title bars that only the window manager draws cut a title longer than the window is wide.
class TitleWidthKeeper : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A resize too: a message box fixes its own size as it shows.
        const QEvent::Type t = event->type();
        if ((t != QEvent::Show && t != QEvent::WindowTitleChange && t != QEvent::Resize) ||
            !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) ||
            w->windowTitle().isEmpty())
            return false;
        const int least = sizeShowingTitle(w, QSize(0, 0)).width();
        if (w->minimumWidth() < least || w->width() < least)
            w->setMinimumWidth(least);
        return false;
    }
};
} // namespace

void keepWindowTitlesWhole(QObject *owner) {
    qApp->installEventFilter(new TitleWidthKeeper(owner));
}

void onEscape(QWidget *window, std::function<void()> then) {
    auto *escape = new QAction(window);
    escape->setObjectName(window->objectName() + QStringLiteral("EscapeAction"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    window->addAction(escape);
    QObject::connect(escape, &QAction::triggered, window, std::move(then));
}

void AppDelegate::restoreWindowGeometry() {
    if (!window)
        return;
    const QRect area = availableArea(window);
    // Never narrower than the views' bars need: a squeezed bar cuts its mode buttons off.
    // Both views count, the hidden one too (called before the library view's buttons hide).
    QSize least = kMainWindowMinimumSize;
    least.setWidth(
        std::max(least.width(), mainWindowSetup().leastContentWidth(window->centralWidget())));
    window->setMinimumSize(minimumWindowSize(area, least));
    // restoreGeometry moves a window whose screen has gone onto one that is there.
    const QByteArray kept = storedMainWindowGeometry(*userDefaults());
    if (!kept.isEmpty() && window->restoreGeometry(kept))
        return;
    window->setGeometry(centredWindowRect(area, kMainWindowDefaultSize));
}
