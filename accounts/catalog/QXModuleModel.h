#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemModel.h"

#include <QUrl>

#include <functional>

class QXBundleModel;
class QXModuleNotificationModel;
class QXPackageModel;
class QXToolboxModuleModel;

// One module of the catalog (entity "ModuleModel"): a feature of this application, an outside
// application opened by its scheme, a web application or a link.
class QXModuleModel : public QXItemModel {
public:
    enum Type : qint32 {
        TypeModule = 1,         // of this application, or an outside one opened by its scheme
        TypeWebApp = 2,
        TypeLink = 3,
        TypeWebAppByScheme = 4, // found by scheme through the web-apps service
    };

    // The base; "type", "content_url", "name" and "icon" from "common"; from the platform
    // dictionary its own "icon" (which wins), the bundle the caller put under "bundle",
    // "scheme" and the notification rules ("notifications": one rule, or a list of them).
    void setWithDictionary(const QVariantMap& dictionary) override;
    // The base with common "type", "content_url", "name", "icon" and the platform's "bid" and
    // "scheme", each when set.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    qint32 type() const { return int32ForKey(QStringLiteral("type")); }
    QString content() const { return stringForKey(QStringLiteral("content")); }
    QString icon() const { return stringForKey(QStringLiteral("icon")); }
    QString scheme() const { return stringForKey(QStringLiteral("scheme")); }
    QString state() const { return stringForKey(QStringLiteral("state")); }
    qint64 profileSwitchCntrForState() const { return int64ForKey(QStringLiteral("profileSwitchCntrForState")); }
    std::shared_ptr<QXBundleModel> bundle() const;
    std::vector<std::shared_ptr<QXModuleNotificationModel>> notifications() const;
    std::vector<std::shared_ptr<QXToolboxModuleModel>> toolboxes() const;

    QString name() const;
    QString nameWithLocaleIdentifier(const QString& localeIdentifier) const;
    QUrl iconURL() const; // empty when there is no icon
    QUrl contentURL() const;
    QVariant bundleIdentifier() const; // invalid without a bundle
    std::shared_ptr<QXPackageModel> package() const;

    // Whether this application has a module for the record's scheme.
    bool isInstalledInApp() const;
    // Type 1: whether the system opens the scheme's base URL (here only this application's own
    // schemes); every other type is always installed.
    bool isInstalled() const;

    // The module's saved state: the URL's scheme, path and query as "<scheme>:<path>?<query>"
    // (or "<scheme>:<path>"), kept with the counter of the profile activation that saved it. An
    // empty URL clears the state.
    void setStateURLWithProfileSwitchCntr(const QUrl& url, qint64 profileSwitchCntr);
    // The saved state; empty when nothing is saved or when it was saved under an earlier
    // activation (the given counter is greater than the saved one).
    QUrl stateURLWithProfileSwitchCntr(qint64 profileSwitchCntr) const;

    // The module framework tells the catalog which URL schemes this application handles.
    using URLSchemeHandledFunction = std::function<bool(const QString& scheme)>;
    static void setURLSchemeHandledFunction(URLSchemeHandledFunction function);
};
