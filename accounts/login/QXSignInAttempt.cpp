/*
 * Runs one sign-in while holding the context and its client only by weak pointers, so an attempt
 * keeps neither alive. What start() and takeIndicator() set up, end() undoes; cancel(),
 * endAtFailure() and the destructor all go through it.
 */
#include "accounts/login/QXSignInAttempt.h"

#include "accounts/login/QXLoginChrome.h"
#include "accounts/login/QXLoginErrors.h"

#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"

#include "protocol/QXClient.h"
#include "protocol/QXClientDelegate.h"

QXSignInAttempt::~QXSignInAttempt()
{
    end();
}

void QXSignInAttempt::takeIndicator()
{
    if (indicatorTaken_)
        return;
    if (const auto application = QXContextMutable::application()) {
        // Set only once an application was found, so an earlier call that found none can be made
        // good by a later one.
        indicatorTaken_ = true;
        application->setNetworkActivityIndicatorVisible(true);
    }
}

void QXSignInAttempt::start(const std::shared_ptr<QXContextMutable>& context,
                            const std::shared_ptr<QXClientDelegate>& observer)
{
    const auto profile = context ? context->profile() : nullptr;
    const auto client = context ? context->client() : nullptr;
    if (!profile || !client)
        return;
    takeIndicator();
    // On a second start, observer_ still names the observer given to the earlier client, so it is
    // removed here before both fields are overwritten.
    if (const auto earlier = observedClient_.lock())
        earlier->removeDelegate(observer_);
    context_ = context;
    profile->loginByAppWithStatusCode(loginStartStatusCode());
    client->addDelegate(observer);
    observedClient_ = client;
    observer_ = observer.get();
}

void QXSignInAttempt::end()
{
    if (indicatorTaken_) {
        indicatorTaken_ = false;
        if (const auto application = QXContextMutable::application())
            application->setNetworkActivityIndicatorVisible(false);
    }
    if (const auto client = observedClient_.lock())
        client->removeDelegate(observer_);
    observedClient_.reset();
}

void QXSignInAttempt::cancel()
{
    // Read before end(), which resets observedClient_ and so makes isConnecting() false.
    const bool connecting = isConnecting();
    end();
    if (connecting)
        closeConnection();
}

fnd::Error QXSignInAttempt::endAtFailure(const QXClient& client)
{
    const auto context = context_.lock();
    const auto configuration = context ? context->configuratorManager() : nullptr;
    const fnd::Error error = connectionFailureError(client, configuration.get());
    end();
    closeConnection();
    return error;
}

void QXSignInAttempt::closeConnection()
{
    // end() leaves context_ set, which is how the profile can still be reached here after it.
    const auto context = context_.lock();
    if (const auto profile = context ? context->profile() : nullptr)
        profile->disconnect();
}
