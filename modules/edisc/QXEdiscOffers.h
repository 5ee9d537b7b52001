#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "protocol/QXServerEventHold.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QXContextMutable;
namespace fnd {
class Timer;
}
namespace store {
class Object;
}

// The files offered to the account while their chat lines are on their way. An offer's
// acknowledgement (its server event's hold) is kept until the ticket's line is written to the
// store, so that the service offers again what a client ended before the write never kept; an
// offer the service refuses for good ends (acknowledged: it can never be fetched); a ticket whose
// fetch failed for a passing reason is fetched again, the pause doubling from kFirstRetry up to
// kLongestRetry, for as long as the session lasts. Everything held ends with the profile's
// session (its holds given up, its retries stopped). Main thread only.
class QXEdiscOffers {
public:
    static constexpr double kFirstRetry = 5;
    static constexpr double kLongestRetry = 60;

    // `fetchAgain` asks for the ticket again, for its chat line.
    QXEdiscOffers(std::weak_ptr<QXContextMutable> context, std::function<void(const QString& ticketId)> fetchAgain);
    ~QXEdiscOffers();
    QXEdiscOffers(const QXEdiscOffers&) = delete;
    QXEdiscOffers& operator=(const QXEdiscOffers&) = delete;

    // An event offering the ticket: its acknowledgement waits for the ticket's line.
    void hold(const QString& ticketId, QXServerEventHold hold);
    // The ticket's chat line was put into its store (null: none is made): the ticket is settled
    // once the line is written.
    void lineMade(const QString& ticketId, std::shared_ptr<store::Object> line);
    // The ticket is known and its line made, or none is to be made: its offers are acknowledged
    // now, or once its line made earlier is written.
    void settle(const QString& ticketId);
    // The service says the ticket is gone for good: its offers end, acknowledged.
    void refused(const QString& ticketId);
    // The fetch failed for a passing reason: it is tried again later in the session.
    void failed(const QString& ticketId);
    // The fetch ended with the session (or could not be sent at all): the offers are given up,
    // to come again at the next sign-in.
    void giveUp(const QString& ticketId);
    // Drops every hold, line and retry of the session.
    void endSession();

private:
    struct Retry {
        double pause = kFirstRetry;
        std::shared_ptr<fnd::Timer> timer;
    };
    void finish(const QString& ticketId);
    void linesSaved();
    void retryDue(const QString& ticketId, const fnd::Timer& timer);
    // Ties what is held to the profile's session, once, while anything is held.
    void joinSession();
    void leaveSessionWhenIdle();

    std::weak_ptr<QXContextMutable> context_;
    std::function<void(const QString&)> fetchAgain_;
    std::map<QString, std::vector<QXServerEventHold>> holds_;
    // The lines made and not written yet, by ticket.
    QHash<QString, std::shared_ptr<store::Object>> unwrittenLines_;
    QHash<QString, Retry> retries_;
    quint64 sessionKey_ = 0;
    fnd::ObserverRegistration saves_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
