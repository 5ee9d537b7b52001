#include "modules/chats/notifications/QXNotificationCenter.h"

#include "modules/chats/notifications/QXChatsRowsWithNews.h"
#include "modules/chats/notifications/QXNotificationCenterApplication.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXNotificationModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/QXStatusCodes.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModuleNotificationConditionModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "shell/QXCaller.h"

#include "Framework/QXFramework/QXCategories/NSDictionary+QXCategories.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/StringTable.h"
#include "platform/media/QXAudioEngineProtocol.h"
#include "platform/store/Context.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/LocalNotification.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QHash>
#include <QVersionNumber>

#include <algorithm>

namespace {

const QString kRecordEntity = QStringLiteral("NotificationModel");
const QString kProfileNotificationsKey = QStringLiteral("notifications");
const QString kProfileKey = QStringLiteral("profile");
const QString kUrlKey = QStringLiteral("url");
const QString kSchemeKeyPath = QStringLiteral("scheme");

std::shared_ptr<QXNotificationCenterApplication>& sharedApplication()
{
    static std::shared_ptr<QXNotificationCenterApplication> application;
    return application;
}

QString recordIdentity(const QXNotificationModel& record)
{
    return record.objectID().URIRepresentation();
}

QXNotification notificationFromModel(const QXNotificationModel& record)
{
    auto notification = QXNotification::notificationWithSchemeUrlAndDescription(
        record.scheme(), QUrl(record.url()), record.descriptionString());
    notification.count = record.count();
    return notification;
}

// Before system 5.0 the system kept one scheduled notification per application area; the
// centre keeps at most one per module there.
bool systemKeepsOneNotificationPerModule()
{
    const QVersionNumber version = QVersionNumber::fromString(ui::Device::currentDevice().systemVersion());
    return QVersionNumber::compare(version, QVersionNumber(5, 0)) < 0;
}

} // namespace

QXNotificationCenter::QXNotificationCenter(const std::shared_ptr<QXContextMutable>& context)
    : context_(context), rowsWithNews_(std::make_shared<QXChatsRowsWithNews>(context))
{
    rowsWithNewsObservation_ = rowsWithNews_->observe(QXChatsRowsWithNews::kCountKey, {}, [this](const fnd::KeyValueChange&) {
        willChangeValueForKey(kRecentRowsWithNewsKey);
        didChangeValueForKey(kRecentRowsWithNewsKey);
    });
    handleCurrentProfileDidChange();
    registerModulesNotifications();
    becomeActive_ = fnd::ObserverRegistration(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(
            ui::ApplicationDidBecomeActiveNotification, nullptr,
            [this](const fnd::Notification& notification) { applicationDidBecomeActiveNotification(notification); }));
    scheduledLocalNotifications_.clear();
}

QXNotificationCenter::~QXNotificationCenter() = default;

void QXNotificationCenter::registerMemberMaker(QXContextMemberMakers& makers)
{
    makers.notificationCenter = [](const std::shared_ptr<QXContextMutable>& context) {
        return QXContextClientObserver<QXNotificationCenter>::of(std::make_shared<QXNotificationCenter>(context));
    };
}

void QXNotificationCenter::setApplication(std::shared_ptr<QXNotificationCenterApplication> application)
{
    sharedApplication() = std::move(application);
}

// ---- Records ----

std::shared_ptr<QXProfileModel> QXNotificationCenter::profileModel() const
{
    const auto context = context_.lock();
    return context && context->profile() ? context->profile()->model() : nullptr;
}

std::vector<std::shared_ptr<QXNotificationModel>> QXNotificationCenter::notificationModels() const
{
    const auto profile = profileModel();
    return profile ? profile->notifications() : std::vector<std::shared_ptr<QXNotificationModel>>{};
}

// Kept between calls: a notification counted in a record that exists changes that record's
// view only, so observers that read every record after each text do not make every record
// again. Any change of the profile's set of records (by anyone) makes them again.
std::vector<std::shared_ptr<const QXNotificationRecord>> QXNotificationCenter::notifications() const
{
    const auto profile = profileModel();
    if (recordsValid_ && profile && profile == recordsProfile_.lock())
        return records_;
    recordsOfProfile_.reset();
    recordsProfile_ = profile;
    if (profile) {
        recordsOfProfile_ = profile->observe(kProfileNotificationsKey, fnd::ObservingOption::New,
                                             [this](const fnd::KeyValueChange&) { recordsValid_ = false; });
    }
    std::vector<std::shared_ptr<const QXNotificationRecord>> records;
    std::map<QString, std::shared_ptr<QXNotificationRecord>> views;
    for (const auto& model : notificationModels()) {
        auto& view = recordViews_[model->url()];
        if (!view)
            view = std::make_shared<QXNotificationRecord>();
        view->scheme = model->scheme();
        view->url = QUrl(model->url());
        view->description = model->descriptionString();
        view->count = model->count();
        views.emplace(model->url(), view);
        records.push_back(view);
    }
    recordViews_ = std::move(views);
    records_ = records;
    recordsValid_ = true;
    return records;
}

int QXNotificationCenter::recentNotificationsCount() const
{
    const auto request = recordsFetch(store::key(kSchemeKeyPath) == kChatsScheme);
    return request ? int(profileModel()->managedObjectContext()->countForFetchRequest(*request).value) : 0;
}

std::optional<store::FetchRequest> QXNotificationCenter::recordsFetch(const store::Predicate& predicate) const
{
    const auto profile = profileModel();
    if (!profile || !profile->managedObjectContext())
        return std::nullopt;
    store::FetchRequest request(kRecordEntity);
    request.setPredicate(store::key(kProfileKey) == std::static_pointer_cast<store::Object>(profile) && predicate);
    return request;
}

// Found through the store's index on the URL: a text costs the same with one record or
// thousands.
std::shared_ptr<QXNotificationModel> QXNotificationCenter::notificationWithUrl(const QString& url) const
{
    if (url.isEmpty())
        return nullptr;
    auto request = recordsFetch(store::key(kUrlKey) == url);
    if (!request)
        return nullptr;
    request->setFetchLimit(1);
    const auto found = profileModel()->managedObjectContext()->executeFetchRequest(*request);
    return found.objects.empty() ? nullptr : std::dynamic_pointer_cast<QXNotificationModel>(found.objects.front());
}

std::vector<std::shared_ptr<QXNotificationModel>> QXNotificationCenter::notificationModelsWithScheme(const QString& scheme) const
{
    std::vector<std::shared_ptr<QXNotificationModel>> records;
    const auto request = recordsFetch(store::key(kSchemeKeyPath) == scheme);
    if (!request)
        return records;
    for (const auto& object : profileModel()->managedObjectContext()->executeFetchRequest(*request).objects)
        if (auto record = std::dynamic_pointer_cast<QXNotificationModel>(object))
            records.push_back(std::move(record));
    return records;
}

int QXNotificationCenter::countForAppInstalledModules() const
{
    const auto context = context_.lock();
    const auto rootData = context ? context->rootDataManager() : nullptr;
    const auto modules = rootData ? rootData->modules() : nullptr;
    if (!modules)
        return 0;
    // A scheme is the first catalog module's of that scheme.
    QHash<QString, bool> installed;
    int count = 0;
    for (const auto& record : notificationModels()) {
        const QString scheme = record->scheme();
        auto known = installed.find(scheme);
        if (known == installed.end()) {
            const auto module = modules->moduleForScheme(scheme);
            known = installed.insert(scheme, module && module->isInstalledInApp());
        }
        count += known.value() ? 1 : 0;
    }
    return count;
}

int QXNotificationCenter::recentRowsWithNews()
{
    return rowsWithNews_->count();
}

void QXNotificationCenter::announce(const QString& scheme, const std::function<void()>& change)
{
    willChangeValueForKey(kNotificationsKey);
    willChangeValueForKey(kRecentNotificationsCountKey);
    willChangeValueForKey(scheme);
    change();
    didChangeValueForKey(scheme);
    didChangeValueForKey(kRecentNotificationsCountKey);
    didChangeValueForKey(kNotificationsKey);
}

void QXNotificationCenter::addNotification(const QXNotification& notification)
{
    addNotificationWithData(notification, nullptr, 1);
}

void QXNotificationCenter::addNotificationAndNotificationData(const QXNotification& notification, const QVariantMap& data)
{
    addNotificationWithData(notification, &data, 1);
}

void QXNotificationCenter::addNotificationQuietly(const QXNotification& notification)
{
    addNotificationWithData(notification, nullptr, 1, false);
}

void QXNotificationCenter::addNotificationWithData(const QXNotification& notification, const QVariantMap* data,
                                                   int times, bool heard)
{
    const QString url = notification.absoluteString();
    const auto profile = profileModel();
    if (url.isEmpty() || !profile || !profile->managedObjectContext())
        return;
    const auto context = context_.lock();
    const auto rootData = context ? context->rootDataManager() : nullptr;

    std::shared_ptr<QXNotificationModel> record = notificationWithUrl(url);
    announce(notification.scheme, [&] {
        if (record) {
            record->setCount(record->count() + times);
            if (const auto view = recordViews_.find(url); view != recordViews_.end())
                view->second->count = record->count();
            return;
        }
        record = profile->managedObjectContext()->insertNewObjectForEntityForNameAs<QXNotificationModel>(kRecordEntity);
        if (!record)
            return;
        record->setCount(times);
        record->setUrl(url);
        record->setScheme(notification.scheme);
        record->setDescriptionString(notification.description);
        profile->addObjectForKey(record, kProfileNotificationsKey);
    });
    if (rootData)
        rootData->save();
    if (!record || !heard || isDoNotDisturb())
        return;

    const bool active = isApplicationActive();
    const auto application = sharedApplication();
    const auto engine = application ? application->audioEngine() : nullptr;
    if (!notification.soundFile.isEmpty() && active) {
        if (engine)
            engine->playSound(notification.soundFile);
    } else if (!active) {
        const bool serverNotification = notification.description == kServerNotificationDescription;
        if (!notification.soundFile.isEmpty() || !serverNotification)
            scheduleLocalNotification(notification, nullptr, *record);
        else if (data)
            scheduleLocalNotification(notification, data, *record);
    }
    if (notification.vibration && active && engine)
        engine->vibrate();
}

void QXNotificationCenter::scheduleLocalNotification(const QXNotification& notification, const QVariantMap* data,
                                                     const QXNotificationModel& record)
{
    auto local = std::make_shared<ui::LocalNotification>();
    local->setFireDate(fnd::Clock::shared()->now());
    local->setAlertBody(data ? data->value(QStringLiteral("body")).toString() : notification.description);
    local->setApplicationIconBadgeNumber(0);
    local->setUserInfo({{kModuleURLKey, data ? kRecentIndexURL : notification.absoluteString()},
                        {kSchemeKey, notification.scheme}});
    if (!notification.soundFile.isEmpty())
        local->setSoundName(notification.soundFile);
    // Kept before it is handed over: one that fires at once may be answered at once.
    storeLocalNotificationWithNotificationModel(local, record);
    localNotificationScheduled_ = true;
    ui::Application::sharedApplication().scheduleLocalNotification(local);
}

void QXNotificationCenter::removeNotificationWithURL(const QUrl& url)
{
    if (const auto record = notificationWithUrl(url.toString()))
        removeRecords(record->scheme(), {record});
}

void QXNotificationCenter::removeRecords(const QString& scheme, const std::vector<std::shared_ptr<QXNotificationModel>>& records)
{
    const auto profile = profileModel();
    if (records.empty() || !profile)
        return;
    const auto context = context_.lock();
    const auto rootData = context ? context->rootDataManager() : nullptr;
    announce(scheme, [&] {
        for (const auto& record : records) {
            profile->removeObjectForKey(record, kProfileNotificationsKey);
            cancelLocalNotificationWithNotificationModel(*record);
            if (auto* store = record->managedObjectContext())
                store->deleteObject(record);
        }
    });
    if (rootData)
        rootData->save();
}

std::shared_ptr<const QXNotificationRecord> QXNotificationCenter::addNotification(QXNotificationRecord record)
{
    if (record.scheme.isEmpty() || record.url.isEmpty())
        return nullptr;
    auto notification =
        QXNotification::initWithSchemeUrlAndDescriptionSoundFileVibration(record.scheme, record.url, record.description,
                                                                          record.sound, false);
    addNotificationWithData(notification, nullptr, std::max(record.count, 1));
    const QString url = notification.absoluteString();
    for (const auto& view : notifications()) {
        if (view->url.toString() == url)
            return view;
    }
    return nullptr;
}

bool QXNotificationCenter::removeNotification(const std::shared_ptr<const QXNotificationRecord>& record)
{
    if (!record || !notificationWithUrl(record->url.toString()))
        return false;
    removeNotificationWithURL(record->url);
    return true;
}

int QXNotificationCenter::removeNotificationsWithScheme(const QString& scheme)
{
    const auto records = notificationModelsWithScheme(scheme);
    removeRecords(scheme, records);
    return int(records.size());
}

// ---- Desktop notifications of records ----

void QXNotificationCenter::storeLocalNotificationWithNotificationModel(
    const std::shared_ptr<ui::LocalNotification>& notification, const QXNotificationModel& record)
{
    if (systemKeepsOneNotificationPerModule()) {
        for (auto it = scheduledLocalNotifications_.begin(); it != scheduledLocalNotifications_.end();) {
            if (it->second->userInfo().value(kSchemeKey).toString() == record.scheme()) {
                ui::Application::sharedApplication().cancelLocalNotification(it->second);
                it = scheduledLocalNotifications_.erase(it);
            } else {
                ++it;
            }
        }
    }
    scheduledLocalNotifications_[recordIdentity(record)] = notification;
}

void QXNotificationCenter::cancelLocalNotificationWithNotificationModel(const QXNotificationModel& record)
{
    const auto kept = scheduledLocalNotifications_.find(recordIdentity(record));
    if (kept == scheduledLocalNotifications_.end())
        return;
    ui::Application::sharedApplication().cancelLocalNotification(kept->second);
    scheduledLocalNotifications_.erase(kept);
}

void QXNotificationCenter::applicationDidBecomeActiveNotification(const fnd::Notification&)
{
    localNotificationScheduled_ = false;
}

bool QXNotificationCenter::isDoNotDisturb() const
{
    const auto context = context_.lock();
    return context && context->profile() && QXStatusCodesEqual(context->profile()->statusCode(), STATUS_DND);
}

bool QXNotificationCenter::isApplicationActive() const
{
    if (const auto application = sharedApplication())
        return application->isApplicationActive();
    return ui::Application::sharedApplication().applicationState() == ui::Application::State::Active;
}

// ---- Module rules ----

void QXNotificationCenter::registerModulesNotifications()
{
    notificationsConfigs_.clear();
    const auto context = context_.lock();
    const auto rootData = context ? context->rootDataManager() : nullptr;
    const auto modules = rootData ? rootData->modules() : nullptr;
    if (!modules)
        return;
    for (const auto& item : modules->items()) {
        if (const auto module = std::dynamic_pointer_cast<QXModuleModel>(item)) {
            const auto rules = module->notifications();
            notificationsConfigs_.insert(notificationsConfigs_.end(), rules.begin(), rules.end());
        }
    }
}

bool QXNotificationCenter::ruleMatchesEvent(const QXModuleNotificationModel& rule, const QVariantMap& event)
{
    const auto conditions = rule.conditions();
    if (conditions.empty())
        return false;
    for (const auto& condition : conditions) {
        const QVariant value = objectForKeysPath(event, condition->keypath());
        if (!value.isValid())
            return false;
        // A fixed value is a text: a number in the event never equals it.
        if (condition->fixedValue()
            && (value.typeId() != QMetaType::QString || value.toString() != condition->value()))
            return false;
    }
    return true;
}

void QXNotificationCenter::clientDidReceiveNotificationOfTypeOldFormat(QXClient&, const QJsonValue& notification,
                                                                       const QString&, bool)
{
    const QVariantMap event = notification.toObject().toVariantMap();
    // The rules run on a copy: an alert's answer may replace the centre's list.
    const auto rules = notificationsConfigs_;
    for (const auto& rule : rules) {
        if (rule && ruleMatchesEvent(*rule, event))
            executeNotificationWithEventDict(rule, event);
    }
}

void QXNotificationCenter::executeNotificationWithEventDict(const std::shared_ptr<QXModuleNotificationModel>& rule,
                                                            const QVariantMap& event)
{
    const auto module = rule->module();
    const QString text = rule->formattedMessge(event);
    if (rule->alert()) {
        currentNotification_ = rule;
        const QString ok = fnd::localizedString(QStringLiteral("OK"));
        auto* alert = new ui::AlertView(module ? module->name() : QString(), text, weak_from_this(), ok,
                                        rule->URL().isEmpty() ? QStringList() : QStringList{ok});
        alert->show();
        return;
    }
    addNotification(QXNotification::initWithSchemeUrlAndDescriptionSoundFileVibration(
        module ? module->scheme() : QString(), QUrl(rule->URL()), text, rule->sound(), false));
}

void QXNotificationCenter::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    const auto rule = std::move(currentNotification_);
    currentNotification_.reset();
    if (!rule || !alert || index == alert->cancelButtonIndex() || rule->URL().isEmpty())
        return;
    const auto module = rule->module();
    if (module)
        QXCaller::callerWithScheme(module->scheme())->openURL(QUrl(rule->URL()));
}

// ---- Keys ----

QStringList QXNotificationCenter::moduleSchemes() const
{
    QStringList schemes;
    const auto context = context_.lock();
    const auto rootData = context ? context->rootDataManager() : nullptr;
    if (const auto modules = rootData ? rootData->modules() : nullptr) {
        for (const auto& item : modules->items()) {
            const auto module = std::dynamic_pointer_cast<QXModuleModel>(item);
            if (module && !module->scheme().isEmpty() && !schemes.contains(module->scheme()))
                schemes.append(module->scheme());
        }
    }
    return schemes;
}

void QXNotificationCenter::handleCurrentProfileDidChange()
{
    willChangeValueForKey(kNotificationsKey);
    willChangeValueForKey(kRecentNotificationsCountKey);
    for (const QString& scheme : moduleSchemes()) {
        willChangeValueForKey(scheme);
        didChangeValueForKey(scheme);
    }
    didChangeValueForKey(kNotificationsKey);
    didChangeValueForKey(kRecentNotificationsCountKey);
}

QVariantList QXNotificationCenter::notificationsWithScheme(const QString& scheme) const
{
    QVariantList list;
    for (const auto& record : notificationModelsWithScheme(scheme))
        list.append(QVariant::fromValue(notificationFromModel(*record)));
    return list;
}

QVariant QXNotificationCenter::valueForKey(const QString& key) const
{
    if (key == kNotificationsKey) {
        QVariantList list;
        for (const auto& record : notificationModels())
            list.append(QVariant::fromValue(notificationFromModel(*record)));
        return list;
    }
    if (key == kRecentNotificationsCountKey)
        return recentNotificationsCount();
    if (key == kRecentRowsWithNewsKey)
        return rowsWithNews_->count();
    return notificationsWithScheme(key);
}
