#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// One notification as readers of a scheme's list get it (the notification centre's value for
// the scheme's key): made from a record of that scheme.
struct QXNotification {
    QString scheme;
    QUrl url;
    QString description;
    int count = 0;

    bool operator==(const QXNotification&) const = default;
};

Q_DECLARE_METATYPE(QXNotification)
