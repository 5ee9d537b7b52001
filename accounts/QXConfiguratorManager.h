#pragma once

#include "platform/net/HttpConnection.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

namespace fnd {
class SerialQueue;
}

class QXConfigurator;
class QXConfiguratorManagerDelegate;
class QXProfile;

// Owns the configuration in use, shared by every profile context: fetches the global
// configuration on first need and caches the answer as "configurator.json" in the documents
// folder, falls back to the bundled default configuration, refreshes the configuration for a
// profile after its login, and keeps the offset of the configuration server's clock.
//
// Requests are blocking, with a 3-second time-out each, and run on the calling thread with no
// lock held: a reader of the configuration never waits for someone else's request. The cache
// files are replaced atomically, and an answer is cached only when it loads, so a failed fetch
// never spoils a good cache. Whatever fails, currentConfigurator answers a configuration.
class QXConfiguratorManager {
public:
    static constexpr double kRequestTimeoutInterval = 3.0;
    static inline const QString kConfiguratorFileName = QStringLiteral("configurator.json");
    static inline const QString kProfileConfiguratorFileName = QStringLiteral("profileConfigurator.json");
    // The configuration service base the cached configuration came from: a cache of another
    // base (another deployment, or a demo run on new ports) names servers that are not ours.
    static inline const QString kConfiguratorBaseFileName = QStringLiteral("configurator.base");
    // The bundled default answer.
    static inline const QString kDefaultConfiguratorResource = QStringLiteral(":/configuration/defaultConfigurator.json");

    // What a profile refresh sends about the profile, taken on the profile's (main) thread.
    struct ProfileQuery {
        QString uin;
        int age = 0;
        int gender = 0;
        QString city;
    };

    // shouldReloadConfigurator YES, serverCertificateError NO, no configuration.
    QXConfiguratorManager();
    ~QXConfiguratorManager();
    QXConfiguratorManager(const QXConfiguratorManager&) = delete;
    QXConfiguratorManager& operator=(const QXConfiguratorManager&) = delete;

    // The configuration in use: the cached file when it is newer, else the global answer
    // fetched when nothing is cached (or the cache came from another base), else the default
    // one. Never null.
    std::shared_ptr<QXConfigurator> currentConfigurator();
    void setCurrentConfigurator(std::shared_ptr<QXConfigurator> configurator);

    // Asks the service for the profile's configuration; a new answer (another "argsHash" or a
    // higher "revision") replaces "configurator.json", and the next currentConfigurator takes
    // it. Blocks the calling thread for the request.
    void updateConfiguratorWithProfile(const QXProfile& profile);
    void updateConfiguratorWithProfileQuery(const ProfileQuery& query);
    // The same on the manager's own queue, one refresh at a time; `done` runs on the main
    // thread afterwards. The profile's values are taken now, on the calling thread.
    void updateConfiguratorInBackgroundWithProfile(const QXProfile& profile, std::function<void()> done = {});
    static ProfileQuery profileQueryWithProfile(const QXProfile& profile);

    // Fetches the global configuration and caches it; YES when "configurator.json" was written.
    bool loadGlobalConfigurationFromServer();
    // Fetches the profile's configuration (revision, hash and number only) into
    // "profileConfigurator.json" without putting it in place; YES when written.
    bool loadFromServerConfigurationForProfile(const QXProfile& profile);
    // A new configuration read from the bundled default answer.
    std::shared_ptr<QXConfigurator> loadFromDefaultJSON() const;
    // The path of the name in the documents folder.
    static QString filePath(const QString& fileName);

    // Seconds from the device's clock to the configuration server's, from the "Date" header of
    // its last answer.
    double serverTimeInterval() const;
    void setServerTimeInterval(double interval);
    bool serverCertificateError() const;
    void setServerCertificateError(bool error);
    bool shouldReloadConfigurator() const;
    void setShouldReloadConfigurator(bool reload);

    // The time-out of each request (kRequestTimeoutInterval unless changed).
    double requestTimeoutInterval() const;
    void setRequestTimeoutInterval(double seconds);

    // The application delegate, told when the service's certificate is refused.
    void setDelegate(std::weak_ptr<QXConfiguratorManagerDelegate> delegate);

    // ---- Settings of the build ----
    // The configuration service's base: production (https only) or the test environment, as
    // the preference chooses at each request. Built in; overridden, in this order, by
    // setConfigurationServiceBases, the command-line flags "--configuration-base URL" and
    // "--configuration-test-base URL" (initFromArguments), and the environment variables
    // QX_CONFIGURATION_BASE and QX_CONFIGURATION_TEST_BASE. A production base that is not
    // https is refused.
    static QUrl configurationServiceBase(bool testEnvironment);
    // Sets both bases as given (a production base that is not https is left out); forgets a
    // refused base.
    static void setConfigurationServiceBases(const QUrl& production, const QUrl& test);
    // Also reads "--server URL" / "--server=URL" as the production base; a production base the
    // user named (by a flag or QX_CONFIGURATION_BASE) is taken as setConfigurationServiceBaseText does.
    static void initFromArguments(const QStringList& arguments);

    // Why a text the user named as the production base is refused: not an address at all, or
    // an address that is not https (the service names the servers the password goes to).
    enum class BaseRefusal { None, NotAnAddress, NotHttps };
    static BaseRefusal configurationBaseRefusal(const QString& text);
    // Takes the user's text as the production base, or keeps it as refused: then no
    // configuration service is asked, the built-in one neither, and no sign-in connects
    // anywhere (the context names no load balancer), so that a mistyped address never quietly
    // becomes another deployment. Gives the refusal.
    static BaseRefusal setConfigurationServiceBaseText(const QString& text);
    struct RefusedBase {
        QString text;
        BaseRefusal refusal = BaseRefusal::None;
    };
    // The refused base, if any (refusal None otherwise).
    static RefusedBase refusedConfigurationServiceBase();
    // What the user is told: at start (`atStart`), or when a sign-in cannot connect. Empty
    // when no base was refused.
    static QString refusedConfigurationServiceBaseMessage(bool atStart);
    // The requests' URLs.
    static QUrl globalConfigurationURL(const QUrl& base);
    static QUrl profileConfigurationURL(const QUrl& base, const QXConfigurator& current, const ProfileQuery& query);
    static QUrl shortProfileConfigurationURL(const QUrl& base, const QXConfigurator& current, const QString& uin);
    // The "Date" header's time ("EEE, dd MMM yyyy HH:mm:ss zzz" in English); invalid otherwise.
    static QDateTime serverDateFromHeader(const QString& header);

    // The domain the IM load balancer's server must belong to, and the web site the web
    // login posts to: settings of the client.
    QString acceptedServerDomain() const;
    void setAcceptedServerDomain(const QString& domain);
    QUrl webLoginBase() const;
    void setWebLoginBase(const QUrl& base);

private:
    // The blocking request, with the JSON headers, the user agent and the time-out.
    net::HttpLoadResult sendConfigurationRequest(const QUrl& url) const;
    // Notes a refused certificate (telling the delegate once) and the server's time.
    void noteRequestOutcome(const net::HttpLoadResult& result);
    std::shared_ptr<QXConfigurator> configuratorFromCachedFile() const;
    static QUrl configurationServiceBaseForRequest();

    mutable std::recursive_mutex lock_;
    std::shared_ptr<QXConfigurator> currentConfigurator_;
    bool shouldReloadConfigurator_ = true;
    bool serverCertificateError_ = false;
    double serverTimeInterval_ = 0;
    double requestTimeoutInterval_ = kRequestTimeoutInterval;
    std::weak_ptr<QXConfiguratorManagerDelegate> delegate_;
    QString acceptedServerDomain_;
    QUrl webLoginBase_;
    // Serialises the file replacements (never held across a request).
    mutable std::mutex filesLock_;
    // Declared before the queue: it must outlive the queue's last task.
    std::shared_ptr<net::SynchronousLoadCancel> loadCancel_;
    std::unique_ptr<fnd::SerialQueue> refreshQueue_;
};
