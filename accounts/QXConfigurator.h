#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One loaded remote configuration: the base addresses of every web service, the embedded web
// pages, the outlets through which pages open with the IM access token, the ad addresses and
// the application version information. Read through the context by every subsystem; never
// changed once loaded, so it may be shared between threads.
//
// Readers answer a null QString for "none" (an entry without the key asked for) and an empty
// one for "not configured".
class QXConfigurator {
public:
    static constexpr int kQXAPICount = 16;
    // Indices of urlForQXAPI.
    enum QXAPI : int {
        QXAPIAppMsg = 0,
        QXAPIInvitations = 1,
        QXAPINotifications = 2,
        QXAPIExtApps = 3,
        QXAPIGames = 4,
        QXAPIPeeks = 5,
        QXAPIPubDir = 6,
        QXAPIUniContacter = 7,
        QXAPIPusher = 8,
        QXAPIAvatars = 9,
        QXAPIEdisc = 10,
        QXAPIArchive = 11,
        QXAPIDictionaries = 12,
        QXAPIAccountSettings = 13,
        QXAPIConversations = 14,
        QXAPILife = 15,
    };

    // An empty configuration (loadSucceeded false).
    QXConfigurator() = default;

    // Reads the file as UTF-8 JSON and loads it; an unreadable file changes nothing.
    void loadFromFilePath(const QString& path);
    // Parses the bytes as UTF-8 JSON and loads them; anything else changes nothing.
    void loadFromData(QByteArrayView data);
    // Takes in an answer of the configuration service: only a "result" whose "status" is 0,
    // then "argsHash", "revision" and the sections of the first of "configs".
    void loadFromJSON(const QJsonValue& json);

    bool loadSucceeded() const { return loadSucceeded_; }
    const QVariant& revision() const { return revision_; }
    const QString& argHash() const { return argHash_; }
    const QVariantMap& qxAPIs() const { return qxAPIs_; }
    const QVariantMap& qxInternalApps() const { return qxInternalApps_; }
    const QVariantMap& qxOutlets() const { return qxOutlets_; }
    const QVariantMap& qxAds() const { return qxAds_; }

    // This configuration's revision against the other's: -1, 0 or 1.
    int compare(const QXConfigurator& other) const;
    // Two revisions as the service sends them (numbers, or texts of numbers; other texts in
    // text order; a missing one below any other).
    static int compareRevisions(const QVariant& left, const QVariant& right);

    // The "url" of the indexed service in "apis": empty for an index outside 0–15, for 12 and
    // when the entry is missing; null when the entry has no "url".
    QString urlForQXAPI(int index) const;
    // For 9 the "res" of "avatars", for 12 that of "dictionaries"; empty otherwise.
    QString resForQXAPI(int index) const;
    // For 1 "iapps"."mail"."url"; empty otherwise.
    QString urlForQXInternalApp(int index) const;
    // 0: "outlets"."proxy"."url"; 1: "outlets"."auth"."embedded"; empty otherwise.
    QString urlForQXOutlet(int index) const;

    QString appMsgServer() const { return urlForQXAPI(QXAPIAppMsg); }
    QString invitationsServer() const { return urlForQXAPI(QXAPIInvitations); }
    QString notificationsServer() const { return urlForQXAPI(QXAPINotifications); }
    QString APIAppsServer() const { return urlForQXAPI(QXAPIExtApps); }
    QString gamesServer() const { return urlForQXAPI(QXAPIGames); }
    QString peeksServer() const { return urlForQXAPI(QXAPIPeeks); }
    QString pubDirServer() const { return urlForQXAPI(QXAPIPubDir); }
    QString uniContacterServer() const { return urlForQXAPI(QXAPIUniContacter); }
    QString pusherServer() const { return urlForQXAPI(QXAPIPusher); }
    QString avatarsUploadServer() const { return urlForQXAPI(QXAPIAvatars); }
    QString avatarsDownloadServer() const { return resForQXAPI(QXAPIAvatars); }
    QString ediscServer() const { return urlForQXAPI(QXAPIEdisc); }
    QString AOLServer() const { return urlForQXAPI(QXAPIArchive); }
    QString dictionariesServer() const { return resForQXAPI(QXAPIDictionaries); }
    QString accountSettings() const { return urlForQXAPI(QXAPIAccountSettings); }
    QString conversationsServer() const { return urlForQXAPI(QXAPIConversations); }
    QString lifeServer() const { return urlForQXAPI(QXAPILife); }
    QString mailServer() const { return urlForQXInternalApp(1); }
    QString notificationsIconsServer() const;
    QString notificationsTemplateServer() const;
    QString loginAdsURL() const;
    QString contactsAdsURL() const;
    QString chatAdsURL() const;
    // "apis"."minfo"."version": null when "minfo" or "version" is missing.
    QString appAppStoreURL() const;
    QString currentAppVersion() const;
    QString recommendedAppRevision() const;
    QString minimalAppRevision() const;
    QString currentAppRevision() const;
    // The unfilled template; empty when missing.
    QString editProfileAuthCenterURL() const;
    // The user-defaults key that points the shop at another host (an http or https URL).
    inline static const QString kShopServerKey = QStringLiteral("QXShopServer");
    // The shop collections service: a setting of the build, not of the configuration, unless
    // the user defaults name another base under kShopServerKey (trailing "/" left out).
    static QString shopServer();

    // Templates with their placeholders filled (letter case ignored; a null argument counts as
    // empty). Every filled value is percent-escaped: a token or an address never changes the
    // shape of the URL it goes into. A missing template gives empty text.
    QString editProfileURLWithTokenAndUser(const QString& token, const QString& user) const;
    QString migrationURLWithTokenAndUser(const QString& token, const QString& user) const;
    QString authcenterSessionTokenURLWithUser(const QString& user) const;
    QString outletProxyURLWithIMTokenAndURL(const QString& token, const QString& url) const;
    QString outletAuthEmbeddedURLWithIMTokenAndURL(const QString& token, const QString& url) const;
    // "apis"."p2p-games"."res" with "%gfx%" as "-hd" on a high-resolution screen, else removed.
    QString gamesResServerForRetina(bool retina) const;

private:
    QString minfoVersionValue(const QString& key) const;

    QVariantMap qxAPIs_;
    QVariantMap qxInternalApps_;
    QVariantMap qxOutlets_;
    QVariantMap qxAds_;
    QVariant revision_;
    QString argHash_;
    bool loadSucceeded_ = false;
};
