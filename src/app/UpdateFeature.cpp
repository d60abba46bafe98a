// The update check.
#include "app/AppDelegate.h"
#include "app/AppWiring.h"

#include "shell/PRUpdateController.h"
#include "shell/WindowDescription.h"

#include <QMainWindow>

void buildUpdateController(AppDelegate &d) {
    d.updateController = new PRUpdateController(&d);
    d.updateController->setOwnerWindow(d.window);
    d.updateController->awakeFromNib();
    d.updateController->hidUpdateWindow();
}

void AppDelegate::checkForUpdate() {
    if (!updateController)
        buildUpdateController(*this);
    updateController->checkUpdate = true;
    updateController->checkServerVersion();
}
