// Conference requests of the session: each goes out on the caller's thread (or with the next
// login, when given while the client works its way back to one).
#include "protocol/QXClient.h"

#include "protocol/QXNetwork.h"

// Hands the text straight to the network, not through sendRequest as the requests below do.
qint32 QXClient::sendConferenceMessageAsPlainTextAndHtmlText(quint64 conference, const QString& text,
                                                             const QString& html)
{
    const qint32 sequenceNumber = getUniqueID();
    // Comes before the sending, so that the answer is awaited by the time it can arrive.
    awaitAnswer(sequenceNumber);
    qxNetwork_->sendConferenceMessageAsPlainTextAndHtmlTextWithNumber(conference, text, html, sequenceNumber);
    return sequenceNumber;
}

qint32 QXClient::sendConferenceCreateWithConferenceProperties(const QVariantMap& properties)
{
    // Drawn outside the block, so the caller has the number at once even when the request waits
    // for the next login.
    const qint32 sequenceNumber = getUniqueID();
    // Its answer is owed as a text's is: a link that dies under it is noticed, and the
    // creation heard lost.
    sendRequest(sequenceNumber, [=, this](QXNetwork& network) {
        // Called inside the block because awaitAnswer counts nothing while logged out: for a
        // request held until the next login, a call made earlier would be ignored and a lost
        // answer never reported.
        awaitAnswer(sequenceNumber);
        network.sendConferenceCreateWithConferencePropertiesAndNumber(properties, sequenceNumber);
    });
    return sequenceNumber;
}

// The answer is not put under the time limit: awaitAnswer is not called, so no lost-answer call
// will name this number.
qint32 QXClient::sendConferenceFullStateRequest(quint64 conference)
{
    const qint32 sequenceNumber = getUniqueID();
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceFullStateRequestWithNumber(conference, sequenceNumber);
    });
    return sequenceNumber;
}

qint32 QXClient::sendConferenceInviteUsersWithPrivileges(quint64 conference, const QVariantMap& users)
{
    const qint32 sequenceNumber = getUniqueID();
    // The block copies the conference and the users, since it may run after this method has
    // returned and the caller's map is gone.
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceInviteUsersWithPrivilegesWithNumber(conference, users, sequenceNumber);
    });
    return sequenceNumber;
}

// Closes the conference locally without waiting for the server, even when the request itself is
// held for a later login. If the context or its messages controller is gone, only the request is
// made.
qint32 QXClient::sendConferenceLeave(quint64 conference)
{
    const qint32 sequenceNumber = getUniqueID();
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceLeaveWithNumber(conference, sequenceNumber);
    });
    // The messages controller closes the conference at once, as if another instance had left it.
    if (const auto context = context_.lock())
        if (const auto messages = context->messagesController())
            messages->clientDidReceiveConferenceForwardedLeftForNumber(*this, conference, 0);
    return sequenceNumber;
}

// From here on the caller supplies the sequence number. It is passed on unchanged and nothing is
// returned, so a caller that needs the number later must keep it.
void QXClient::sendConferenceAcceptWithInfoVersionAndNumber(quint64 conference, qint32 infoVersion,
                                                           qint32 sequenceNumber)
{
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceAcceptWithInfoVersionAndNumber(conference, infoVersion, sequenceNumber);
    });
}

void QXClient::sendConferenceRejectWithTypeAndNumber(quint64 conference, quint32 type, qint32 sequenceNumber)
{
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceRejectWithTypeAndNumber(conference, type, sequenceNumber);
    });
}

void QXClient::sendConferenceKickUserWithReasonAndNumber(quint64 conference, qint32 user, const QString& reason,
                                                         qint32 sequenceNumber)
{
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceKickUserWithReasonAndNumber(conference, user, reason, sequenceNumber);
    });
}

void QXClient::sendConferenceChangePrivilegesWithNumber(quint64 conference, const QVariantMap& users,
                                                        qint32 sequenceNumber)
{
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceChangePrivilegesWithNumber(conference, users, sequenceNumber);
    });
}

// Asks the server only: unlike sendConferenceLeave, it does not tell the messages controller
// anything here.
void QXClient::sendConferenceCloseWithSeqNumber(quint64 conference, qint32 sequenceNumber)
{
    sendRequest(sequenceNumber, [=](QXNetwork& network) {
        network.sendConferenceCloseWithSeqNumber(conference, sequenceNumber);
    });
}
