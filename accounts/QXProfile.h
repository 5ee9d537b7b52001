#pragma once

#include "platform/foundation/Error.h"

#include <QDateTime>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class QXBigAdLoader;
class QXClient;
class QXContextMutable;
class QXAPIDataRequest;
class QXExtendedStatus;
class QXImageControllerListener;
class QXProfileManager;
class QXProfileModel;

namespace fnd {
class Timer;
} // namespace fnd

namespace ui {
class Image;
class AlertView;
class AlertViewDelegate;
} // namespace ui

namespace store {
class Context;
class Coordinator;
class Model;
} // namespace store

// Posted on the default centre, with the profile as object, once the profile's store has been
// opened (or opening it has been given up): what was read before from no store can be read now.
inline const QString kQXProfileStoreDidOpenNotification = QStringLiteral("kQXProfileStoreDidOpenNotification");

// One account on the device, over its record in the root store, with its own store
// "<identifier>.profdb" for the modules' records. Used on the main thread.
//
// What is here is what the profile list, the contexts and the stores need; signing in, the
// status and the client's events come with the profile's session handling.
class QXProfile : public std::enable_shared_from_this<QXProfile> {
public:
    static std::shared_ptr<QXProfile> initWithModelProfileManager(std::shared_ptr<QXProfileModel> model,
                                                                   const std::shared_ptr<QXProfileManager>& profileManager);
    ~QXProfile();
    QXProfile(const QXProfile&) = delete;
    QXProfile& operator=(const QXProfile&) = delete;

    const std::shared_ptr<QXProfileModel>& model() const { return model_; }
    std::shared_ptr<QXProfileManager> profileManager() const { return profileManager_.lock(); }
    qint64 identifier() const;
    bool isEditable() const;
    bool isAuthorized() const;
    // The login identifier (the QX number in decimal, or an e-mail address); changed only while
    // the profile is editable.
    QString qxId() const;
    void setQxId(const QString& qxId);
    // Held in memory; the root store's next save gives it to the keychain. A changed number or
    // password withdraws the authorisation: the server has to accept the new pair first.
    QString qxPassword() const;
    void setQxPassword(const QString& password);
    QString name() const;
    void setName(const QString& name);
    void setEditable(bool editable);
    void setEmail(const QString& email);
    // The access token the IM server gave this session; null before it and after logout.
    const QString& accessToken() const { return accessToken_; }
    void setAccessToken(const QString& token) { accessToken_ = token; }
    // Ends the signed-in state: the session's token is forgotten.
    void logout();

    // The profile-switch counter of the activation this object belongs to.
    qint64 switchCntr() const { return switchCntr_; }
    void setSwitchCntr(qint64 value) { switchCntr_ = value; }

    // The context serving this profile; the profile does not keep it alive.
    std::shared_ptr<QXContextMutable> context() const { return context_.lock(); }
    // A new context resets the login ad's loader.
    void setContext(const std::weak_ptr<QXContextMutable>& context)
    {
        context_ = context;
        resetBigAd();
    }

    // ---- The profile's store ----
    // "<identifier>.profdb" in the documents folder.
    static QUrl persistentStoreURLWithIdentifier(qint64 identifier);
    QUrl persistentStoreURL() const;
    // The store's path with "plist" added: which model version each module's records were
    // last migrated to.
    QUrl persistentStorePlistURL() const;
    // The store's object context, opening the store first when it is not open.
    std::shared_ptr<store::Context> managedObjectContext();
    // The open context; without one, opens it only when `create` is set (else null).
    std::shared_ptr<store::Context> managedObjectContextInitIfNotPresent(bool create);
    void setManagedObjectContext(std::shared_ptr<store::Context> context);
    std::shared_ptr<store::Coordinator> persistentStoreCoordinator();
    // Opens the store on the merged model of the registered modules. A store of an earlier
    // model is migrated (keeping the previous file with "old" added); one that can be neither
    // opened nor migrated is reported (storeOpeningError) and moved aside, and a new store is
    // made in its place.
    void initManagedObjectContext();
    bool databaseMigrated() const { return databaseMigrated_; }
    const std::optional<fnd::Error>& storeOpeningError() const { return storeOpeningError_; }

    // The merge of the current models of the registered modules, each module's entities in the
    // configuration named after its URL scheme.
    static std::shared_ptr<store::Model> managedObjectModelCurrent();
    // The merge of the module model versions (and the retired wall model) whose entities all
    // have these stored hashes (entity name → version hash); null when none matches.
    static std::shared_ptr<store::Model> managedObjectModelLegacyForHashVersions(const QVariantMap& hashes);
    // The model's entity count when every entity has an equal hash under its name; else -1.
    static int matchingHashesBetweenModelAndHashes(const store::Model& model, const QVariantMap& hashes);
    // Moves the store to "<path>.old" (removing an earlier one) and migrates it from there back
    // to the store path. On failure the store is back at its path, unchanged.
    static bool migrateStoreFromModelToModel(const QUrl& storeURL, const std::shared_ptr<const store::Model>& sourceModel,
                                             const std::shared_ptr<const store::Model>& destinationModel);
    // Writes the version file: module controller class → {"QXCoreDataModelVersion": version}.
    // False when it could not be written (the earlier file, if any, is left as it was).
    bool updateManagedObjectModelLegacyToCurrent() const;

private:
    QXProfile(std::shared_ptr<QXProfileModel> model, const std::shared_ptr<QXProfileManager>& profileManager);
    void replaceUnopenableStore(const fnd::Error& error);
    void setAuthorizedFalseIfSet();

    std::shared_ptr<QXProfileModel> model_;
    std::weak_ptr<QXProfileManager> profileManager_;
    std::weak_ptr<QXContextMutable> context_;
    QString accessToken_;
    qint64 switchCntr_ = 0;
    std::shared_ptr<store::Context> managedObjectContext_;
    bool databaseMigrated_ = false;
    std::optional<fnd::Error> storeOpeningError_;

    // ---- Sign-in, status and client events (QXProfile+SignIn.cpp, +Status.cpp, +SystemMessages.cpp) ----
    // Added by the sign-in work; logout() and accessToken() above belong to it too.
public:
    // Status codes and flags of the own status.
    static constexpr qint32 kStatusNotAvail = 1;
    static constexpr qint32 kStatusAvail = 2;
    static constexpr qint32 kStatusBusy = 3;
    static constexpr qint32 kStatusInvisible = 20;
    static constexpr qint32 kStatusNotAvailDescr = 21;
    static constexpr qint32 kStatusTalkToMe = 23;
    static constexpr qint32 kStatusDoNotDisturb = 33;
    static constexpr qint32 kStatusUseLastStatus = 35;
    static constexpr qint32 kStatusDontForceStatusFlag = 0x400;
    static constexpr qint32 kStatusUseLastDescriptionFlag = 0x2000;

    // The context's client; on first use (and for each new client) the profile observes it.
    std::shared_ptr<QXClient> client();
    bool isLogged() const { return logged_; }
    QString email() const;
    // "qx/pl:<number>".
    QString qxIdAlias() const;
    void setAuthorized(bool authorized);
    // The stored status while the client is logged in; otherwise 21 when it carries a
    // description, else 1: the status the others see.
    qint32 statusCode();
    // The status the user chose: the stored one also while the client comes back to the
    // server by itself (it signs in with it); 21 or 1 when no session is wanted. What a
    // status picker marks and keeps; how the connection stands is statusCode()'s to show.
    qint32 chosenStatusCode();
    QString statusDescription() const;
    // The pending own status: last asked of the server, stored when the server confirms it.
    qint32 newStatusCode() const { return newStatusCode_; }
    const QString& newStatusDescription() const { return newStatusDescription_; }
    bool wasAlreadyConnected() const { return wasAlreadyConnected_; }
    bool shouldRestoreToAvailableAfterWake() const { return shouldRestoreToAvailableAfterWake_; }
    bool shouldIgnoreReceivedStatusCode() const { return shouldIgnoreReceivedStatusCode_; }
    bool isChangingToUnavailable() const { return isChangingToUnavailable_; }

    // -- Sign-in
    // The start status for the preference statusAfterLaunch: 0 → 35, 1 → 23, 3 → 3, 4 → 33,
    // 5 → 20, else 2.
    static qint32 statusCodeForStatusAfterLaunch(int statusAfterLaunch);
    void loginByAppWithPreferencesOptions();
    void loginByAppWithStatusCode(qint32 code);
    void connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(qint32 code, const QString& description,
                                                                                 bool force, bool useLastDescription);

    // -- Status
    void setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(qint32 code, const QString& description,
                                                                        bool force, bool useLastDescription);
    void setStatusCode(qint32 code);
    void setStatusCodeOmitProfileModelIgnoreSoonestServerResponse(qint32 code, bool omit, bool ignore);
    void setStatusDescription(const QString& description);
    qint32 restoreStatusCode();

    // -- Sign-out
    void logoutAndUpdatePNState();
    void finalizeLogout();
    void disconnect();
    void deleteMailCookies();

    // -- Automatic away
    void startAutoAwayStatusToggle();
    void stopAutoAwayStatusToggle();
    void automaticallyToggleStatusToAway(fnd::Timer& timer);
    bool isAutoAwayStatusToggleScheduled() const;

    // -- Client events
    void clientDidLoginWithQXNumber(QXClient& client, qint32 qxNumber);
    void clientDidNotLogin(QXClient& client);
    // The client's two words for "the attempts ran out" (a failed attempt, a closed connection).
    void clientDidNotConnectWithError(QXClient& client, const QString& error);
    void clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>& error);
    void clientDidReceiveAccessToken(QXClient& client, const QString& accessToken);
    void clientDidReceiveContactListNotification(QXClient& client);
    void clientDidReceiveAccountSettingForKey(QXClient& client, const QString& setting, const QString& key);
    void clientDidReceiveDisconnect(QXClient& client);
    void clientDidDisconnect(QXClient& client);
    void clientDidSendStatusChangeNotification(QXClient& client);
    void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(QXClient& client, quint32 status,
                                                                            quint32 flags, const QString& description,
                                                                            quint32 capabilities);
    // A system message: shown in an alert (tag 100) when it has a Polish text and button caption.
    void clientDidReceiveSystemMessageEventDataWithId(QXClient& client, const QByteArray& data, qint32 eventId);
    struct SystemMessage {
        QVariantMap message;
        QString plain;
        QString caption;
        bool forceClose = false;
    };
    // What the server's event data says, when it is UTF-8 JSON of an object with the Polish
    // text and button caption; none otherwise.
    static std::optional<SystemMessage> systemMessageOfEventData(const QByteArray& data);
    static constexpr int kSystemMessageAlertTag = 100;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index);
    const QVariantMap& systemMessage() const { return systemMessage_; }

private:
    class ClientObserver;
    qint32 storedStatusCode() const;
    // The stored status while the session stands, else the not-available code that keeps its
    // description.
    qint32 statusCodeWhileSessionStands(bool stands) const;
    QString storedStatusDescription() const;
    void setStoredStatus(qint32 code, const QString& description);
    void saveRecord();
    void sendPendingStatus(qint32 flags);
    void tellProfileDidLogout();
    // Ends what the signed-in session started (the own directory lookup, the login ad's loader,
    // the automatic away): its listeners are dropped, so an answer still on its way reaches no
    // one; the next session makes its own.
    void endSessionWork();
    // The client's attempts ran out, however the last one ended.
    void connectionAttemptsRanOut(QXClient& client);
    // The profile's answerer of its alerts (its client observer).
    std::weak_ptr<ui::AlertViewDelegate> alertDelegate();

    bool logged_ = false;
    qint32 newStatusCode_ = 0;
    QString newStatusDescription_ = QStringLiteral("");
    // The pending status was sent without being stored (an automatic away): its confirmation
    // leaves the stored status as it is.
    bool newStatusOmitsRecord_ = false;
    bool wasAlreadyConnected_ = false;
    // The alert that the session could not connect, while it is up: a login closes it, since
    // what it says is over.
    QPointer<ui::AlertView> connectionFailureAlert_;
    bool shouldRestoreToAvailableAfterWake_ = false;
    bool shouldIgnoreReceivedStatusCode_ = false;
    bool isChangingToUnavailable_ = false;
    std::shared_ptr<ClientObserver> clientObserver_;
    std::weak_ptr<QXClient> observedClient_;
    std::shared_ptr<fnd::Timer> awayStatusAutoToggleTimer_;
    QVariantMap systemMessage_;
    qint32 systemMessageId_ = 0;
    bool systemMessageForceClose_ = false;

    // ---- Named text attributes of the record (QXProfile+Attributes.cpp) ----
public:
    // valueForAttribute: a copy of the text, none when the record has no such attribute.
    std::optional<QString> valueForAttribute(const QString& name) const;
    // setValue:forAttribute: stores it and saves the profile's record.
    void setValueForAttribute(const QString& value, const QString& name);

    // ---- The own avatar (QXProfile+Avatar.cpp) ----
public:
    // The avatar manager's picture of the own number, none while the manager knows no version
    // of it or version 0. Asking also queues the 30, 40 and 80 point pictures, so every place
    // the own avatar is drawn finds it.
    ui::Image avatarWithSize(const QSizeF& size);
    ui::Image avatar();
    // The own avatar version kept on the record ("_AvatarVersion"; 0: no avatar), so screens
    // know before the server tells it again whether there is a picture to show. A different
    // version is stored, announced as "avatarVersion" and "avatar", and fetched again.
    qint32 avatarVersion() const;
    void setAvatarVersion(qint32 version);
    // The 30, 40 and 80 point pictures of the current version have been asked for.
    bool avatarsPrefetched() const { return avatarsPrefetched_; }
    // An "avatar" status of the own number announces "avatar" on the record.
    void clientDidReceiveExtendedStatusForQXNumber(QXClient& client, const std::shared_ptr<QXExtendedStatus>& status,
                                                   qint32 qxNumber);
    // The listener the profile gives the image controller for the own avatar: a finished
    // download announces "avatar"; an avatar error 204 blacklists the own number.
    QXImageControllerListener* imageListener();

private:
    void announceShownStatusCode();
    class ImageListener;
    void announceAvatar();
    // Asks for the three sizes once per version, when the manager knows the version the record
    // holds: the manager hears the status before the profile does, but not necessarily the
    // version the record was given.
    void prefetchAvatarsIfNeeded();
    std::shared_ptr<ImageListener> imageListener_;
    bool avatarsPrefetched_ = false;

    // ---- The own public-directory data (QXProfile+PublicDirectory.cpp) ----
public:
    // The record's attributes "age" (0 when missing), "gender" and "city".
    qint32 age() const;
    qint32 gender() const;
    QString city() const;
    // All three attributes are present.
    bool hasPublicDirectoryData() const;
    // Asks the public directory for the own number's person; the answer goes to handleResult.
    void getPublicDirectoryData();
    // The directory's answer: name, age, gender and city taken, the configuration refreshed
    // with them, the record saved.
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request);
    std::uint32_t publicDirectoryRequestId() const { return publicDirectoryRequestId_; }

private:
    class DirectoryListener;
    // A "pubdir" status of the own number with a new timestamp asks for the data again.
    void publicDirectoryStatusReceived(const QXExtendedStatus& status);
    void takePublicDirectoryTimestamp(const QString& timestamp);
    // The directory answers only with the session's access token, which the server may send
    // after the statuses: a timestamp that came before it waits here for it.
    void fetchPublicDirectoryDataAwaitingToken();
    void setAnnouncedAttribute(const QString& name, const QVariant& value);
    std::shared_ptr<DirectoryListener> directoryListener_;
    std::uint32_t publicDirectoryRequestId_ = 0;
    QString publicDirectoryTimestampAwaitingToken_;

    // ---- The full-screen login ad (QXProfile+BigAd.cpp) ----
public:
    // The loader, made when the first access token arrives (none before, or without a maker).
    const std::shared_ptr<QXBigAdLoader>& bigAd() const { return bigAd_; }
    // When the ad was last shown (attribute "bigAdDisplayedDate", seconds since 1970 as "%f";
    // 1970 when never), and storing now as that time.
    QDateTime bigAdDisplayDate() const;
    void setBigAdDisplayDate();
    // False only when the ad was last shown on the present calendar day.
    bool shouldLoadBigAd() const;
    bool isWaitingToLoadBigAd() const { return isWaitingToLoadBigAd_; }
    void bigAdDidDisplay(QXBigAdLoader& ad);
    void bigAdFinishedLoading(QXBigAdLoader& ad);
    void bigAdFailedToLoad(QXBigAdLoader& ad);

private:
    class BigAdListener;
    // The access token of a sign-in the user made arrived (not one of the client signing itself
    // in again after the connection was lost): the loader made when missing; the ad asked for at
    // once when it is due and the public-directory data is here, else awaited.
    void bigAdAccessTokenReceived();
    // The session went away: the ad of its sign-in, not shown yet, is shown no more (it would
    // come over whatever the user does once the client has signed itself in again).
    void bigAdSessionLost();
    // The public-directory data arrived: an awaited ad is asked for.
    void loadAwaitedBigAd();
    void resetBigAd();
    std::shared_ptr<QXBigAdLoader> bigAd_;
    std::shared_ptr<BigAdListener> bigAdListener_;
    bool isWaitingToLoadBigAd_ = false;
    // The ad being asked for belongs to the session that stands: shown when it has loaded.
    bool bigAdBelongsToTheSession_ = false;
};
