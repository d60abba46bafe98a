#pragma once

#include <QCoreApplication>
#include <QList>
#include <functional>

class AppServices;
class PKMapView;
class QWidget;

// The map window of the selected photo's position.
class MapWindow {
    Q_DECLARE_TR_FUNCTIONS(MapWindow)
  public:
    // `photoHasPosition` says whether the photo the right column shows has a position.
    MapWindow(AppServices &services, std::function<bool()> photoHasPosition);
    ~MapWindow();

    void buildMapWindow();
    // The window at the selected photo's position, or a sheet saying it has none.
    void ShowMapAction();

  private:
    AppServices &app;
    std::function<bool()> photoHasPosition;
    QWidget *mapWindow = nullptr;
    PKMapView *currentMapView = nullptr;
    QList<QWidget *> ownWindows; // the windows built without a parent
};
