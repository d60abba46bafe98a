#include "shell/OpenPanelFolder.h"

#include "shell/core/Settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void startInLastFolder(QFileDialog *panel) {
    if (!panel)
        return;
    const QString kept = userDefaults()->value(QLatin1String(SettingsKey::LastOpenFolder)).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        panel->setDirectory(kept);
    QObject::connect(panel, &QDialog::finished, panel, [panel](int result) {
        if (result != QDialog::Accepted)
            return;
        const QString folder = panel->directory().absolutePath();
        if (QFileInfo(folder).isDir())
            userDefaults()->setValue(QLatin1String(SettingsKey::LastOpenFolder), folder);
    });
}
