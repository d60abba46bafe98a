// The map window of the selected photo's position.
#include "browser/MapWindow.h"
#include "shell/AppServices.h"
#include "shell/Sheets.h"
#include "shell/WindowDescription.h"

#include "platform/AlertSheet.h"
#include "platform/MapView.h"

#include <QMainWindow>
#include <QVBoxLayout>

MapWindow::MapWindow(AppServices &services, std::function<bool()> hasPosition)
    : app(services), photoHasPosition(std::move(hasPosition)) {}

MapWindow::~MapWindow() {
    qDeleteAll(ownWindows);
}

void MapWindow::buildMapWindow() {
    mapWindow = newAuxiliaryWindow(ownWindows, "mapWindow", tr("Map"));
    mapWindow->resize(640, 480);
    auto *layout = new QVBoxLayout(mapWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    currentMapView = new PKMapView(mapWindow);
    currentMapView->setObjectName(QStringLiteral("currentMapView"));
    layout->addWidget(currentMapView);
}

void MapWindow::ShowMapAction() {
    if (app.selection().reading)
        return app.selection().whenRead([this] { ShowMapAction(); });
    if (!photoHasPosition()) {
        app.sheets().alert(tr("No GPS Data"), tr("This photo does not contain GPS information."));
        return;
    }
    if (!mapWindow || !currentMapView)
        return;
    if (!mapWindow->isVisible())
        mapWindow->show();
    currentMapView->setRegion(app.selection().currentCoords.x(), app.selection().currentCoords.y());
    currentMapView->addAnnotation(app.selection().currentCoords.x(),
                                  app.selection().currentCoords.y());
}
