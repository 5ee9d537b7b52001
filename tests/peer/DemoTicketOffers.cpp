/*
 * Sends ticket events to the sessions of one account and remembers, by sequence number, which of
 * them offered a file. A server event acknowledgement that comes back with such a number marks the
 * ticket's offer as taken in the e-disc. At each login of the account, the offers still untaken
 * are sent once more and remembered the same way.
 */
#include "tests/peer/DemoTicketOffers.h"

#include "protocol/qxprotocol.pb.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMFrame.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace peer {

namespace {

const QString kTicketChanged = QStringLiteral("edisc/send_ticket_changed");
constexpr std::uint32_t kAck = 134;
constexpr std::uint32_t kServerEventAckType = 6;

bool isOfferTo(const EdiscService::Ticket& ticket, std::int32_t account)
{
    // Tickets name users by decimal text, so the number is turned into text once: account 20
    // matches the recipient "20".
    const QString own = QString::number(account);
    return ticket.sender != own && ticket.fields.value(QStringLiteral("recipient")).toString() == own && ticket.hasFile()
        && ticket.ackStatus != QStringLiteral("allow") && ticket.ackStatus != QStringLiteral("reject");
}

} // namespace

DemoTicketOffers::DemoTicketOffers(EdiscService& edisc, IMServer& im, std::int32_t own) : edisc_(edisc), im_(im), own_(own)
{
    // The handler and the observer are handed to the server, which may hold them longer than this
    // object lives. lifetime_ goes with the object, so a failed lock() means that `this` must not
    // be touched; acknowledgements then still reach the earlier handler.
    std::weak_ptr<int> alive = lifetime_;
    // Acknowledgements of other kinds go on to the handler set before.
    im_.setHandler(kAck, [this, alive, earlier = im_.handler(kAck)](IMSession& session, const IMFrame& frame) {
        CliAck ack;
        if (alive.lock() && session.account() && session.account()->number == own_
            && ack.ParseFromArray(frame.body.constData(), int(frame.body.size())) && ack.acktype() == kServerEventAckType) {
            // take() removes the number, so a repeated acknowledgement, or one of an event that
            // offered nothing, finds no ticket and goes on to the earlier handler.
            if (const QString ticket = offersSent_.take(ack.seq()); !ticket.isEmpty()) {
                edisc_.takeOffer(ticket);
                return;
            }
        }
        if (earlier)
            earlier(session, frame);
    });
    // Registered after the access token's: an offer taken in at login is fetched with it.
    im_.addLoginObserver([this, alive](IMSession& session) {
        if (alive.lock() && session.account() && session.account()->number == own_)
            offerUntakenTo(session);
    });
}

bool DemoTicketOffers::isOfferToAccount(const QString& ticketId) const
{
    const QList<EdiscService::Ticket>& tickets = edisc_.tickets();
    const auto ticket = std::find_if(tickets.begin(), tickets.end(), [&](const auto& t) { return t.id == ticketId; });
    return ticket != tickets.end() && isOfferTo(*ticket, own_);
}

void DemoTicketOffers::sendEvent(IMSession& session, const QString& type, const QJsonObject& event)
{
    // The sequence number is known only once the event is sent, so the offer is recorded after the
    // sending.
    const std::uint32_t seq = send(session, type, event);
    const QString ticketId = event.value(QStringLiteral("id")).toString();
    if (type == kTicketChanged && isOfferToAccount(ticketId))
        offersSent_.insert(seq, ticketId);
}

std::uint32_t DemoTicketOffers::send(IMSession& session, const QString& type, const QJsonObject& event)
{
    return im_.serverNotices().sendEvent(session, 0, QJsonDocument(event).toJson(QJsonDocument::Compact), type);
}

void DemoTicketOffers::offerUntakenTo(IMSession& session)
{
    // Each ticket is judged here once: the sending does not look it up again among them all.
    QList<std::pair<QString, QJsonObject>> untaken;
    for (const EdiscService::Ticket& ticket : edisc_.tickets())
        if (!ticket.offerTaken && isOfferTo(ticket, own_))
            untaken.append({ticket.id, EdiscService::ticketEvent(ticket)});
    for (const auto& [id, event] : untaken)
        offersSent_.insert(send(session, kTicketChanged, event), id);
}

} // namespace peer
