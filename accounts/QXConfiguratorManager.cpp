/*
 * Supplies a service configuration from the first source that works: memory, a file in the
 * documents folder, a blocking HTTP request or a bundled resource. A fetched answer is first
 * loaded into a throwaway object, then written to disk beside the base URL it came from, and taken
 * into use by reading that file back. A profile refresh replaces the same file and raises the
 * reload flag, so the next reader picks it up. Instance fields are guarded by lock_, file
 * replacement by filesLock_, and the process-wide base URLs by their own mutex. Each request asks
 * for its base anew, so initFromArguments belongs before the first one.
 */
#include "accounts/QXConfiguratorManager.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManagerDelegate.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"

#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WholeFile.h"
#include "platform/net/SynchronousLoadCancel.h"
#include "platform/net/URLError.h"
#include "resources/QXResources.h"

#include <QFile>
#include <QLocale>

#include <cstdio>
#include <optional>

#ifndef QX_CONFIGURATION_BASE
// The build's configuration service; a build points it elsewhere with -DQX_CONFIGURATION_BASE="...".
#define QX_CONFIGURATION_BASE "https://config.qx.invalid"
#endif
#ifndef QX_CONFIGURATION_TEST_BASE
// Plain http is accepted here because the https rule is applied to the production base only; a
// test base is used with whatever scheme it has.
#define QX_CONFIGURATION_TEST_BASE "http://config-test.qx.invalid"
#endif

namespace {

// Overrides shared by every manager in the process. An empty optional means "not overridden", so
// the environment variable and then the built-in address are consulted. A refusal concerns
// production alone, and while it stands the production lookup gives no address at all.
struct ConfigurationServiceBases {
    std::mutex mutex;
    std::optional<QUrl> production;
    std::optional<QUrl> test;
    QXConfiguratorManager::RefusedBase refused;
};

// A function-local static is built on first use, under the language's own thread-safe
// initialisation, so it can be used during early start-up whatever the order of other statics.
ConfigurationServiceBases& configurationServiceBases()
{
    static ConfigurationServiceBases bases;
    return bases;
}

// Gives an empty QUrl for text that names no host. "config.example" parses as a bare path and is
// turned down, while "//config.example" has a host and passes, so callers that need a scheme must
// check it themselves.
QUrl configurationBaseFromText(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

// Only a base over TLS may serve the production configuration: it decides where the profile's
// token and password go.
QUrl configurationProductionBaseChecked(const QUrl& base)
{
    if (base.scheme() == QLatin1String("https"))
        return base;
    qCWarning(lcQX) << "Ignoring a production configuration base that is not https";
    return QUrl();
}

// Values such as a city are free text, so they are escaped before they enter the query. A null
// result becomes an empty string, which leaves the parameter present without a value, as in
// "city=".
QString configurationQueryValue(const QString& value)
{
    const QString escaped = qxStringByAddingPercentEscapes(value);
    return escaped.isNull() ? QStringLiteral("") : escaped;
}

QUrl configurationURL(const QUrl& base, const QString& pathAndQuery)
{
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + pathAndQuery, QUrl::StrictMode);
}

// Replaces the file's content at once: readers see the old file or the new one, never a part.
bool configurationWriteAtomically(const QString& path, const QByteArray& data)
{
    // The folder may not exist yet on a first start, and the write needs it.
    fnd::paths::ensureFolder(fnd::paths::documents());
    QString error;
    if (fnd::WholeFile::write(path, data, &error))
        return true;
    qCWarning(lcQX) << "Cannot write the configuration:" << error;
    return false;
}

// The base a cache was fetched from is written beside it after the cache itself: a crash in
// between leaves the old base named, and the next start asks afresh when that is not ours.
void configurationRecordBase(const QString& path, const QUrl& base)
{
    if (!configurationWriteAtomically(path, base.toString(QUrl::FullyEncoded).toUtf8()))
        qCWarning(lcQX) << "Cannot record the configuration base";
}

// A missing or unreadable record counts as another base, so a cache without one is fetched again
// and not trusted blindly. An empty base, which stands for a refused address, does not equal a
// recorded real one either.
bool configurationCacheIsFromBase(const QString& path, const QUrl& base)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The read is bounded because the file should hold one short address; a longer text is cut
    // off, fails the comparison and merely causes a new fetch.
    return QUrl(QString::fromUtf8(file.read(4096)).trimmed(), QUrl::StrictMode) == base;
}

// Loads the answer into a temporary object, so an error page or a failed "result" is recognised
// before it can overwrite a working cache.
bool configurationAnswerLoads(const QByteArray& data)
{
    QXConfigurator probe;
    probe.loadFromData(data);
    return probe.loadSucceeded();
}

} // namespace

QXConfiguratorManager::QXConfiguratorManager()
    : loadCancel_(std::make_shared<net::SynchronousLoadCancel>())
    , refreshQueue_(std::make_unique<fnd::SerialQueue>(QStringLiteral("configuration refresh")))
{
}

QXConfiguratorManager::~QXConfiguratorManager()
{
    // The queue waits for a running refresh; its request must not hold the closing
    // application for a whole time-out (nor a test whose server shares this thread).
    loadCancel_->cancel();
}

// ---- The configuration in use ----

std::shared_ptr<QXConfigurator> QXConfiguratorManager::configuratorFromCachedFile() const
{
    // A fresh object is filled each time, never the one in use, because other threads may still
    // hold and read that one. The base record is not checked here; currentConfigurator does so
    // where it matters.
    auto configurator = std::make_shared<QXConfigurator>();
    configurator->loadFromFilePath(filePath(kConfiguratorFileName));
    return configurator->loadSucceeded() ? configurator : nullptr;
}

// Runs in two phases. Under the lock it answers from memory or from a cache that belongs to the
// current base; otherwise it releases the lock, fetches, and locks again to store the outcome.
// Several threads arriving with nothing cached may therefore each send a request, and the last one
// to finish sets the field.
std::shared_ptr<QXConfigurator> QXConfiguratorManager::currentConfigurator()
{
    {
        std::lock_guard lock(lock_);
        if (currentConfigurator_ && !shouldReloadConfigurator_)
            return currentConfigurator_;
        if (QFile::exists(filePath(kConfiguratorFileName))
            && configurationCacheIsFromBase(filePath(kConfiguratorBaseFileName), configurationServiceBaseForRequest())) {
            // Only a cache that loads clears the reload flag. If the file is damaged, the
            // configuration already in use stays, or the default steps in, and the flag remains
            // set so that the next call tries the file again.
            if (auto cached = configuratorFromCachedFile()) {
                currentConfigurator_ = std::move(cached);
                shouldReloadConfigurator_ = false;
            } else if (!currentConfigurator_) {
                currentConfigurator_ = loadFromDefaultJSON();
            }
            return currentConfigurator_;
        }
    }

    // Nothing cached: ask the service, without holding the lock across the request.
    const bool fetched = loadGlobalConfigurationFromServer();
    // State may have changed during the request, so the field is judged again under the lock.
    // After a fetch the file is read without looking at its base record, so a record that could
    // not be written does not lose the answer. The reload flag is left as it is, and a following
    // call takes the cache path and clears it.
    std::lock_guard lock(lock_);
    std::shared_ptr<QXConfigurator> cached = fetched ? configuratorFromCachedFile() : nullptr;
    // Three outcomes: a readable new cache is taken; a fetch whose file cannot be read back keeps
    // the configuration in use; a failed fetch, or having none in use, gives the default.
    if (cached)
        currentConfigurator_ = std::move(cached);
    else if (!fetched || !currentConfigurator_)
        currentConfigurator_ = loadFromDefaultJSON();
    return currentConfigurator_;
}

void QXConfiguratorManager::setCurrentConfigurator(std::shared_ptr<QXConfigurator> configurator)
{
    // The reload flag is not touched. While it is still set, the next currentConfigurator goes to
    // the cache or the service and may replace what was set here; to keep it, clear the flag with
    // setShouldReloadConfigurator(false) as well.
    std::lock_guard lock(lock_);
    currentConfigurator_ = std::move(configurator);
}

std::shared_ptr<QXConfigurator> QXConfiguratorManager::loadFromDefaultJSON() const
{
    // The resource has to be registered before its ":/" path can be opened.
    qxInitResources();
    auto configurator = std::make_shared<QXConfigurator>();
    configurator->loadFromFilePath(kDefaultConfiguratorResource);
    // Returned without checking loadSucceeded, which is what lets currentConfigurator promise a
    // non-null pointer even when the resource cannot be loaded.
    return configurator;
}

QString QXConfiguratorManager::filePath(const QString& fileName)
{
    return fnd::paths::documents() + QLatin1Char('/') + fileName;
}

// ---- Requests ----

net::HttpLoadResult QXConfiguratorManager::sendConfigurationRequest(const QUrl& url) const
{
    // The time-out is read through its locking getter, which releases lock_ before the blocking
    // call begins. Passing loadCancel_ to each request lets the destructor end one that is still
    // waiting.
    net::HttpRequest request = qxJSONGetRequestWithURL(url);
    request.setTimeoutInterval(requestTimeoutInterval());
    return net::HttpConnection::sendSynchronousRequest(request, loadCancel_);
}

// Called after every request, before the status code is examined, so even an error answer such as
// 404 corrects the clock offset if it carries a date.
void QXConfiguratorManager::noteRequestOutcome(const net::HttpLoadResult& result)
{
    if (result.error) {
        // Other failures, such as a time-out or no network, say nothing about the certificate and
        // leave the flag and the clock offset alone.
        if (result.error->domain != net::URLErrorDomain || result.error->code != net::URLErrorServerCertificateUntrusted)
            return;
        std::shared_ptr<QXConfiguratorManagerDelegate> delegate;
        {
            std::lock_guard lock(lock_);
            // Testing and setting the flag under one lock means two requests failing together
            // notify the delegate once. It can be told again only after the flag has been cleared.
            if (serverCertificateError_)
                return;
            serverCertificateError_ = true;
            delegate = delegate_.lock();
        }
        if (delegate) {
            // The main thread gets a weak pointer, so a pending notification neither keeps the
            // delegate alive nor calls it after its end.
            std::weak_ptr<QXConfiguratorManagerDelegate> weak = delegate;
            fnd::dispatchMain([weak] {
                if (const auto told = weak.lock())
                    told->configuratorServerError();
            });
        }
        return;
    }
    if (!result.response)
        return;
    const QDateTime serverDate = serverDateFromHeader(objectForHeaderField(*result.response, QStringLiteral("Date")));
    if (!serverDate.isValid())
        return;
    // Positive when the server is ahead: a device at 12:00:00 and a header saying 12:00:02 give
    // 2000 ms, stored as 2.0 seconds.
    const double interval = double(fnd::Clock::shared()->now().msecsTo(serverDate)) / 1000.0;
    std::lock_guard lock(lock_);
    serverTimeInterval_ = interval;
}

bool QXConfiguratorManager::loadGlobalConfigurationFromServer()
{
    // A refused production address arrives here as an empty base, and returning at once is what
    // keeps any request from being sent.
    const QUrl base = configurationServiceBaseForRequest();
    if (base.isEmpty())
        return false;
    const net::HttpLoadResult result = sendConfigurationRequest(globalConfigurationURL(base));
    noteRequestOutcome(result);
    if (result.error || result.statusCode() != 200 || result.data.isEmpty())
        return false;
    if (!configurationAnswerLoads(result.data)) {
        qCWarning(lcQX) << "The configuration service answered no configuration";
        return false;
    }
    {
        std::lock_guard files(filesLock_);
        // The cache must be written before its base record, and both under filesLock_, so that
        // another thread's refresh cannot pair its file with this base. Failing to write the
        // record is only logged, since the answer itself is stored.
        if (!configurationWriteAtomically(filePath(kConfiguratorFileName), result.data))
            return false;
        configurationRecordBase(filePath(kConfiguratorBaseFileName), base);
    }
    // A stored answer shows that the server was reached with an accepted certificate, so a later
    // refusal may be reported afresh.
    setServerCertificateError(false);
    return true;
}

bool QXConfiguratorManager::loadFromServerConfigurationForProfile(const QXProfile& profile)
{
    const QUrl base = configurationServiceBaseForRequest();
    if (base.isEmpty())
        return false;
    // This may itself fetch the global configuration when nothing is cached, so the method can
    // block for two requests. The base is checked first to skip that work when there is nowhere to
    // ask.
    const auto current = currentConfigurator();
    const net::HttpLoadResult result
        = sendConfigurationRequest(shortProfileConfigurationURL(base, *current, profile.qxId()));
    noteRequestOutcome(result);
    if (result.error || result.statusCode() != 200 || !configurationAnswerLoads(result.data))
        return false;
    {
        std::lock_guard files(filesLock_);
        // This is the same file that updateConfiguratorWithProfileQuery uses for staging, hence
        // the shared filesLock_. The reload flag stays as it was, because configurator.json has
        // not changed.
        if (!configurationWriteAtomically(filePath(kProfileConfiguratorFileName), result.data))
            return false;
    }
    setServerCertificateError(false);
    return true;
}

// ---- Refresh for a profile ----

QXConfiguratorManager::ProfileQuery QXConfiguratorManager::profileQueryWithProfile(const QXProfile& profile)
{
    // Without a model, or with attributes that are missing, the defaults remain and the request
    // carries "age=0&gender=0&city=".
    ProfileQuery query;
    query.uin = profile.qxId();
    if (const auto& model = profile.model()) {
        query.age = model->attributeValueForName(QStringLiteral("age")).toInt();
        query.gender = model->attributeValueForName(QStringLiteral("gender")).toInt();
        query.city = model->attributeValueForName(QStringLiteral("city")).toString();
    }
    return query;
}

void QXConfiguratorManager::updateConfiguratorWithProfile(const QXProfile& profile)
{
    updateConfiguratorWithProfileQuery(profileQueryWithProfile(profile));
}

void QXConfiguratorManager::updateConfiguratorInBackgroundWithProfile(const QXProfile& profile,
                                                                      std::function<void()> done)
{
    // The profile is read before the task is queued, so the queue's thread never touches the
    // profile object, which may have changed or gone by then.
    const ProfileQuery query = profileQueryWithProfile(profile);
    // Capturing `this` relies on refreshQueue_ being the last member: it is destroyed first and
    // waits for the running refresh while the other fields still exist. `done` is dispatched
    // whatever the outcome, so it signals the end of the attempt, not a new configuration.
    refreshQueue_->async([this, query, done = std::move(done)] {
        updateConfiguratorWithProfileQuery(query);
        if (done)
            fnd::dispatchMain(done);
    });
}

void QXConfiguratorManager::updateConfiguratorWithProfileQuery(const ProfileQuery& query)
{
    // The configuration is held by shared pointer for the whole refresh, so the request and the
    // later comparison use the same revision and hash even if another thread swaps the one in use.
    const auto current = currentConfigurator();
    const QUrl base = configurationServiceBaseForRequest();
    if (base.isEmpty())
        return;
    const net::HttpLoadResult result = sendConfigurationRequest(profileConfigurationURL(base, *current, query));
    noteRequestOutcome(result);
    if (result.error || result.statusCode() != 200)
        return;

    QXConfigurator answer;
    answer.loadFromData(result.data);
    // Only a configuration replaces the cache: an error answer would leave the next start
    // without one.
    if (!answer.loadSucceeded())
        return;
    // With equal hashes only a higher revision counts: 7 against 7 compares as 0 and is dropped, 8
    // against 7 gives 1 and is stored. With different hashes the answer is stored even if its
    // revision is lower, because the two numbers are then not compared.
    if (answer.argHash() == current->argHash()
        && QXConfigurator::compareRevisions(answer.revision(), current->revision()) <= 0)
        return;

    // Held from staging to the reload flag, so that two refreshes cannot mix their files.
    // setShouldReloadConfigurator takes lock_ inside it, which fixes the order: filesLock_ first,
    // then lock_. Taking filesLock_ while holding lock_ could deadlock.
    std::lock_guard files(filesLock_);
    const QString staged = filePath(kProfileConfiguratorFileName);
    if (!configurationWriteAtomically(staged, result.data))
        return;
    // rename() replaces the cached file in one step: there is never a moment without one.
    if (std::rename(QFile::encodeName(staged).constData(),
                    QFile::encodeName(filePath(kConfiguratorFileName)).constData()) != 0)
        return;
    configurationRecordBase(filePath(kConfiguratorBaseFileName), base);
    // Raised last, once the file and its base record are in place; a reader that saw the flag
    // earlier could load the old file and clear the flag, missing the new configuration.
    setShouldReloadConfigurator(true);
}

// ---- Fields ----

double QXConfiguratorManager::serverTimeInterval() const
{
    // The accessors in this part lock and work on copies, since a refresh on the queue's thread
    // may write a field while the main thread reads it.
    std::lock_guard lock(lock_);
    return serverTimeInterval_;
}

void QXConfiguratorManager::setServerTimeInterval(double interval)
{
    std::lock_guard lock(lock_);
    serverTimeInterval_ = interval;
}

bool QXConfiguratorManager::serverCertificateError() const
{
    std::lock_guard lock(lock_);
    return serverCertificateError_;
}

void QXConfiguratorManager::setServerCertificateError(bool error)
{
    std::lock_guard lock(lock_);
    serverCertificateError_ = error;
}

bool QXConfiguratorManager::shouldReloadConfigurator() const
{
    std::lock_guard lock(lock_);
    return shouldReloadConfigurator_;
}

void QXConfiguratorManager::setShouldReloadConfigurator(bool reload)
{
    std::lock_guard lock(lock_);
    shouldReloadConfigurator_ = reload;
}

double QXConfiguratorManager::requestTimeoutInterval() const
{
    std::lock_guard lock(lock_);
    return requestTimeoutInterval_;
}

void QXConfiguratorManager::setRequestTimeoutInterval(double seconds)
{
    // Takes effect from the next request; one already running keeps the interval it was given.
    std::lock_guard lock(lock_);
    requestTimeoutInterval_ = seconds;
}

void QXConfiguratorManager::setDelegate(std::weak_ptr<QXConfiguratorManagerDelegate> delegate)
{
    // Held weakly, so the owner must keep the delegate alive for as long as it wants to be told.
    std::lock_guard lock(lock_);
    delegate_ = std::move(delegate);
}

QString QXConfiguratorManager::acceptedServerDomain() const
{
    std::lock_guard lock(lock_);
    return acceptedServerDomain_;
}

void QXConfiguratorManager::setAcceptedServerDomain(const QString& domain)
{
    std::lock_guard lock(lock_);
    acceptedServerDomain_ = domain;
}

QUrl QXConfiguratorManager::webLoginBase() const
{
    std::lock_guard lock(lock_);
    return webLoginBase_;
}

void QXConfiguratorManager::setWebLoginBase(const QUrl& base)
{
    std::lock_guard lock(lock_);
    webLoginBase_ = base;
}

// ---- Settings of the build ----

QUrl QXConfiguratorManager::configurationServiceBase(bool testEnvironment)
{
    // The test environment is settled before the refusal is looked at, so a refused production
    // address does not block it. For production the order is refusal, override, environment
    // variable, built-in address.
    ConfigurationServiceBases& bases = configurationServiceBases();
    std::lock_guard lock(bases.mutex);
    if (testEnvironment) {
        if (bases.test)
            return *bases.test;
        const QUrl fromEnvironment = configurationBaseFromText(qEnvironmentVariable("QX_CONFIGURATION_TEST_BASE"));
        return fromEnvironment.isEmpty() ? QUrl(QStringLiteral(QX_CONFIGURATION_TEST_BASE)) : fromEnvironment;
    }
    if (bases.refused.refusal != BaseRefusal::None)
        return QUrl();
    if (bases.production)
        return *bases.production;
    // An environment address that is not https is logged and passed over here, giving the built-in
    // one. initFromArguments reads the same variable earlier and records such an address as
    // refused, in which case this line is not reached.
    QUrl fromEnvironment = configurationBaseFromText(qEnvironmentVariable("QX_CONFIGURATION_BASE"));
    if (!fromEnvironment.isEmpty())
        fromEnvironment = configurationProductionBaseChecked(fromEnvironment);
    return fromEnvironment.isEmpty() ? QUrl(QStringLiteral(QX_CONFIGURATION_BASE)) : fromEnvironment;
}

void QXConfiguratorManager::setConfigurationServiceBases(const QUrl& production, const QUrl& test)
{
    ConfigurationServiceBases& bases = configurationServiceBases();
    std::lock_guard lock(bases.mutex);
    // Both overrides are replaced together: an empty argument removes the earlier override, and a
    // production base without https counts as empty. Passing only one base therefore resets the
    // other.
    const QUrl checked = production.isEmpty() ? QUrl() : configurationProductionBaseChecked(production);
    bases.production = checked.isEmpty() ? std::nullopt : std::optional<QUrl>(checked);
    bases.test = test.isEmpty() ? std::nullopt : std::optional<QUrl>(test);
    bases.refused = {};
}

QXConfiguratorManager::BaseRefusal QXConfiguratorManager::configurationBaseRefusal(const QString& text)
{
    const QUrl url = configurationBaseFromText(text);
    // The scheme is tested besides the host because "//config.example" parses with a host but no
    // scheme.
    if (url.isEmpty() || url.scheme().isEmpty())
        return BaseRefusal::NotAnAddress;
    if (url.scheme() != QLatin1String("https"))
        return BaseRefusal::NotHttps;
    return BaseRefusal::None;
}

QXConfiguratorManager::BaseRefusal QXConfiguratorManager::setConfigurationServiceBaseText(const QString& text)
{
    // Worked out before locking; the mutex is not recursive, so nothing called while it is held
    // may lock it again.
    const BaseRefusal refusal = configurationBaseRefusal(text);
    ConfigurationServiceBases& bases = configurationServiceBases();
    std::lock_guard lock(bases.mutex);
    if (refusal == BaseRefusal::None) {
        bases.production = configurationBaseFromText(text);
        bases.refused = {};
    } else {
        // The earlier override is dropped along with recording the refusal, so a base set before
        // cannot come back into use. The text is kept exactly as typed for the message to the
        // user.
        bases.production.reset();
        bases.refused = {text, refusal};
    }
    return refusal;
}

QXConfiguratorManager::RefusedBase QXConfiguratorManager::refusedConfigurationServiceBase()
{
    ConfigurationServiceBases& bases = configurationServiceBases();
    std::lock_guard lock(bases.mutex);
    return bases.refused;
}

QString QXConfiguratorManager::refusedConfigurationServiceBaseMessage(bool atStart)
{
    const RefusedBase refused = refusedConfigurationServiceBase();
    QString why;
    switch (refused.refusal) {
    case BaseRefusal::None:
        return QString();
    case BaseRefusal::NotAnAddress:
        why = fnd::localizedString(QStringLiteral("to nie jest adres"));
        break;
    case BaseRefusal::NotHttps:
        why = fnd::localizedString(QStringLiteral("adres nie zaczyna się od https://"));
        break;
    }
    const QString format = atStart
        ? fnd::localizedString(QStringLiteral("Adres serwera „%1” został odrzucony (%2). Komunikator nie połączy się z "
                                              "żadnym serwerem, dopóki nie zostanie uruchomiony z poprawnym adresem."))
        : fnd::localizedString(QStringLiteral("Nie można się zalogować, gdyż adres serwera „%1” został odrzucony (%2)."));
    // Both values go into a single arg() call, which fills the places in one pass. With two
    // chained calls, an address containing "%2" would have the reason inserted into it.
    return format.arg(refused.text, why);
}

void QXConfiguratorManager::initFromArguments(const QStringList& arguments)
{
    // "--flag URL" and "--flag=URL" alike. A flag without its value (last, or followed by another
    // flag) names an empty address, which is refused like any bad one: falling back to the
    // built-in deployment would connect the user somewhere they did not name.
    using fnd::commandLine::flagValue;
    // The optional separates "no flag given" from "flag given without a value": the first falls
    // through to the environment variable, the second is an empty text that gets refused.
    std::optional<QString> production;
    QUrl test;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // "--configuration-base" and "--server" fill the same variable, so whichever comes last on
        // the command line wins.
        if (auto value = flagValue(arguments, i, QLatin1String("--configuration-base")))
            production = std::move(value);
        else if (auto value = flagValue(arguments, i, QLatin1String("--server")))
            production = std::move(value);
        else if (auto value = flagValue(arguments, i, QLatin1String("--configuration-test-base")))
            test = configurationBaseFromText(*value);
    }
    // An empty variable is one left unset by a script, not an address.
    if (!production && !qEnvironmentVariableIsEmpty("QX_CONFIGURATION_BASE"))
        production = qEnvironmentVariable("QX_CONFIGURATION_BASE");
    // Going through the text setter keeps a bad address as a refusal that can be shown to the
    // user.
    if (production)
        setConfigurationServiceBaseText(*production);
    // Stored directly, since setConfigurationServiceBases would also reset the production base and
    // the refusal recorded just above. A test address that does not parse is left out, and the
    // usual fallbacks apply.
    if (!test.isEmpty()) {
        ConfigurationServiceBases& bases = configurationServiceBases();
        std::lock_guard lock(bases.mutex);
        bases.test = test;
    }
}

QUrl QXConfiguratorManager::configurationServiceBaseForRequest()
{
    // Read from the user defaults (thread-safe): requests may run on any thread.
    const bool testEnvironment = fnd::UserDefaults::standardUserDefaults()->boolForKey(kQXTestEnvironmentKey);
    return configurationServiceBase(testEnvironment);
}

QUrl QXConfiguratorManager::globalConfigurationURL(const QUrl& base)
{
    // The first fetch has no revision or hash to report, so it sends only the setup parameter.
    return configurationURL(base, QStringLiteral("/configs?setup=1"));
}

QUrl QXConfiguratorManager::profileConfigurationURL(const QUrl& base, const QXConfigurator& current,
                                                    const ProfileQuery& query)
{
    // All six values are filled by one arg() call on purpose. Escaped text contains percent signs
    // followed by digits, such as "%20" for a space, and a chained arg() could take those for
    // further placeholders.
    return configurationURL(base, QStringLiteral("/configs?revision=%1&argsHash=%2&uin=%3&age=%4&gender=%5&city=%6")
                                      .arg(configurationQueryValue(current.revision().toString()),
                                           configurationQueryValue(current.argHash()),
                                           configurationQueryValue(query.uin), QString::number(query.age),
                                           QString::number(query.gender), configurationQueryValue(query.city)));
}

QUrl QXConfiguratorManager::shortProfileConfigurationURL(const QUrl& base, const QXConfigurator& current,
                                                         const QString& uin)
{
    // Without a loaded revision or hash these parameters are sent empty, as in
    // "revision=&argsHash=&uin=5".
    return configurationURL(base, QStringLiteral("/configs?revision=%1&argsHash=%2&uin=%3")
                                      .arg(configurationQueryValue(current.revision().toString()),
                                           configurationQueryValue(current.argHash()), configurationQueryValue(uin)));
}

QDateTime QXConfiguratorManager::serverDateFromHeader(const QString& header)
{
    if (header.isEmpty())
        return QDateTime();
    // The header's day and month names are English whatever language the device uses, so the
    // system locale could fail to parse them. The final "t" reads the zone, without which "GMT"
    // would not match. Text that does not fit gives an invalid date, and noteRequestOutcome then
    // keeps the previous offset.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toDateTime(header.trimmed(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t"));
}
