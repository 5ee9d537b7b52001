/*
 * Plays an HTTP invitations service with three routes: sending an invitation, fetching a received
 * one with its buttons, and changing an invitation's status. Sent invitations are stored with an
 * open flag, which decides whether a new one counts as a duplicate and whether a status change is
 * accepted. A fault set beforehand replaces the next reply, and each handler asks takeFault for
 * it. Replies from the handlers' normal paths are JSON objects wrapped under "result", errors
 * included.
 */
#include "tests/peer/InvitationsService.h"

#include "tests/peer/TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace peer {

namespace {

// Serves both the route matching and userAndId, so the two agree on the captures:
// "/invitations/user,123/id,7" gives "123" and "7".
const QString kInvitationPath = QStringLiteral("/invitations/user,([^/]+)/id,([^/]+)");

WebReply result(const QJsonObject& object, int status = 200)
{
    return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), object}}), status);
}

// The status defaults to 200, so a caller may have to look for errorMsg in the body to tell a
// failure from a success.
WebReply error(const QString& message, const QJsonObject& extra = {}, int status = 200)
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("errorMsg"), message);
    return result(object, status);
}

// A form field's value, decoded.
QString field(const WebRequest& request, const QString& name)
{
    // Full decoding turns "user%2C123" into "user,123", which lets invite split the value at the
    // comma.
    return request.formFields().queryItemValue(name, QUrl::FullyDecoded);
}

// The path's user and invitation id, decoded.
std::pair<QString, QString> userAndId(const WebRequest& request)
{
    // The pattern is anchored to the whole path; without a match both captures, and so both
    // results, are empty.
    const auto match = QRegularExpression(QRegularExpression::anchoredPattern(kInvitationPath)).match(request.path());
    return {QUrl::fromPercentEncoding(match.captured(1).toUtf8()), QUrl::fromPercentEncoding(match.captured(2).toUtf8())};
}

} // namespace

InvitationsService::InvitationsService(const QString& number, const QString& token)
    : InvitationsService(number, token, TestCertificateAuthority::shared())
{
}

InvitationsService::InvitationsService(const QString& number, const QString& token, const TestCertificateAuthority& authority)
    : fixture_(WebServiceFixture::https(authority)), number_(number)
{
    fixture_->route(QStringLiteral("POST"), QStringLiteral("/invitations.json"),
                    WebServiceFixture::requiringToken(token, [this](const WebRequest& r) { return invite(r); }));
    fixture_->routeMatching(QStringLiteral("GET"), kInvitationPath,
                            WebServiceFixture::requiringToken(token, [this](const WebRequest& r) { return buttons(r); }));
    fixture_->routeMatching(QStringLiteral("PUT"), kInvitationPath,
                            WebServiceFixture::requiringToken(token, [this](const WebRequest& r) { return changeStatus(r); }));
}

InvitationsService::~InvitationsService() = default;

std::optional<WebReply> InvitationsService::takeFault()
{
    // The fault is cleared as it is read, so it affects one request and the next is served
    // normally.
    const Fault fault = fault_;
    fault_ = Fault::None;
    const QJsonObject code{{QStringLiteral("status"), 9}};
    switch (fault) {
    case Fault::None:
        return std::nullopt;
    case Fault::ErrorMessage:
        return error(QStringLiteral("Błąd usługi"), code);
    case Fault::Conflict:
        return error(QStringLiteral("Błąd usługi"), code, 409);
    case Fault::ServerError:
        return WebReply::text(500, "<html>Internal Server Error</html>", "text/html");
    case Fault::NotJson:
        return WebReply::text(200, "<html>maintenance</html>", "text/html");
    }
    return std::nullopt;
}

WebReply InvitationsService::invite(const WebRequest& request)
{
    // A fault ends the request before anything is stored, so a failed invitation is neither listed
    // nor reported to the observer.
    if (const auto fault = takeFault())
        return *fault;
    const QStringList recipient = field(request, QStringLiteral("recipient")).split(u',');
    const QStringList context = field(request, QStringLiteral("context")).split(u',');
    // Both fields need exactly two comma-separated parts: "user,123" is accepted as a recipient,
    // while "user" or "user,1,2" is answered with 400.
    if (recipient.size() != 2 || context.size() != 2 || recipient[0] != QStringLiteral("user"))
        return error(QStringLiteral("Niepoprawne zaproszenie"), {}, 400);
    const bool game = context[0] == QStringLiteral("game");
    for (const Sent& earlier : sent_) {
        // A duplicate is an open invitation with the same recipient and context type; the second
        // part of the context is not compared. A second game invitation to the same user is
        // therefore refused even for another game.
        if (!earlier.open || earlier.recipient != recipient[1] || earlier.contextType != context[0])
            continue;
        if (game)
            return error(QStringLiteral("Zaproszenie istnieje"), {}, 409);
        // Outside games a duplicate is reported with HTTP 200, and the refusal shows only in the
        // body's errorMsg and systemCode.
        return error(QStringLiteral("Zaproszenie istnieje"),
                     {{QStringLiteral("errorData"), QJsonObject{{QStringLiteral("systemCode"), QStringLiteral("4")}}}});
    }
    // The number is taken after all checks, so refused invitations use up none.
    const QString id = QString::number(nextId_++);
    sent_ << Sent{id, recipient[1], context[0], context[1], true};
    WebReply reply = result({{QStringLiteral("invitationId"), id.toLongLong()}});
    // The observer runs before the reply is returned, so a test hears of the invitation ahead of
    // the client. The reply is already built, so closing the invitation from the observer does not
    // alter it.
    if (observer_)
        observer_(sent_.back());
    return reply;
}

// Once closed, an invitation no longer blocks a new one to the same recipient, and later status
// changes to it get 409. An unknown id changes nothing.
void InvitationsService::closeSent(const QString& id)
{
    for (Sent& invitation : sent_)
        if (invitation.id == id)
            invitation.open = false;
}

WebReply InvitationsService::buttons(const WebRequest& request)
{
    if (const auto fault = takeFault())
        return *fault;
    const auto [user, id] = userAndId(request);
    QJsonArray invitations;
    for (const Received& invitation : received_) {
        // An unknown id or another user's number is no error here: the reply is a 200 with an
        // empty list.
        if (invitation.id != id || user != number_)
            continue;
        QJsonArray buttons;
        for (const Button& button : invitation.buttons) {
            QJsonObject params{{QStringLiteral("status"), button.status}};
            // The key is left out altogether when unset, rather than sent as null or an empty
            // string.
            if (button.additionalStatus)
                params.insert(QStringLiteral("additionalStatus"), *button.additionalStatus);
            buttons << QJsonObject{{QStringLiteral("label"), button.label}, {QStringLiteral("params"), params}};
        }
        // The invitation and sender ids are held as text but go out as JSON numbers; text that is
        // not a number would become 0.
        invitations << QJsonObject{
            {QStringLiteral("id"), invitation.id.toLongLong()},
            {QStringLiteral("object"), QJsonObject{{QStringLiteral("id"), invitation.gameId}}},
            {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), invitation.sender.toLongLong()},
                                                   {QStringLiteral("label"), invitation.label}}},
            {QStringLiteral("body"), QJsonObject{{QStringLiteral("message"), invitation.message},
                                                 {QStringLiteral("buttons"), buttons}}}};
    }
    return result({{QStringLiteral("invitations"), invitations}});
}

WebReply InvitationsService::changeStatus(const WebRequest& request)
{
    const auto [user, id] = userAndId(request);
    const QString status = field(request, QStringLiteral("status"));
    // Recorded before the fault check, unlike in invite, so a test also sees attempts that were
    // answered with a fault, or with 404 for an unknown invitation.
    statusChanges_ << StatusChange{user, id, status, field(request, QStringLiteral("additionalStatus"))};
    if (const auto fault = takeFault())
        return *fault;
    // For a sent invitation the user in the path is its recipient; for a received one, below, it
    // has to be this service's own number.
    for (Sent& invitation : sent_)
        if (invitation.id == id && invitation.recipient == user) {
            if (!invitation.open)
                return error(QStringLiteral("Zaproszenie nie istnieje"), {{QStringLiteral("status"), 9}}, 409);
            // Only these two statuses close the invitation, so cancelling twice gives success and
            // then 409. Any other status is echoed back and leaves it open.
            if (status == QStringLiteral("cancelled") || status == QStringLiteral("rejected"))
                invitation.open = false;
            return result({{QStringLiteral("status"), status}});
        }
    // Received invitations have no state changed here, so the same request can be repeated with
    // the same answer.
    for (const Received& invitation : received_)
        if (invitation.id == id && user == number_)
            return result({{QStringLiteral("status"), status}});
    return error(QStringLiteral("Nieznane zaproszenie"), {}, 404);
}

} // namespace peer
