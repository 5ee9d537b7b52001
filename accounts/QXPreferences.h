#pragma once

#include "Framework/QXFramework/QXURLConnection/QXURLConnectionDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXPreferencesDelegate;
class QXURLConnection;

namespace fnd {
class UserDefaults;
}

// User-defaults keys of the preferences.
inline const QString kQXPushNotificationsEnabledKey = QStringLiteral("QXPushNotificationsEnabled");
inline const QString kQXSoundEnabledKey = QStringLiteral("QXSoundEnabled");
inline const QString kQXVibrationEnabledKey = QStringLiteral("QXVibrationEnabled");
inline const QString kQXNotificationEveryMessageKey = QStringLiteral("QXNotificationEveryMessage");
inline const QString kQXEmoticonsTypeKey = QStringLiteral("QXEmoticonsType");
inline const QString kQXEmoticonsEnabledKey = QStringLiteral("QXEmoticonsEnabled"); // the older key
inline const QString kQXTypingNotificationKey = QStringLiteral("QXTypingNotification");
inline const QString kQXFriendsOnlyKey = QStringLiteral("QXFriendsOnly");
inline const QString kQXMessagesFromUnknownKey = QStringLiteral("QXMessagesFromUnknown");
inline const QString kQXArchiveMessagesKey = QStringLiteral("QXArchiveMessages");
inline const QString kQXAvatarsVisibleKey = QStringLiteral("QXAvatarsVisible");
inline const QString kQXDescriptionsKey = QStringLiteral("QXDescriptions");
inline const QString kQXNightModeThemeKey = QStringLiteral("QXNightModeTheme");
inline const QString kQXStatusAfterLaunchKey = QStringLiteral("QXStatusAfterLaunch");
inline const QString kQXAwayStatusDelayKey = QStringLiteral("QXAwayStatusDelay");
inline const QString kQXEdiscCacheSizeKey = QStringLiteral("QXEdiscCacheSize");
inline const QString kQXTestEnvironmentKey = QStringLiteral("QXTestEnvironment");

// Posted on the default centre (object: the preferences) with the changed keys under
// kQXAppSettingsModifiedSettingsKey (a QStringList, possibly empty).
inline const QString kQXNotificationPreferencesChanged = QStringLiteral("kQXNotificationPreferencesChanged");
inline const QString kQXAppSettingsModifiedSettingsKey = QStringLiteral("kQXAppSettingsModifiedSettingsKey");
// Posted after the server's account settings were taken in.
inline const QString kQXNotificationPreferencesReadFromServer = QStringLiteral("kQXNotificationPreferencesReadFromServer");

// The user's settings as the whole application reads them: kept in the user defaults (where the
// settings screen writes them), with registered defaults (lowered on slow devices), read into
// typed fields, watched for changes, announced by changed key; three of them are kept in step
// with the server's account settings. Used on the main thread.
class QXPreferences : public QXURLConnectionDelegate,
                      public ui::AlertViewDelegate,
                      public std::enable_shared_from_this<QXPreferences> {
public:
    static constexpr quint32 kRemoteSettingsHashUnknown = 0xFFFFFFFF;
    static constexpr int kSettingsConnectionTag = 0;

    // The shared instance over the standard user defaults, made on first request (registering
    // the defaults first) and kept for the process.
    static std::shared_ptr<QXPreferences> sharedPreferences();
    // Forgets the shared instance (tests, after the data root moved).
    static void resetSharedPreferences();
    // Registers the defaults in the standard user defaults.
    static void initialize();
    static void registerDefaultsInUserDefaults(fnd::UserDefaults& userDefaults);
    // The device's model is one of the four oldest phones.
    static bool isThisDeviceSlow();

    // Over these user defaults: observes them, reads every field, the hash unknown.
    static std::shared_ptr<QXPreferences> initWithUserDefaults(std::shared_ptr<fnd::UserDefaults> userDefaults);
    ~QXPreferences() override;
    QXPreferences(const QXPreferences&) = delete;
    QXPreferences& operator=(const QXPreferences&) = delete;

    // ---- Value maps ----
    static int emoticonsTypeForKey(const QString& value);
    static int ediscCacheSizeForKey(const QString& value);
    static int awayStatusDelayForKey(const QString& value);
    static int statusAfterLaunchForKey(const QString& value);
    static int descriptionsForKey(const QString& value);
    static bool nightModeEnabled(const QString& value);

    // ---- Fields ----
    bool arePushNotificationsEnabled() const { return pushNotificationsEnabled_; }
    void setPushNotificationsEnabled(bool value) { pushNotificationsEnabled_ = value; }
    bool isSoundEnabled() const { return soundEnabled_; }
    void setSoundEnabled(bool value) { soundEnabled_ = value; }
    bool isVibrationEnabled() const { return vibrationEnabled_; }
    void setVibrationEnabled(bool value) { vibrationEnabled_ = value; }
    bool notificationSoundAndVibrateEveryMessage() const { return notificationEveryMessage_; }
    void setNotificationSoundAndVibrateEveryMessage(bool value) { notificationEveryMessage_ = value; }
    int emoticonsType() const { return emoticonsType_; }
    void setEmoticonsType(int value) { emoticonsType_ = value; }
    bool isTypingNotificationEnabled() const { return typingNotificationEnabled_; }
    void setTypingNotificationEnabled(bool value) { typingNotificationEnabled_ = value; }
    bool statusForFriendsOnly() const { return statusForFriendsOnly_; }
    void setStatusForFriendsOnly(bool value) { statusForFriendsOnly_ = value; }
    bool areMessagesFromUnknownDisabled() const { return messagesFromUnknownDisabled_; }
    void setMessagesFromUnknownDisabled(bool value) { messagesFromUnknownDisabled_ = value; }
    bool archiveMessages() const { return archiveMessages_; }
    void setArchiveMessages(bool value) { archiveMessages_ = value; }
    bool areAvatarsVisible() const { return avatarsVisible_; }
    void setAvatarsVisible(bool value) { avatarsVisible_ = value; }
    int descriptions() const { return descriptions_; }
    void setDescriptions(int value) { descriptions_ = value; }
    bool isNightModeEnabled() const { return nightModeEnabled_; }
    void setNightModeEnabled(bool value) { nightModeEnabled_ = value; }
    int statusAfterLaunch() const { return statusAfterLaunch_; }
    void setStatusAfterLaunch(int value) { statusAfterLaunch_ = value; }
    int awayStatusDelay() const { return awayStatusDelay_; }
    void setAwayStatusDelay(int value) { awayStatusDelay_ = value; }
    int ediscCacheSize() const { return ediscCacheSize_; }
    void setEdiscCacheSize(int value) { ediscCacheSize_ = value; }
    bool testEnvironment() const { return testEnvironment_; }
    void setTestEnvironment(bool value) { testEnvironment_ = value; }

    const std::shared_ptr<fnd::UserDefaults>& userDefaults() const { return userDefaults_; }
    bool preferencesBeingRead() const { return preferencesBeingRead_; }
    // The server-side settings of the fields: 4 archive, 2 no messages from unknown numbers,
    // 1 status for friends only.
    quint32 remoteSettingsHash() const;
    // The server-side settings as last agreed with the server; kRemoteSettingsHashUnknown when
    // not read since start-up or the last reset.
    quint32 agreedRemoteSettingsHash() const { return agreedRemoteSettingsHash_; }

    // The application delegate (not kept alive).
    void setDelegate(std::weak_ptr<QXPreferencesDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- Changes ----
    void addUserDefaultsObserver();
    void removeUserDefaultsObserver();
    // Takes the user defaults into the fields and announces the changed keys; while the
    // current profile has no access token, only asks the delegate to do it at the next token.
    void handleUserDefaultsDidChangeNotification(const fnd::Notification* notification);
    void writeToServerIfChanged();
    // The slow-device warning about settings just turned costlier.
    void checkForSettingsOptimalization();
    // The text of that warning; empty when there is nothing to warn about.
    QString settingsOptimalizationWarning() const;

    // ---- The account-settings resource ----
    void readSettingsForUserFromServerInContext(const QString& qxNumber, const std::shared_ptr<QXContextMutable>& context);
    // Sends the three settings when they differ from the agreed ones, and only once the
    // server's settings have been read since the last reset.
    void writeSettingsForUserToServerInContext(const QString& qxNumber, const std::shared_ptr<QXContextMutable>& context);
    // "<base>/settings/user,<number>/slot,mobile-settings"; empty without a base.
    static QUrl accountSettingsURL(const QString& base, const QString& qxNumber);
    // The form the write sends.
    QByteArray accountSettingsBody() const;
    // "result"."settings" of an answer; nothing unless the bytes are UTF-8 JSON holding that list.
    static std::optional<QVariantList> accountSettingsFromAnswer(QByteArrayView data);
    // Takes one server setting into the user defaults; YES when it changed a value.
    bool readSetting(const QVariantMap& setting);
    // After a logout: the two privacy settings back to their stored NO, the hash unknown.
    void resetSettingsForUser();

    void qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection& connection, qint32 tag,
                                                          qint32 responseCode, const QByteArray& data) override;
    void qxConnectionWithTagDidFailWithError(QXURLConnection& connection, qint32 tag,
                                             const std::optional<fnd::Error>& error) override;

    // ---- Alerts ----
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    void alertViewCancel(ui::AlertView* alert) override;

private:
    explicit QXPreferences(std::shared_ptr<fnd::UserDefaults> userDefaults);
    void readFields();
    bool currentProfileHasAccessToken() const;
    void sendAccountSettingsRequest(const net::HttpRequest& request, const QString& token);
    // Forgets the request; true when its answer must change nothing: a write of a session that
    // has since ended, or no request held at all.
    bool finishConnection(const QXURLConnection& connection);
    bool storeServerValue(const QVariant& value, bool currentField, bool storedMeansField, const QString& key);

    std::shared_ptr<fnd::UserDefaults> userDefaults_;
    std::weak_ptr<QXPreferencesDelegate> delegate_;
    fnd::ObserverRegistration userDefaultsObservation_;
    // The reads and writes under way. A write outlives the sign-out that follows it: the change
    // the user made reaches the server, though its answer is of an ended session.
    struct SettingsRequest {
        std::shared_ptr<QXURLConnection> connection;
        bool write = false;
        bool ofEndedSession = false;
    };
    std::vector<SettingsRequest> connections_;
    bool preferencesBeingRead_ = false;
    quint32 agreedRemoteSettingsHash_ = kRemoteSettingsHashUnknown;
    ui::AlertView* testEnvironmentAlert_ = nullptr;

    bool pushNotificationsEnabled_ = true;
    bool soundEnabled_ = true;
    bool vibrationEnabled_ = true;
    bool notificationEveryMessage_ = false;
    int emoticonsType_ = 2;
    bool typingNotificationEnabled_ = true;
    bool statusForFriendsOnly_ = true;
    bool messagesFromUnknownDisabled_ = true;
    bool archiveMessages_ = true;
    bool avatarsVisible_ = true;
    int descriptions_ = 1;
    bool nightModeEnabled_ = false;
    int statusAfterLaunch_ = 0;
    int awayStatusDelay_ = 3;
    int ediscCacheSize_ = 1;
    bool testEnvironment_ = false;
};
