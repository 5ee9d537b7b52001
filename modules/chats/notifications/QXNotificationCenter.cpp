#include "modules/chats/notifications/QXNotificationCenter.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"

#include <QSet>

#include <algorithm>

namespace {

QXNotification notificationFromRecord(const QXNotificationRecord& record)
{
    return QXNotification{record.scheme, record.url, record.description, record.count};
}

} // namespace

QXNotificationCenter::QXNotificationCenter(const std::shared_ptr<QXContextMutable>& context) : context_(context) {}

QXNotificationCenter::~QXNotificationCenter() = default;

void QXNotificationCenter::registerMemberMaker(QXContextMemberMakers& makers)
{
    makers.notificationCenter = [](const std::shared_ptr<QXContextMutable>& context) {
        return QXContextClientObserver<QXNotificationCenter>::of(std::make_shared<QXNotificationCenter>(context));
    };
}

std::vector<std::shared_ptr<const QXNotificationRecord>> QXNotificationCenter::notifications() const
{
    return records_;
}

int QXNotificationCenter::countForAppInstalledModules() const
{
    const auto context = context_.lock();
    const auto rootData = context ? context->rootDataManager() : nullptr;
    const auto modules = rootData ? rootData->modules() : nullptr;
    if (!modules)
        return 0;
    QSet<QString> installed;
    QSet<QString> absent;
    int count = 0;
    for (const auto& record : records_) {
        if (absent.contains(record->scheme))
            continue;
        if (!installed.contains(record->scheme)) {
            const auto module = modules->moduleForScheme(record->scheme);
            if (!module || !module->isInstalledInApp()) {
                absent.insert(record->scheme);
                continue;
            }
            installed.insert(record->scheme);
        }
        ++count;
    }
    return count;
}

void QXNotificationCenter::announce(const QStringList& schemes, const std::function<void()>& change)
{
    willChangeValueForKey(kNotificationsKey);
    for (const QString& scheme : schemes)
        willChangeValueForKey(scheme);
    change();
    for (auto it = schemes.rbegin(); it != schemes.rend(); ++it)
        didChangeValueForKey(*it);
    didChangeValueForKey(kNotificationsKey);
}

std::shared_ptr<const QXNotificationRecord> QXNotificationCenter::addNotification(QXNotificationRecord record)
{
    if (record.scheme.isEmpty())
        return nullptr;
    auto added = std::make_shared<const QXNotificationRecord>(std::move(record));
    announce({added->scheme}, [&] { records_.push_back(added); });
    return added;
}

bool QXNotificationCenter::removeNotification(const std::shared_ptr<const QXNotificationRecord>& record)
{
    const auto found = std::find(records_.begin(), records_.end(), record);
    if (found == records_.end())
        return false;
    announce({record->scheme}, [&] { records_.erase(found); });
    return true;
}

int QXNotificationCenter::removeNotificationsWithScheme(const QString& scheme)
{
    const auto matches = [&](const auto& record) { return record->scheme == scheme; };
    const int count = int(std::count_if(records_.begin(), records_.end(), matches));
    if (count == 0)
        return 0;
    announce({scheme}, [&] { records_.erase(std::remove_if(records_.begin(), records_.end(), matches), records_.end()); });
    return count;
}

QVariantList QXNotificationCenter::notificationsWithScheme(const QString& scheme) const
{
    QVariantList list;
    for (const auto& record : records_) {
        if (record->scheme == scheme)
            list.append(QVariant::fromValue(notificationFromRecord(*record)));
    }
    return list;
}

QVariant QXNotificationCenter::valueForKey(const QString& key) const
{
    if (key == kNotificationsKey) {
        QVariantList list;
        for (const auto& record : records_)
            list.append(QVariant::fromValue(notificationFromRecord(*record)));
        return list;
    }
    return notificationsWithScheme(key);
}
