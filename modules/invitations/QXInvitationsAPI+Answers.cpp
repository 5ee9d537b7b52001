// What the invitations service answers, read for the delegate.
#include "modules/invitations/QXInvitationsAPI.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/invitations/QXInvitationsJSON.h"
#include "modules/invitations/QXInvitationsList.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"

#include <QJsonArray>

using qx_invitations::resultOf;
using qx_invitations::textOf;

namespace {

const QString kErrorMsg = QStringLiteral("errorMsg");
// The Polish text is also the key given to fnd::localizedString.
const QString kContactAlreadyInvited = QStringLiteral("Zaproszenie do kontaktu zostało już wysłane!");
const QString kSendingFailed = QStringLiteral("Wystąpił błąd pod czas wysyłania zaproszenia. Spróbuj ponownie za chwilę.");

// For example 0, 200 and 299 pass, while 304 and 500 do not.
bool succeeded(int responseCode)
{
    // Answers read straight from a body (readAnswerForAction) carry no status.
    return responseCode == 0 || (responseCode >= 200 && responseCode < 300);
}

// The service's error text, when the answer has one.
std::optional<QString> errorOf(const std::optional<QJsonObject>& result)
{
    if (!result || !result->contains(kErrorMsg))
        return std::nullopt;
    // The key's presence alone makes the answer an error: a string is taken as it stands, even an
    // empty one, and any other value goes through textOf.
    const QJsonValue error = result->value(kErrorMsg);
    return error.isString() ? error.toString() : textOf(error);
}

} // namespace

// Feeds a body that came by another way into the same handling as a finished connection.
void QXInvitationsAPI::readAnswerForAction(Action action, int responseCode, const QByteArray& body)
{
    // No snapshot was taken at a start here, so the ids are those the client holds now.
    Request request;
    request.action = action;
    request.invitationId = invitationId_;
    request.invitationUser = invitationUser_;
    request.invitationObjectId = invitationObjectId_;
    request.responseCode = responseCode;
    request.receivedData = body;
    responseCode_ = responseCode;
    readAnswer(request);
}

void QXInvitationsAPI::readAnswer(const Request& request)
{
    // The request's own action decides, not invitationsAPIAction_, which a later call may have
    // changed while this request was running.
    switch (request.action) {
    case kInviteToContacts:
        return inviteToContactsFinished(request);
    case kInviteToGame:
        return inviteToGameFinished(request);
    case kChangeStatus:
        return inviteStatusChanged(request);
    case kAnswerButtons:
        return avaibleButtonsForInvitationFinished(request);
    }
}

// Shared end for a broken connection, an oversized answer and an unconfigured service. The body is
// not read, and each action gets one call with the same general text.
void QXInvitationsAPI::transferFailed(const Request& request)
{
    const auto target = delegate();
    if (!target)
        return;
    const QString text = fnd::localizedString(kSendingFailed);
    switch (request.action) {
    case kInviteToContacts:
        return target->inviteToContactsFinishedWithError(text);
    case kInviteToGame:
        return target->inviteToGameFinishedWithError(text);
    case kChangeStatus:
        // The empty QVariant stands for the status that the service would have put in its body.
        return target->inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(text, QVariant(), request.responseCode);
    case kAnswerButtons:
        return target->inviteButtonsReceivedWithError(text);
    }
}

// An answer that is no JSON result, or a failure status without the service's error text, is
// a failure: it is never taken for success.

void QXInvitationsAPI::inviteToGameFinished(const Request& request)
{
    const auto target = delegate();
    // Tested before the body is read: an error text sent along with the 409 would otherwise be
    // reported as an ordinary failure. Nothing is added to the list on this path.
    if (request.responseCode == 409) {
        if (target)
            target->inviteToGameAlreadySend();
        return;
    }
    const auto result = resultOf(request.receivedData);
    // The service's own text wins over the general one, and it makes the answer a failure even
    // under status 200.
    if (const auto error = errorOf(result)) {
        if (target)
            target->inviteToGameFinishedWithError(*error);
        return;
    }
    if (!result || !succeeded(request.responseCode)) {
        if (target)
            target->inviteToGameFinishedWithError(fnd::localizedString(kSendingFailed));
        return;
    }
    // The id is stored and the entry listed before the delegate is told, so a look-up made from
    // its callback already finds the invitation. User and game come from the request's snapshot,
    // as the client's fields may belong to a later call by now. The entry is filed as
    // kPreGameType, the type that rememberAllInvitationsInList removes when that user's rejection
    // arrives.
    invitationId_ = textOf(result->value(QStringLiteral("invitationId")));
    // An entry without an id would be found by the user's look-up and could not be withdrawn.
    if (!invitationId_.isEmpty())
        if (const auto list = invitationsList())
            list->addToListInvitationIdAndObjectIdAndUserIdAndType(invitationId_, request.invitationObjectId,
                                                                   request.invitationUser, QXInvitationsList::kPreGameType);
    if (target)
        target->inviteToGameFinishedSuccessfully();
}

// Unlike the game answer, the service's error text is not passed on: it only marks the failure,
// and one of two local texts is shown.
void QXInvitationsAPI::inviteToContactsFinished(const Request& request)
{
    const auto target = delegate();
    const auto result = resultOf(request.receivedData);
    if (errorOf(result)) {
        // errorOf gave a value, so result is set and may be dereferenced here.
        const QJsonValue errorData = result->value(QStringLiteral("errorData"));
        // toObject() turns a missing or non-object errorData into an empty object, so the look-up
        // needs no check of its own. A systemCode of "4" picks kContactAlreadyInvited, "5" picks
        // kSendingFailed.
        const bool alreadySent = textOf(errorData.toObject().value(QStringLiteral("systemCode"))) == QStringLiteral("4");
        if (target)
            target->inviteToContactsFinishedWithError(fnd::localizedString(alreadySent ? kContactAlreadyInvited : kSendingFailed));
        return;
    }
    if (!result || !succeeded(request.responseCode)) {
        if (target)
            target->inviteToContactsFinishedWithError(fnd::localizedString(kSendingFailed));
        return;
    }
    // Only the id is kept; no entry is added to the list for a contact invitation sent from here.
    invitationId_ = textOf(result->value(QStringLiteral("invitationId")));
    if (target)
        target->inviteToContactsFinishedSuccessfully();
}

void QXInvitationsAPI::inviteStatusChanged(const Request& request)
{
    // Without a delegate there is nothing left to do: this answer changes no state, and a rejected
    // invitation left the list when its request was made.
    const auto target = delegate();
    if (!target)
        return;
    const auto result = resultOf(request.receivedData);
    // The status inside the body goes out as the error code, apart from the HTTP status, which is
    // the last argument.
    if (const auto error = errorOf(result))
        return target->inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(
            *error, result->value(QStringLiteral("status")).toVariant(), request.responseCode);
    if (!result || !succeeded(request.responseCode))
        return target->inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(fnd::localizedString(kSendingFailed),
                                                                               QVariant(), request.responseCode);
    target->inviteStatusChangedSuccessfully();
}

// Checks a fresh answer, caches it and passes it to handlingInviteButtonsDataForInvitationId,
// which reads the buttons. Errors return before the cache is written, so a failed answer is not
// replayed later.
void QXInvitationsAPI::avaibleButtonsForInvitationFinished(const Request& request)
{
    const auto result = resultOf(request.receivedData);
    const auto error = errorOf(result);
    if (error || !result || !succeeded(request.responseCode)) {
        if (const auto target = delegate())
            target->inviteButtonsReceivedWithError(error ? *error : fnd::localizedString(kSendingFailed));
        return;
    }
    const QJsonArray invitations = result->value(QStringLiteral("invitations")).toArray();
    // An answer without an invitation is a success with nothing to show: both values are nullopt,
    // and nothing is cached.
    if (invitations.isEmpty() || !invitations.first().isObject()) {
        if (const auto target = delegate())
            target->inviteButtonsReceivedSuccessfullyWithMessage(std::nullopt, std::nullopt);
        return;
    }
    // The whole body is cached as text under the id it carries itself, so
    // getAvaibleButtonsForInvitation can replay it later without a request.
    const QString id = textOf(invitations.first().toObject().value(QStringLiteral("id")));
    const QString data = QString::fromUtf8(request.receivedData);
    if (const auto list = invitationsList())
        list->setCacheForInvitationWithData(id, data);
    handlingInviteButtonsDataForInvitationId(data, id);
}

// Serves both a fresh answer and a cached body, which is why it parses from text and repeats the
// checks. The id parameter is unused, as the id is read from the data.
void QXInvitationsAPI::handlingInviteButtonsDataForInvitationId(const QString& data, const QString&)
{
    const auto target = delegate();
    const auto result = resultOf(data.toUtf8());
    if (const auto error = errorOf(result)) {
        if (target)
            target->inviteButtonsReceivedWithError(*error);
        return;
    }
    // Data that is no JSON result is handled here like an answer without invitations.
    const QJsonArray invitations = result ? result->value(QStringLiteral("invitations")).toArray() : QJsonArray();
    if (invitations.isEmpty() || !invitations.first().isObject()) {
        if (target)
            target->inviteButtonsReceivedSuccessfullyWithMessage(std::nullopt, std::nullopt);
        return;
    }
    const QJsonObject invitation = invitations.first().toObject();
    const QJsonObject body = invitation.value(QStringLiteral("body")).toObject();
    // A flat list with three entries for each button: label, status, additional status. Two
    // buttons give six entries, the second one's status at index 4.
    QStringList buttons;
    for (const QJsonValue& value : body.value(QStringLiteral("buttons")).toArray()) {
        const QJsonObject button = value.toObject();
        const QJsonObject params = button.value(QStringLiteral("params")).toObject();
        const QString status = textOf(params.value(QStringLiteral("status")));
        // Buttons with other statuses are skipped whole, which keeps the step of three intact.
        if (status != acceptStatus() && status != rejectStatus())
            continue;
        buttons << textOf(button.value(QStringLiteral("label"))) << status
                << textOf(params.value(QStringLiteral("additionalStatus")));
    }
    const QJsonObject sender = invitation.value(QStringLiteral("sender")).toObject();
    // From here the client's fields describe the invitation being shown, whichever one was asked
    // for before.
    invitationId_ = textOf(invitation.value(QStringLiteral("id")));
    invitationObjectId_ = textOf(invitation.value(QStringLiteral("object")).toObject().value(QStringLiteral("id")));
    invitationUser_ = textOf(sender.value(QStringLiteral("id")));

    // The label from the service is the fallback; a name from the profile's own contacts replaces
    // it below.
    QString name = textOf(sender.value(QStringLiteral("label")));
    bool isNumber = false;
    // A sender id such as "abc" or an empty one leaves isNumber false, and the contact look-up is
    // skipped.
    const qint64 number = invitationUser_.toLongLong(&isNumber);
    const auto context = context_.lock();
    if (const auto contacts = isNumber && context ? context->contactsManager() : nullptr) {
        const auto found = contacts->contactWithUin(number);
        if (!found.empty() && found.front())
            name = found.front()->showName();
    }
    // Both values go into one arg() call, so a placeholder inside the name is not expanded: name
    // "A%2" with message "hi" gives "A%2 hi".
    if (target)
        target->inviteButtonsReceivedSuccessfullyWithMessage(
            buttons, QStringLiteral("%1 %2").arg(name, textOf(body.value(QStringLiteral("message")))));
}
