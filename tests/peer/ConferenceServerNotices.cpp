/*
 * Sends the packets a test wants from the loopback IM server outside conversations, and answers
 * the texts to phones that clients send. The constructor hooks into the server twice, once for
 * incoming texts and once for logins, and the other sends run when a test calls them. Events,
 * errors, texts from phones and forwarded copies draw their sequence numbers from one counter, so
 * a number identifies one packet across these kinds. Message and conversation ids have counters of
 * their own, shared by texts in both directions.
 */
#include "tests/peer/ConferenceServerNotices.h"

#include "platform/foundation/Clock.h"
#include "protocol/qxprotocol.pb.h"
#include "tests/peer/ConferenceRecords.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

namespace peer {

namespace {

enum : std::uint32_t {
    kNoticesServerEvent = 132,
    kNoticesServerAck = 135,
    kNoticesAccessToken = 140,
    kNoticesAccountSettings = 155,
    kNoticesServerError = 159,
    kNoticesSms = 163,
    kNoticesForwardedSms = 165,
    kNoticesClientSms = 166,
};

std::uint32_t serverNoticesNow()
{
    return static_cast<std::uint32_t>(fnd::Clock::shared()->now().toSecsSinceEpoch());
}

} // namespace

ConferenceServerNotices::ConferenceServerNotices(IMServer& server) : server_(server)
{
    // Both callbacks capture this, so the object must be alive whenever the server runs them.
    server_.setHandler(kNoticesClientSms, [this](IMSession& session, const IMFrame& frame) { receiveSms(session, frame); });
    server_.addLoginObserver([this](IMSession& session) {
        // Checked at each login, not at registration, so a token set later still takes effect for
        // the logins that follow.
        if (accessToken_)
            sendLoginNotices(session);
    });
}

void ConferenceServerNotices::sendLoginNotices(IMSession& session)
{
    SrvAccessToken token;
    token.set_accesstoken(accessToken_.value_or(QString()).toStdString());
    session.sendMessage(kNoticesAccessToken, token);
    SrvAccountSettings settings;
    for (const auto& [key, value] : settings_) {
        AccountSetting* setting = settings.add_settings();
        setting->set_key(key.toStdString());
        setting->set_value(value.toStdString());
    }
    // An empty list has an empty body, which the client never reads: say nothing then.
    if (!settings_.empty())
        session.sendMessage(kNoticesAccountSettings, settings);
}

std::uint32_t ConferenceServerNotices::sendEvent(IMSession& session, std::uint32_t eventType, const QByteArray& data,
                                                 std::optional<QString> genericType,
                                                 std::optional<std::uint64_t> eventId)
{
    SrvEvent event;
    event.set_eventtype(eventType);
    event.set_seq(nextServerSeq_++);
    event.set_data(data.toStdString());
    if (genericType)
        event.set_generictype(genericType->toStdString());
    if (eventId)
        event.set_eventid(*eventId);
    session.sendMessage(kNoticesServerEvent, event);
    // Read back from the packet, because the counter has already moved on to the next number.
    return event.seq();
}

std::uint32_t ConferenceServerNotices::sendError(IMSession& session, std::uint32_t errorType, std::uint32_t messageType,
                                                 std::uint32_t messageSeq, const std::vector<std::int32_t>& users,
                                                 std::optional<QByteArray> data)
{
    SrvError error;
    error.set_errortype(errorType);
    error.set_seq(nextServerSeq_++);
    error.set_msgtype(messageType);
    error.set_msgseq(messageSeq);
    // Each user goes out as a zero byte, the digit count and the digits: 123 becomes the five
    // bytes 0, 3, '1', '2', '3'.
    for (std::int32_t user : users)
        error.add_users(records::unifiedIdOfNumber(user));
    // Without data the field stays unset, which differs from sending it empty.
    if (data)
        error.set_data(data->toStdString());
    session.sendMessage(kNoticesServerError, error);
    return error.seq();
}

std::uint32_t ConferenceServerNotices::sendSmsFromPhone(IMSession& session, const QString& phoneNumber,
                                                        const QString& text, std::optional<std::int32_t> fromNumber)
{
    SrvSms sms;
    InterlocutorWithPhone* sender = sms.mutable_sender();
    sender->set_type(3);
    if (fromNumber)
        sender->set_userid(records::unifiedIdOfNumber(*fromNumber));
    sender->set_phonenumber(phoneNumber.toStdString());
    sms.set_classflags(8);
    sms.set_seq(nextServerSeq_++);
    sms.set_time(serverNoticesNow());
    sms.set_text(text.toStdString());
    sms.set_mid(nextMessageId_++);
    sms.set_cid(nextConversationId_++);
    session.sendMessage(kNoticesSms, sms);
    return sms.seq();
}

// Matches sessions by account number and skips closed ones and those not logged in. A session
// without an account has no others, so the result is empty.
std::vector<IMSession*> ConferenceServerNotices::otherSessionsOf(const IMSession& session) const
{
    std::vector<IMSession*> out;
    if (!session.account())
        return out;
    for (IMSession* other : server_.sessions())
        if (other != &session && other->isOpen() && other->account() &&
            other->account()->number == session.account()->number)
            out.push_back(other);
    return out;
}

void ConferenceServerNotices::receiveSms(IMSession& session, const IMFrame& frame)
{
    CliSms request;
    // Partial parsing accepts a text that lacks required fields, so the error below can still
    // quote its sequence number. A body that can't be decoded at all is dropped without an answer.
    if (!request.ParsePartialFromArray(frame.body.constData(), static_cast<int>(frame.body.size())))
        return;
    if (!request.IsInitialized()) {
        sendError(session, kMalformedSmsError, kNoticesClientSms, request.seq(), {});
        return;
    }
    const QString phoneNumber = QString::fromStdString(request.receiver().phonenumber());
    // Recorded only after the check above, so malformed texts never show up in smsSent().
    smsSent_.emplace_back(phoneNumber, QString::fromStdString(request.text()));
    // Taken once, before anything is sent, so that the acknowledgement and every copy carry the
    // same ids and time.
    const std::uint64_t messageId = nextMessageId_++;
    const std::uint64_t conversationId = nextConversationId_++;
    const std::uint32_t now = serverNoticesNow();

    SrvAck ack;
    ack.set_acktype(kSmsAckType);
    // Echoes the client's own number, so the sender can match the answer to its request; the
    // server's counter is not used.
    ack.set_seq(request.seq());
    ack.set_time(now);
    ack.set_mid(messageId);
    ack.set_cid(conversationId);
    session.sendMessage(kNoticesServerAck, ack);

    for (IMSession* other : otherSessionsOf(session)) {
        SrvForwardedSms copy;
        *copy.mutable_receiver() = request.receiver();
        copy.set_classflags(request.classflags());
        // Each copy takes a fresh server number. If the first text has seq 7 and two other
        // sessions are open, the acknowledgement carries 7 and the copies 90000 and 90001,
        // provided nothing else was sent before.
        copy.set_seq(nextServerSeq_++);
        copy.set_time(now);
        copy.set_text(request.text());
        copy.set_mid(messageId);
        copy.set_cid(conversationId);
        other->sendMessage(kNoticesForwardedSms, copy);
    }
}

} // namespace peer
