#pragma once

#include <QString>
#include <QUrl>

// One web application as the toolbox shows it: its title, icon, page and short name (its
// scheme). The list gives no page address.
class QXAppModuleModel {
public:
    static constexpr qint32 kWebAppType = 4;

    QString name;
    QString iconURLValue;
    QString contentURLValue;
    QString scheme;
    qint32 type = kWebAppType;

    QUrl iconURL() const { return QUrl(iconURLValue); }
    QUrl contentURL() const { return QUrl(contentURLValue); }
    // Web applications are in no catalog: no identifier, and always there.
    qint32 identifier() const { return -1; }
    bool isInstalled() const { return true; }
    bool isInstalledInApp() const { return true; }
};
