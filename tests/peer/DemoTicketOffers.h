#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace peer {

class EdiscService;
class IMServer;
class IMSession;

// The files offered to the account (tickets others sent it, upload done, not decided on) reach
// it as texts do: the event that offers one goes to every open session of the account, and a
// ticket no session has acknowledged an offer of (the account was down, or went before it
// acknowledged) is offered again at each sign-in until one does. The taking is kept with the
// ticket.
class DemoTicketOffers {
public:
    DemoTicketOffers(EdiscService& edisc, IMServer& im, std::int32_t own);
    DemoTicketOffers(const DemoTicketOffers&) = delete;
    DemoTicketOffers& operator=(const DemoTicketOffers&) = delete;

    // Sends the ticket's event to the account's session; an offer is watched for its acknowledgement.
    void sendEvent(IMSession& session, const QString& type, const QJsonObject& event);

private:
    bool isOfferToAccount(const QString& ticketId) const;
    // The event sent; its sequence number.
    std::uint32_t send(IMSession& session, const QString& type, const QJsonObject& event);
    void offerUntakenTo(IMSession& session);

    EdiscService& edisc_;
    IMServer& im_;
    std::int32_t own_;
    // The events of offers sent, by their sequence number: the ticket each offers.
    QHash<std::uint32_t, QString> offersSent_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace peer
