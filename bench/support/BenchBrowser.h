#pragma once

// What the benches of the local browser share: its model and what its cells show.
#include "app/AppDelegate.h"
#include "browser/LocalPhotoModel.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QListView>
#include <QMainWindow>

namespace bench {

// The local browser's own model, the one its grid asks for pictures.
inline LocalPhotoModel *localPhotoModel(AppDelegate &d) {
    return qobject_cast<LocalPhotoModel *>(
        d.window->findChild<QListView *>(QStringLiteral("localImageBrowserView"))->model());
}

// Of the first `rows` cells, those showing a picture made from their file rather than an icon.
inline int picturesShown(const QAbstractItemModel &model, int rows) {
    int pictures = 0;
    for (int i = 0; i < rows; ++i) {
        const QVariant cell = model.data(model.index(i, 0), Qt::DecorationRole);
        pictures +=
            cell.metaType() == QMetaType::fromType<QImage>() && !cell.value<QImage>().isNull();
    }
    return pictures;
}

} // namespace bench
