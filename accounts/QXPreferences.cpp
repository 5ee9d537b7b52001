#include "accounts/QXPreferences.h"

#include "accounts/QXPreferencesDelegate.h"

#include "Framework/QXFramework/QXContext/QXContext.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"

#include <mutex>

namespace {

std::mutex& sharedPreferencesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QXPreferences>& sharedPreferencesInstance()
{
    static std::shared_ptr<QXPreferences> instance;
    return instance;
}

const QString kPreferencesEmoticonsAnimated = QStringLiteral("QXEmoticonsTypeAnimated");
const QString kPreferencesEmoticonsStatic = QStringLiteral("QXEmoticonsTypeStatic");
const QString kPreferencesEmoticonsDisabled = QStringLiteral("QXEmoticonsTypeDisabled");
const QString kPreferencesMotiveLight = QStringLiteral("QXMotiveLight");

} // namespace

// ---- Shared instance and defaults ----

std::shared_ptr<QXPreferences> QXPreferences::sharedPreferences()
{
    std::lock_guard lock(sharedPreferencesMutex());
    auto& instance = sharedPreferencesInstance();
    if (!instance) {
        const auto userDefaults = fnd::UserDefaults::standardUserDefaults();
        registerDefaultsInUserDefaults(*userDefaults);
        instance = initWithUserDefaults(userDefaults);
    }
    return instance;
}

void QXPreferences::resetSharedPreferences()
{
    std::lock_guard lock(sharedPreferencesMutex());
    sharedPreferencesInstance().reset();
}

void QXPreferences::initialize()
{
    registerDefaultsInUserDefaults(*fnd::UserDefaults::standardUserDefaults());
}

void QXPreferences::registerDefaultsInUserDefaults(fnd::UserDefaults& userDefaults)
{
    const bool slow = isThisDeviceSlow();
    QString emoticons = slow ? kPreferencesEmoticonsStatic : kPreferencesEmoticonsAnimated;
    const QVariant olderEmoticons = userDefaults.objectForKey(kQXEmoticonsEnabledKey);
    if (olderEmoticons.isValid() && !olderEmoticons.isNull() && olderEmoticons.toString() == QLatin1String("0"))
        emoticons = kPreferencesEmoticonsDisabled;
    if (olderEmoticons.isValid() && olderEmoticons.typeId() == QMetaType::Bool && !olderEmoticons.toBool())
        emoticons = kPreferencesEmoticonsDisabled;
    userDefaults.registerDefaults({
        {kQXPushNotificationsEnabledKey, true},
        {kQXSoundEnabledKey, true},
        {kQXVibrationEnabledKey, true},
        {kQXNotificationEveryMessageKey, false},
        {kQXEmoticonsTypeKey, emoticons},
        {kQXTypingNotificationKey, !slow},
        {kQXFriendsOnlyKey, false},
        {kQXMessagesFromUnknownKey, false},
        {kQXArchiveMessagesKey, true},
        {kQXAvatarsVisibleKey, !slow},
        {kQXDescriptionsKey, slow ? QStringLiteral("QXDescriptionNone") : QStringLiteral("QXDescriptionShort")},
        {kQXNightModeThemeKey, kPreferencesMotiveLight},
        {kQXStatusAfterLaunchKey, QStringLiteral("QXStatusPrevious")},
        {kQXEdiscCacheSizeKey, QStringLiteral("QXEdiscCacheAuto")},
        {kQXTestEnvironmentKey, false},
    });
}

bool QXPreferences::isThisDeviceSlow()
{
    static const QStringList slowMachines = {QStringLiteral("iPhone1G"), QStringLiteral("iPhone3G"),
                                             QStringLiteral("iPod1stGen"), QStringLiteral("iPod2ndGen")};
    return slowMachines.contains(ui::Device::currentDevice().model());
}

std::shared_ptr<QXPreferences> QXPreferences::initWithUserDefaults(std::shared_ptr<fnd::UserDefaults> userDefaults)
{
    std::shared_ptr<QXPreferences> preferences(new QXPreferences(std::move(userDefaults)));
    preferences->addUserDefaultsObserver();
    return preferences;
}

QXPreferences::QXPreferences(std::shared_ptr<fnd::UserDefaults> userDefaults) : userDefaults_(std::move(userDefaults))
{
    readFields();
}

QXPreferences::~QXPreferences()
{
    if (testEnvironmentAlert_)
        testEnvironmentAlert_->setDelegate({});
}

void QXPreferences::readFields()
{
    const fnd::UserDefaults& d = *userDefaults_;
    pushNotificationsEnabled_ = d.boolForKey(kQXPushNotificationsEnabledKey);
    soundEnabled_ = d.boolForKey(kQXSoundEnabledKey);
    vibrationEnabled_ = d.boolForKey(kQXVibrationEnabledKey);
    notificationEveryMessage_ = d.boolForKey(kQXNotificationEveryMessageKey);
    emoticonsType_ = emoticonsTypeForKey(d.stringForKey(kQXEmoticonsTypeKey));
    typingNotificationEnabled_ = d.boolForKey(kQXTypingNotificationKey);
    statusForFriendsOnly_ = !d.boolForKey(kQXFriendsOnlyKey);
    messagesFromUnknownDisabled_ = !d.boolForKey(kQXMessagesFromUnknownKey);
    archiveMessages_ = d.boolForKey(kQXArchiveMessagesKey);
    avatarsVisible_ = d.boolForKey(kQXAvatarsVisibleKey);
    descriptions_ = descriptionsForKey(d.stringForKey(kQXDescriptionsKey));
    nightModeEnabled_ = nightModeEnabled(d.stringForKey(kQXNightModeThemeKey));
    statusAfterLaunch_ = statusAfterLaunchForKey(d.stringForKey(kQXStatusAfterLaunchKey));
    awayStatusDelay_ = awayStatusDelayForKey(d.stringForKey(kQXAwayStatusDelayKey));
    ediscCacheSize_ = ediscCacheSizeForKey(d.stringForKey(kQXEdiscCacheSizeKey));
    testEnvironment_ = d.boolForKey(kQXTestEnvironmentKey);
}

// ---- Value maps ----

int QXPreferences::emoticonsTypeForKey(const QString& value)
{
    if (value == kPreferencesEmoticonsDisabled)
        return 0;
    if (value == kPreferencesEmoticonsStatic)
        return 1;
    return 2;
}

int QXPreferences::ediscCacheSizeForKey(const QString& value)
{
    if (value == QLatin1String("QXEdiscCacheNone"))
        return 0;
    if (value == QLatin1String("QXEdiscCache100M"))
        return 2;
    if (value == QLatin1String("QXEdiscCacheSize1G"))
        return 3;
    if (value == QLatin1String("QXEdiscCacheNoLimits"))
        return 4;
    return 1;
}

int QXPreferences::awayStatusDelayForKey(const QString& value)
{
    static const QStringList delays = {
        QStringLiteral("QXAwayStatusDelay30Seconds"), QStringLiteral("QXAwayStatusDelay1Minute"),
        QStringLiteral("QXAwayStatusDelay2Minutes"),  QStringLiteral("QXAwayStatusDelay5Minutes"),
        QStringLiteral("QXAwayStatusDelay10Minutes"), QStringLiteral("QXAwayStatusDelayNever"),
    };
    const qsizetype index = delays.indexOf(value);
    return index < 0 ? 3 : int(index) + 1;
}

int QXPreferences::statusAfterLaunchForKey(const QString& value)
{
    static const QStringList statuses = {
        QStringLiteral("QXStatusPrevious"), QStringLiteral("QXStatusTalkToMe"), QStringLiteral("QXStatusOnline"),
        QStringLiteral("QXStatusAway"),     QStringLiteral("QXStatusDoNotDisturb"),
    };
    const qsizetype index = statuses.indexOf(value);
    return index < 0 ? 5 : int(index);
}

int QXPreferences::descriptionsForKey(const QString& value)
{
    if (value == QLatin1String("QXDescriptionMultiline"))
        return 0;
    if (value == QLatin1String("QXDescriptionShort"))
        return 1;
    return 2;
}

bool QXPreferences::nightModeEnabled(const QString& value)
{
    return value != kPreferencesMotiveLight;
}

quint32 QXPreferences::remoteSettingsHash() const
{
    return (archiveMessages_ ? 4u : 0u) | (messagesFromUnknownDisabled_ ? 2u : 0u) | (statusForFriendsOnly_ ? 1u : 0u);
}

// ---- Changes ----

void QXPreferences::addUserDefaultsObserver()
{
    std::weak_ptr<QXPreferences> weak = weak_from_this();
    userDefaultsObservation_ = fnd::ObserverRegistration(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(
            fnd::UserDefaultsDidChangeNotification, userDefaults_.get(), std::weak_ptr<const void>(weak),
            [weak](const fnd::Notification& notification) {
                if (const auto preferences = weak.lock())
                    preferences->handleUserDefaultsDidChangeNotification(&notification);
            }));
}

void QXPreferences::removeUserDefaultsObserver()
{
    userDefaultsObservation_.reset();
}

bool QXPreferences::currentProfileHasAccessToken() const
{
    const auto delegate = delegate_.lock();
    const auto context = delegate ? delegate->context() : nullptr;
    return context && !context->profileAccessToken().isEmpty();
}

void QXPreferences::handleUserDefaultsDidChangeNotification(const fnd::Notification* /*notification*/)
{
    if (!currentProfileHasAccessToken()) {
        if (const auto delegate = delegate_.lock())
            delegate->setForceChangePreferences(true);
        return;
    }
    checkForSettingsOptimalization();

    const fnd::UserDefaults& d = *userDefaults_;
    QStringList changed;
    const auto take = [&changed](auto& field, auto value, const QString& key) {
        if (field != value) {
            field = value;
            changed << key;
        }
    };
    take(pushNotificationsEnabled_, d.boolForKey(kQXPushNotificationsEnabledKey), kQXPushNotificationsEnabledKey);
    take(soundEnabled_, d.boolForKey(kQXSoundEnabledKey), kQXSoundEnabledKey);
    take(vibrationEnabled_, d.boolForKey(kQXVibrationEnabledKey), kQXVibrationEnabledKey);
    take(notificationEveryMessage_, d.boolForKey(kQXNotificationEveryMessageKey), kQXNotificationEveryMessageKey);
    take(emoticonsType_, emoticonsTypeForKey(d.stringForKey(kQXEmoticonsTypeKey)), kQXEmoticonsTypeKey);
    take(typingNotificationEnabled_, d.boolForKey(kQXTypingNotificationKey), kQXTypingNotificationKey);
    take(messagesFromUnknownDisabled_, !d.boolForKey(kQXMessagesFromUnknownKey), kQXMessagesFromUnknownKey);
    take(statusForFriendsOnly_, !d.boolForKey(kQXFriendsOnlyKey), kQXFriendsOnlyKey);
    take(archiveMessages_, d.boolForKey(kQXArchiveMessagesKey), kQXArchiveMessagesKey);
    take(avatarsVisible_, d.boolForKey(kQXAvatarsVisibleKey), kQXAvatarsVisibleKey);
    take(descriptions_, descriptionsForKey(d.stringForKey(kQXDescriptionsKey)), kQXDescriptionsKey);
    take(nightModeEnabled_, nightModeEnabled(d.stringForKey(kQXNightModeThemeKey)), kQXNightModeThemeKey);
    take(statusAfterLaunch_, statusAfterLaunchForKey(d.stringForKey(kQXStatusAfterLaunchKey)), kQXStatusAfterLaunchKey);
    take(awayStatusDelay_, awayStatusDelayForKey(d.stringForKey(kQXAwayStatusDelayKey)), kQXAwayStatusDelayKey);
    take(ediscCacheSize_, ediscCacheSizeForKey(d.stringForKey(kQXEdiscCacheSizeKey)), kQXEdiscCacheSizeKey);

    const bool testEnvironment = d.boolForKey(kQXTestEnvironmentKey);
    if (testEnvironment != testEnvironment_) {
        testEnvironment_ = testEnvironment;
        if (!testEnvironmentAlert_) {
            testEnvironmentAlert_ = new ui::AlertView(
                QStringLiteral("Zmiana trybu"),
                QStringLiteral("Zmieniono tryb aplikacji. Nastąpi wyłączenie. Proszę ponownie włączyć aplikację."),
                weak_from_this(), QStringLiteral("OK"), {});
            testEnvironmentAlert_->show();
        }
        userDefaults_->synchronize();
    }

    fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesChanged, this,
                                                  {{kQXAppSettingsModifiedSettingsKey, changed}});
}

void QXPreferences::writeToServerIfChanged()
{
    handleUserDefaultsDidChangeNotification(nullptr);
}

QString QXPreferences::settingsOptimalizationWarning() const
{
    if (!isThisDeviceSlow())
        return QString();
    const fnd::UserDefaults& d = *userDefaults_;
    QStringList names;
    if (emoticonsType_ != 2 && emoticonsTypeForKey(d.stringForKey(kQXEmoticonsTypeKey)) == 2)
        names << QStringLiteral("emotikon");
    if (!avatarsVisible_ && d.boolForKey(kQXAvatarsVisibleKey))
        names << QStringLiteral("awatarów");
    if (!typingNotificationEnabled_ && d.boolForKey(kQXTypingNotificationKey))
        names << QStringLiteral("wskaźnika pisania");
    const int descriptions = descriptionsForKey(d.stringForKey(kQXDescriptionsKey));
    if (descriptions != descriptions_ && descriptions != 2)
        names << QStringLiteral("opisów");
    if (names.isEmpty())
        return QString();
    QString text = names.takeLast();
    if (!names.isEmpty())
        text = names.join(QStringLiteral(", ")) + QStringLiteral(" i %1").arg(text);
    return QStringLiteral("Obecne ustawienie %1 spowolni działanie aplikacji!").arg(text);
}

void QXPreferences::checkForSettingsOptimalization()
{
    const QString warning = settingsOptimalizationWarning();
    if (warning.isEmpty())
        return;
    auto* alert = new ui::AlertView(QString(), warning, {}, QStringLiteral("OK"), {});
    alert->show();
}

void QXPreferences::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype /*index*/)
{
    alertViewCancel(alert);
}

void QXPreferences::alertViewCancel(ui::AlertView* alert)
{
    if (alert != testEnvironmentAlert_)
        return;
    // The other configuration service takes effect only from the next start.
    std::exit(0);
}
