#include "tests/peer/EdiscService.h"

#include <QJsonDocument>

namespace peer {

namespace {

QByteArray cookieValue(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return {};
}

QJsonObject ticketObject(const EdiscService::Ticket& ticket)
{
    QJsonObject object = ticket.fields;
    object.insert(QStringLiteral("id"), ticket.id);
    object.insert(QStringLiteral("sender"), ticket.sender);
    object.insert(QStringLiteral("send_status"), ticket.sendStatus);
    object.insert(QStringLiteral("ack_status"), QStringLiteral("unknown"));
    return object;
}

} // namespace

EdiscService::EdiscService(const QString& token, const QString& owner)
    : fixture_(WebServiceFixture::https()), token_(token), owner_(owner)
{
    fixture_->route(QStringLiteral("PUT"), QStringLiteral("/signin"),
                    [this](const WebRequest& request) { return signIn(request); });
    fixture_->route(QStringLiteral("PUT"), QStringLiteral("/signout"), [this](const WebRequest& request) {
        if (!authorised(request))
            return refuse();
        ++session_;
        WebReply reply = WebReply::text(200, {});
        return reply.withCookie("rID", "deleted").withCookie("sessionID", "deleted");
    });
    fixture_->route(QStringLiteral("PUT"), QStringLiteral("/send_ticket"),
                    [this](const WebRequest& request) { return createTicket(request); });
    fixture_->routeMatching(QStringLiteral("PUT"), QStringLiteral("/me/file/outbox/.+"),
                            [this](const WebRequest& request) { return upload(request); });
}

EdiscService::~EdiscService() = default;

void EdiscService::failTickets(int status, int count)
{
    ticketFailureStatus_ = status;
    ticketFailuresLeft_ = count;
}

void EdiscService::failUploads(int status, int count)
{
    uploadFailureStatus_ = status;
    uploadFailuresLeft_ = count;
}

bool EdiscService::authorised(const WebRequest& request) const
{
    if (signIns_ == 0)
        return false;
    const QByteArray cookie = request.header("Cookie");
    return cookieValue(cookie, "sessionId") == sessionId().toUtf8()
           && cookieValue(cookie, "rID") == QByteArray("r") + QByteArray::number(session_)
           && request.header("X-qxed-security-token") == securityToken().toUtf8()
           && request.header("X-qxed-api-version") == "6";
}

WebReply EdiscService::refuse()
{
    ++unauthorized_;
    return WebServiceFixture::unauthorized();
}

WebReply EdiscService::signIn(const WebRequest& request)
{
    if (request.header("Authorization") != "IMToken " + token_.toUtf8() || request.hasHeader("Cookie"))
        return refuse();
    clientMetadata_ =
        QJsonDocument::fromJson(QByteArray::fromPercentEncoding(request.header("X-qxed-client-metadata"))).object();
    ++session_;
    ++signIns_;
    WebReply reply = WebReply::text(200, {});
    reply.withHeader("X-qxed-security-token", securityToken().toUtf8());
    reply.withCookie("rID", "r" + QByteArray::number(session_));
    return reply.withCookie("sessionID", sessionId().toUtf8());
}

WebReply EdiscService::createTicket(const WebRequest& request)
{
    if (!authorised(request))
        return refuse();
    if (ticketFailuresLeft_ > 0) {
        --ticketFailuresLeft_;
        return WebReply::text(ticketFailureStatus_, "{}", "application/json");
    }
    const QJsonObject fields =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("send_ticket")).toObject();
    if (fields.value(QStringLiteral("recipient")).toString().isEmpty()
        || fields.value(QStringLiteral("file_name")).toString().isEmpty())
        return WebReply::text(400, "{}", "application/json");
    Ticket ticket;
    ticket.id = QString::number(nextTicket_++);
    ticket.sender = owner_;
    ticket.fields = fields;
    tickets_.append(ticket);
    const QJsonObject answer{
        {QStringLiteral("result"), QJsonObject{{QStringLiteral("send_ticket"), ticketObject(ticket)}}}};
    return WebReply::json(QJsonDocument(answer), 201);
}

WebReply EdiscService::upload(const WebRequest& request)
{
    if (!authorised(request))
        return refuse();
    if (uploadFailuresLeft_ > 0) {
        --uploadFailuresLeft_;
        return WebReply::text(uploadFailureStatus_, {});
    }
    // "<id>,<name>" with the comma escaped, as the outbox names a ticket's file.
    const QString name = request.url.path(QUrl::FullyEncoded).section(QLatin1Char('/'), 4);
    const QString id = name.section(QStringLiteral("%2C"), 0, 0);
    for (Ticket& ticket : tickets_) {
        if (ticket.id != id)
            continue;
        if (QString::number(request.body.size()) != ticket.fields.value(QStringLiteral("file_size")).toString())
            return WebReply::text(400, {});
        ticket.file = request.body;
        ticket.sendStatus = QStringLiteral("upload_completed");
        const QJsonObject metadata = QJsonDocument::fromJson(request.header("X-qxed-metadata")).object();
        QJsonObject entry = metadata;
        entry.insert(QStringLiteral("id"), QStringLiteral("node-%1").arg(id));
        entry.insert(QStringLiteral("version"), 1);
        WebReply reply = WebReply::text(201, {});
        return reply.withHeader("X-Qxed-Metadata",
                                QJsonDocument(entry).toJson(QJsonDocument::Compact).toPercentEncoding());
    }
    return WebReply::text(404, {});
}

} // namespace peer
