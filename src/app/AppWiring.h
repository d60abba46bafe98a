#pragma once

class AppDelegate;
class QMainWindow;

// What the application object wires itself: the pop-up menus' other items, the update
// window, the menu bar.
void buildPopupMenus(AppDelegate &d); // PopupMenus.cpp
// Update check.
void buildUpdateController(AppDelegate &d); // UpdateFeature.cpp
// The main window's menu bar, in the desktop's order; built right after the window.
void buildMainMenu(AppDelegate &d, QMainWindow *w); // MainMenu.cpp
