#pragma once

#include "platform/foundation/Error.h"

#include <memory>

class QXClient;
class QXClientDelegate;
class QXContextMutable;

// A sign-in that a login screen (the account list, the add-account form) runs and waits for:
// from its start it holds the network-activity indicator, and the screen hears the client of
// the signing-in profile, until the attempt ends. It is bounded and can be given up: the
// first failed connection attempt ends it, and so does the user who stops waiting; either way
// the attempt's connection is closed, so no attempt follows behind the screen's message and a
// login the server answers later signs nothing in.
class QXSignInAttempt {
public:
    QXSignInAttempt() = default;
    QXSignInAttempt(const QXSignInAttempt&) = delete;
    QXSignInAttempt& operator=(const QXSignInAttempt&) = delete;
    ~QXSignInAttempt();

    // The indicator is on until the attempt ends (taken once, however often asked).
    void takeIndicator();
    // The context's profile logs in with the start status of the preferences, and `observer`
    // hears the client from then on: after the profile, so that the profile has taken in each
    // outcome before the screen hears it. Takes the indicator too.
    void start(const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXClientDelegate>& observer);
    // A started attempt whose outcome has not been heard.
    bool isConnecting() const { return !observedClient_.expired(); }

    // The outcome was heard: the indicator is given back and the screen hears no more; the
    // connection stays as the outcome left it.
    void end();
    // The user stops waiting: ends, and closes the connection of an attempt that started one.
    void cancel();
    // The client told of a failed connection attempt: what the user is told of it, taken
    // before the attempt ends and its connection is closed.
    fnd::Error endAtFailure(const QXClient& client);

private:
    void closeConnection();

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXClient> observedClient_;
    const QXClientDelegate* observer_ = nullptr;
    bool indicatorTaken_ = false;
};
