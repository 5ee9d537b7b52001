/*
 * Fills a module record from a catalog dictionary, writes it out again, and answers whether the
 * module is installed and whether its saved state still holds. The platform's icon is applied
 * after the common one so that it wins, and the bundle link is made from the bundle's side; the
 * package is reached through that bundle. The installed check depends on one process-wide function
 * that must be registered first; until then no scheme counts as handled. Saved state carries a
 * profile switch counter that decides later whether it may be used.
 */
#include "accounts/catalog/QXModuleModel.h"

#include "accounts/catalog/QXBundleModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"
#include "accounts/catalog/QXPackageModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"

#include "platform/foundation/KeyValueCoding.h"
#include "platform/store/Context.h"

#include <mutex>

namespace {

const QString kModuleNames = QStringLiteral("names");
const QString kModuleType = QStringLiteral("type");
// The record's key differs from the dictionary's, which is "content_url".
const QString kModuleContent = QStringLiteral("content");
const QString kModuleIcon = QStringLiteral("icon");
const QString kModuleScheme = QStringLiteral("scheme");
const QString kModuleBundle = QStringLiteral("bundle");
const QString kModuleNotifications = QStringLiteral("notifications");
const QString kModuleState = QStringLiteral("state");
const QString kModuleStateCounter = QStringLiteral("profileSwitchCntrForState");

// Guards the function below; being a local static, it is made on first use and so is ready even
// for calls during static initialisation.
std::mutex& moduleSchemeMutex()
{
    static std::mutex mutex;
    return mutex;
}

QXModuleModel::URLSchemeHandledFunction& moduleSchemeHandled()
{
    static QXModuleModel::URLSchemeHandledFunction function;
    return function;
}

} // namespace

void QXModuleModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXItemModel::setWithDictionary(dictionary);
    const QVariantMap common = dictionary.value(QStringLiteral("common")).toMap();
    const QVariantMap platform = dictionary.value(platformKey()).toMap();

    setValueForKey(common.value(kModuleType), kModuleType);
    setValueForKey(common.value(QStringLiteral("content_url")), kModuleContent);
    setLocalizedStringsWithEntityNameDictionary(kModuleNames, QStringLiteral("ModuleName"),
                                                common.value(QStringLiteral("name")).toMap());
    setValueForKey(common.value(kModuleIcon), kModuleIcon);
    // The test is for the key, not the value: an absent platform icon must leave the common one in
    // place.
    if (platform.contains(kModuleIcon))
        setValueForKey(platform.value(kModuleIcon), kModuleIcon);

    const auto newBundle = fnd::objectFromVariant<QXBundleModel>(platform.value(kModuleBundle));
    // A missing bundle leaves the present link alone, unlike a bundle's package, whose absence
    // ends the link.
    if (newBundle && newBundle != bundle())
        newBundle->addObjectForKey(shared_from_this(), QStringLiteral("modules"));

    setValueForKey(platform.value(kModuleScheme), kModuleScheme);

    store::Context* context = managedObjectContext();
    // New rules can only be inserted through a context, so a record outside one stops here with
    // its other values already set; a step added after this would be skipped for such records.
    if (!context)
        return;
    // A single map becomes a list of one; any other type, or no entry, leaves the list empty and
    // no rules are made.
    QVariantList rules;
    const QVariant notifications = platform.value(kModuleNotifications);
    if (notifications.typeId() == QMetaType::QVariantMap)
        rules.append(notifications);
    else if (notifications.typeId() == QMetaType::QVariantList)
        rules = notifications.toList();
    for (const QVariant& entry : rules) {
        auto rule = context->insertNewObjectForEntityForNameAs<QXModuleNotificationModel>(
            QStringLiteral("ModuleNotificationModel"));
        if (!rule)
            continue;
        rule->setWithDictionary(entry.toMap());
        addObjectForKey(rule, kModuleNotifications);
    }
}

QVariantMap QXModuleModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXItemModel::proxyForJsonWithDetailLevel(level);
    QVariantMap common = proxy.value(QStringLiteral("common")).toMap();
    if (hasValueForKey(kModuleType))
        common.insert(kModuleType, type());
    if (hasValueForKey(kModuleContent))
        common.insert(QStringLiteral("content_url"), content());
    common.insert(QStringLiteral("name"), proxyForJsonWithLocalizedStrings(kModuleNames));
    if (hasValueForKey(kModuleIcon))
        common.insert(kModuleIcon, icon());
    proxy.insert(QStringLiteral("common"), common);

    QVariantMap platform = proxy.value(platformKey()).toMap();
    if (const auto owner = bundle())
        platform.insert(QStringLiteral("bid"), owner->identifier());
    if (hasValueForKey(kModuleScheme))
        platform.insert(kModuleScheme, scheme());
    // Written even without "bid" or "scheme", so the platform's key is present in the result.
    proxy.insert(platformKey(), platform);
    return proxy;
}

std::shared_ptr<QXBundleModel> QXModuleModel::bundle() const
{
    return objectForKeyAs<QXBundleModel>(kModuleBundle);
}

std::vector<std::shared_ptr<QXModuleNotificationModel>> QXModuleModel::notifications() const
{
    return objectsForKeyAs<QXModuleNotificationModel>(kModuleNotifications);
}

std::vector<std::shared_ptr<QXToolboxModuleModel>> QXModuleModel::toolboxes() const
{
    return objectsForKeyAs<QXToolboxModuleModel>(QStringLiteral("toolboxes"));
}

QString QXModuleModel::name() const
{
    return localizedStringWithDefaultLocale(kModuleNames);
}

QString QXModuleModel::nameWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return localizedStringWithLocaleIdentifier(kModuleNames, localeIdentifier);
}

QUrl QXModuleModel::iconURL() const
{
    return icon().isEmpty() ? QUrl() : QUrl(icon());
}

QUrl QXModuleModel::contentURL() const
{
    return content().isEmpty() ? QUrl() : QUrl(content());
}

QVariant QXModuleModel::bundleIdentifier() const
{
    const auto owner = bundle();
    return owner ? QVariant(owner->identifier()) : QVariant();
}

std::shared_ptr<QXPackageModel> QXModuleModel::package() const
{
    const auto owner = bundle();
    return owner ? owner->package() : nullptr;
}

bool QXModuleModel::isInstalledInApp() const
{
    const QString moduleScheme = scheme();
    if (moduleScheme.isEmpty())
        return false;
    URLSchemeHandledFunction handled;
    {
        // The function is copied under the lock and called after its release, so it may itself
        // register another function without deadlocking on the mutex.
        std::lock_guard lock(moduleSchemeMutex());
        handled = moduleSchemeHandled();
    }
    return handled && handled(moduleScheme);
}

bool QXModuleModel::isInstalled() const
{
    if (type() != TypeModule)
        return true;
    return isInstalledInApp();
}

void QXModuleModel::setStateURLWithProfileSwitchCntr(const QUrl& url, qint64 profileSwitchCntr)
{
    QString saved;
    if (!url.isEmpty()) {
        saved = url.scheme() + QLatin1Char(':') + url.path(QUrl::FullyEncoded);
        if (url.hasQuery())
            saved += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    }
    // An empty URL passes an invalid value for the state, yet the counter below is still updated.
    setValueForKey(saved.isEmpty() ? QVariant() : QVariant(saved), kModuleState);
    setValueForKey(profileSwitchCntr, kModuleStateCounter);
}

QUrl QXModuleModel::stateURLWithProfileSwitchCntr(qint64 profileSwitchCntr) const
{
    // State saved at counter 5 is returned for 5 or lower and withheld for 6.
    if (profileSwitchCntr > profileSwitchCntrForState())
        return {};
    const QString saved = state();
    return saved.isEmpty() ? QUrl() : QUrl(saved);
}

void QXModuleModel::setURLSchemeHandledFunction(URLSchemeHandledFunction function)
{
    std::lock_guard lock(moduleSchemeMutex());
    moduleSchemeHandled() = std::move(function);
}
