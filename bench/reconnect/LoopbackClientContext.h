#pragma once

#include "protocol/QXClient.h"
#include "protocol/QXClientContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

namespace bench_loopback {

// A session client's profile and application as the benchmarks against a loopback IM server
// need them: a number signed in with its password (no token, never authorized before), the load
// balancer's base, and nothing shown.
class LoopbackClientContext : public QXClientContext {
public:
    QString number;
    QString balancerBase;
    QString profileQxId() const override { return number; }
    QString profileAccessToken() const override { return {}; }
    bool profileIsAuthorized() const override { return false; }
    void profileLogout() override {}
    QString appMsgServer() const override { return balancerBase; }
    QString acceptedServerDomain() const override { return QStringLiteral("localhost"); }
    QString outletAuthEmbeddedURLWithIMTokenAndURL(const QString&, const QString&) const override { return {}; }
    std::shared_ptr<QXClientDelegate> messagesController() override { return nullptr; }
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        client->reconnectWithDeviceTokenAndState(QString(), false);
    }
    void setNetworkActivityIndicatorVisible(bool) override {}
    void showLoginView() override {}
};

// Runs the event loop until `done` holds, at most 10 s of real time (loopback I/O only:
// everything the client times runs on the manual clock).
inline bool runUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace bench_loopback
