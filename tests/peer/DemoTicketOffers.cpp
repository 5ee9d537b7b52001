#include "tests/peer/DemoTicketOffers.h"

#include "protocol/qxprotocol.pb.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMFrame.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <QJsonDocument>

namespace peer {

namespace {

const QString kTicketChanged = QStringLiteral("edisc/send_ticket_changed");
constexpr std::uint32_t kAck = 134;
constexpr std::uint32_t kServerEventAckType = 6;

} // namespace

DemoTicketOffers::DemoTicketOffers(EdiscService& edisc, IMServer& im, std::int32_t own) : edisc_(edisc), im_(im), own_(own)
{
    std::weak_ptr<int> alive = lifetime_;
    // Acknowledgements of other kinds go on to the handler set before.
    im_.setHandler(kAck, [this, alive, earlier = im_.handler(kAck)](IMSession& session, const IMFrame& frame) {
        CliAck ack;
        if (alive.lock() && session.account() && session.account()->number == own_
            && ack.ParseFromArray(frame.body.constData(), int(frame.body.size())) && ack.acktype() == kServerEventAckType) {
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
    const QString own = QString::number(own_);
    for (const EdiscService::Ticket& ticket : edisc_.tickets())
        if (ticket.id == ticketId)
            return ticket.sender != own && ticket.fields.value(QStringLiteral("recipient")).toString() == own
                && ticket.hasFile() && ticket.ackStatus != QStringLiteral("allow")
                && ticket.ackStatus != QStringLiteral("reject");
    return false;
}

void DemoTicketOffers::sendEvent(IMSession& session, const QString& type, const QJsonObject& event)
{
    const QByteArray data = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const std::uint32_t seq = im_.serverNotices().sendEvent(session, 0, data, type);
    const QString ticketId = event.value(QStringLiteral("id")).toString();
    if (type == kTicketChanged && isOfferToAccount(ticketId))
        offersSent_.insert(seq, ticketId);
}

void DemoTicketOffers::offerUntakenTo(IMSession& session)
{
    QList<QJsonObject> untaken;
    for (const EdiscService::Ticket& ticket : edisc_.tickets())
        if (!ticket.offerTaken && isOfferToAccount(ticket.id))
            untaken << EdiscService::ticketEvent(ticket);
    for (const QJsonObject& event : untaken)
        sendEvent(session, kTicketChanged, event);
}

} // namespace peer
