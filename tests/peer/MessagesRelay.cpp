/*
 * Passes texts, read marks, typing notices, statuses and contact lists between the sessions of an
 * IMServer by registering itself for their packet types. A text from a client or a simulated
 * person takes an id in takeMessageId and goes through handOn, which keeps it, sends it to the
 * receiver's open sessions and may queue it until onAck removes it; deliverWaitingTexts sends
 * queued ones again at login. The contact list each session uploads decides which status changes
 * it is sent. Texts, copies and refusals draw on one shared sequence counter, which is what lets
 * an acknowledgement name its text.
 */
#include "tests/peer/MessagesRelay.h"

#include "platform/foundation/Clock.h"
#include "tests/peer/ExtendedStatuses.h"
#include "tests/peer/LoginCheck.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace peer {

namespace {

// The number a unified identifier of the number form names.
std::optional<std::int32_t> relayNumber(const std::string& unified)
{
    // Gives nothing for an alias, and nothing for a number beyond the int range such as
    // "3000000000".
    const auto id = parseUnifiedId(unified);
    if (!id || id->kind != 0)
        return std::nullopt;
    bool ok = false;
    const int number = id->text.toInt(&ok);
    return ok ? std::optional<std::int32_t>(number) : std::nullopt;
}

// False for malformed bytes and also when a required field is missing, so handlers need no
// separate check for that.
template <class Message>
bool relayParse(const IMFrame& frame, Message& message)
{
    return message.ParseFromArray(frame.body.constData(), static_cast<int>(frame.body.size()));
}

std::uint32_t relayNow()
{
    return static_cast<std::uint32_t>(fnd::Clock::shared()->now().toSecsSinceEpoch());
}

} // namespace

MessagesRelay::MessagesRelay(IMServer& server) : server_(server)
{
    server_.setHandler(125, [this](IMSession& s, const IMFrame& f) { onText(s, f); });
    server_.setHandler(153, [this](IMSession& s, const IMFrame& f) { onMessageRead(s, f); });
    server_.setHandler(89, [this](IMSession& s, const IMFrame& f) { onTyping(s, f); });
    for (std::uint32_t type : {15u, 16u, 18u})
        server_.setHandler(type, [this](IMSession& s, const IMFrame& f) { onContactListPart(s, f); });
    for (std::uint32_t type : {13u, 14u})
        server_.setHandler(type, [this](IMSession& s, const IMFrame& f) { onContactChange(s, f); });
    server_.setHandler(56, [this](IMSession& s, const IMFrame& f) { onStatus(s, f); });
    // Acknowledgements of other types go on to the handler set before (the conferences').
    server_.setHandler(134, [this, earlier = server_.handler(134)](IMSession& s, const IMFrame& f) {
        // onAck claims every text acknowledgement, even one that matches nothing, so the earlier
        // handler sees only the rest. That handler is looked up once, when the relay is built, so
        // it must already be set by then.
        if (!onAck(s, f) && earlier)
            earlier(s, f);
    });
    // The observer holds a weak reference to lifetime_ and tests it before touching this, so a
    // login after the relay is gone does nothing.
    std::weak_ptr<int> alive = lifetime_;
    server_.addLoginObserver([this, alive](IMSession& session) {
        if (alive.lock())
            deliverWaitingTexts(session);
    });
}

std::string MessagesRelay::unifiedId(std::int32_t number)
{
    // The inverse of relayNumber: 123 becomes the bytes 00 03 "123", that is kind, digit count and
    // digits.
    const std::string digits = std::to_string(number);
    return std::string(1, '\0') + static_cast<char>(digits.size()) + digits;
}

bool MessagesRelay::statusCarriesDescription(std::uint32_t status)
{
    // Only the low byte counts. Bit 0x04 or 0x20 is enough alone, while 0x08 and 0x10 are needed
    // together: 0x18 carries a description, 0x08 does not.
    const std::uint32_t code = status & 0xFF;
    return (code & 0x04) || (code & 0x20) || ((code & 0x08) && (code & 0x10));
}

QByteArray MessagesRelay::statusRecord(std::uint32_t number, const Presence& presence)
{
    // The record has a 28-byte head: number at 0, status at 4, capabilities at 20 and description
    // length at 24, with zeros between. The description follows, so five bytes of it make a
    // 33-byte record. When it is left out the length must be 0, because onContactListPart joins
    // records end to end and the length is what tells where the next one starts.
    const bool withDescription = statusCarriesDescription(presence.status) && !presence.description.isEmpty();
    QByteArray record(28, '\0');
    qToLittleEndian(number, record.data());
    qToLittleEndian(presence.status, record.data() + 4);
    qToLittleEndian(presence.capabilities, record.data() + 20);
    qToLittleEndian(static_cast<std::uint32_t>(withDescription ? presence.description.size() : 0), record.data() + 24);
    return withDescription ? record + presence.description : record;
}

std::optional<std::int32_t> MessagesRelay::numberOf(const IMSession& session) const
{
    if (!session.account())
        return std::nullopt;
    return session.account()->number;
}

std::vector<IMSession*> MessagesRelay::sessionsOf(std::int32_t number) const
{
    std::vector<IMSession*> out;
    // A session without an account has an empty optional, which equals no number, so it is
    // skipped. The result keeps the server's order, on which releaseHeldAcks relies when it takes
    // the last.
    for (IMSession* session : server_.sessions())
        if (session->isOpen() && numberOf(*session) == number)
            out.push_back(session);
    return out;
}

MessagesRelay::Presence MessagesRelay::presenceOf(std::int32_t number) const
{
    const auto online = sessionsOf(number);
    if (online.empty()) {
        const auto standIn = standIns_.find(number);
        return standIn == standIns_.end() ? Presence{} : standIn->second;
    }
    if (const auto it = presence_.find(number); it != presence_.end())
        return it->second;
    Presence presence;
    if (const auto& login = online.front()->login()) {
        presence.status = login->status();
        presence.capabilities = login->capabilities();
        presence.description = QByteArray::fromStdString(login->description());
    }
    return presence;
}

std::vector<std::pair<std::uint32_t, std::uint8_t>> MessagesRelay::contactListOf(const IMSession& session) const
{
    // Only a completed list is returned; parts still being collected are not in it.
    const auto it = lists_.find(&session);
    return it == lists_.end() ? std::vector<std::pair<std::uint32_t, std::uint8_t>>{} : it->second.told;
}

bool MessagesRelay::lists(const IMSession& session, std::uint32_t number) const
{
    const auto it = lists_.find(&session);
    if (it == lists_.end())
        return false;
    return std::any_of(it->second.told.begin(), it->second.told.end(),
                       [number](const auto& entry) { return entry.first == number; });
}

void MessagesRelay::onText(IMSession& session, const IMFrame& frame)
{
    // A text from a session without an account, or to something other than a number, is dropped
    // without an answer. Refusals are sent only from here on, once there is a text to name.
    const auto sender = numberOf(session);
    CliText text;
    if (!sender || !relayParse(frame, text))
        return;
    const auto receiver = relayNumber(text.receiver());
    if (!receiver)
        return;
    // One that cannot be numbered or kept for good is refused at once: the client marks it not
    // delivered rather than waiting for an acknowledgement that never comes.
    const auto refuse = [&] { session.sendError(IMSession::kTextNotKeptError, nextServerSeq_++, 125, text.seq()); };
    const std::optional<std::uint64_t> mid = takeMessageId();
    if (!mid) {
        refuse();
        return;
    }
    // A text refused further down has already used up its message id, so ids can have gaps.
    const std::uint64_t cid = conversationIdOf(*sender, *receiver);
    const std::uint32_t time = relayNow();
    RelayedText relayed{*sender, *receiver, text.classflags(), std::nullopt, std::nullopt, {}, *mid, time, {}};
    if (text.has_text())
        relayed.text = text.text();
    if (text.has_richtext())
        relayed.richText = text.richtext();
    // Acknowledged, answered and passed on only once it is kept: the client shows an
    // acknowledged text as delivered for good.
    if (!handOn(std::move(relayed))) {
        refuse();
        return;
    }

    // By now handOn has sent the text to the receiver's open sessions, so the observer hears only
    // of texts that were kept.
    if (textObserver_)
        textObserver_(*sender, *receiver, text.has_text() ? text.text() : std::string());
    // Held images stand in for a person who is not connected; a connected receiver gets the
    // request as a normal text and answers for itself. The pieces go out before the request's own
    // acknowledgement.
    if (sessionsOf(*receiver).empty() && text.has_richtext())
        answerImageRequest(*sender, *receiver, text.classflags(), text.richtext());

    SrvAck ack;
    ack.set_acktype(1);
    ack.set_seq(text.seq());
    ack.set_time(time);
    ack.set_mid(*mid);
    ack.set_cid(cid);
    for (const auto& [id, content] : ackAttachments_) {
        Attachment* attachment = ack.add_attachments();
        attachment->set_attachmentid(id);
        attachment->set_content(content);
    }
    // Stored by account number and as finished bytes, not by session, since this session may have
    // ended before the release.
    if (holdsAcks_) {
        heldAcks_.emplace_back(*sender, QByteArray::fromStdString(ack.SerializeAsString()));
    } else {
        session.sendMessage(135, ack);
    }

    // The sender's other open sessions get a copy, each with its own sequence number. Copies are
    // not queued, so a session that opens later does not receive them.
    for (IMSession* other : sessionsOf(*sender)) {
        if (other == &session)
            continue;
        SrvForwardedText forwarded;
        forwarded.set_receiver(unifiedId(*receiver));
        forwarded.set_classflags(text.classflags());
        forwarded.set_seq(nextServerSeq_++);
        forwarded.set_time(time);
        if (text.has_text())
            forwarded.set_text(text.text());
        forwarded.set_mid(*mid);
        forwarded.set_cid(cid);
        deliveries_.push_back({other, 130, forwarded.seq()});
        other->sendMessage(130, forwarded);
    }
}

void MessagesRelay::sendExtendedStatus(std::int32_t to, std::uint32_t number, const QByteArray& name,
                                       const QByteArray& data, std::uint32_t version)
{
    const QByteArray body = ExtendedStatuses::body(0, {{number, {{name, data, version}}}});
    for (IMSession* session : sessionsOf(to))
        session->send(ExtendedStatuses::kPacket, body);
}

void MessagesRelay::releaseHeldAcks()
{
    // The list is emptied before anything is sent. An acknowledgement whose account has no open
    // session is discarded.
    auto held = std::move(heldAcks_);
    heldAcks_.clear();
    for (const auto& [number, body] : held) {
        // A late acknowledgement reaches the account's session open now (a new one after a
        // dropped connection).
        const auto sessions = sessionsOf(number);
        if (!sessions.empty())
            sessions.back()->send(135, body);
    }
}

void MessagesRelay::onMessageRead(IMSession& session, const IMFrame& frame)
{
    const auto reader = numberOf(session);
    CliMessageRead read;
    if (!reader || !relayParse(frame, read))
        return;
    SrvForwardedMessageRead forwarded;
    forwarded.set_msgtype(read.msgtype());
    forwarded.set_mid(read.mid());
    // The mark goes to the reader's own other sessions, not to whoever wrote the message.
    for (IMSession* other : sessionsOf(*reader))
        if (other != &session)
            other->sendMessage(154, forwarded);
}

void MessagesRelay::onTyping(IMSession& session, const IMFrame& frame)
{
    const auto typist = numberOf(session);
    // The body is a 16-bit count and a 32-bit number, six bytes in all. The number names the
    // contact on the way in and the typist on the way out: when 100 types to 200, the packet
    // arrives with 200 and leaves with 100.
    if (!typist || frame.body.size() != 6)
        return;
    const auto count = qFromLittleEndian<std::uint16_t>(frame.body.constData());
    const auto contact = qFromLittleEndian<std::uint32_t>(frame.body.constData() + 2);
    QByteArray body(6, '\0');
    qToLittleEndian(count, body.data());
    qToLittleEndian(static_cast<std::uint32_t>(*typist), body.data() + 2);
    for (IMSession* to : sessionsOf(static_cast<std::int32_t>(contact)))
        to->send(89, body);
}

void MessagesRelay::onContactListPart(IMSession& session, const IMFrame& frame)
{
    // Each entry is a 32-bit number and one type byte. A body that is not a multiple of five is
    // ignored whole, while an empty one is valid and can complete an empty list.
    if (!numberOf(session) || frame.body.size() % 5 != 0)
        return;
    ContactList& list = lists_[&session];
    for (qsizetype at = 0; at < frame.body.size(); at += 5)
        list.pending.emplace_back(qFromLittleEndian<std::uint32_t>(frame.body.constData() + at),
                                  static_cast<std::uint8_t>(frame.body[at + 4]));
    // Type 15 means more parts follow; 16 and 18 complete the list. A 15 with two entries and then
    // a 16 with one give a list of three.
    if (frame.type == 15)
        return;
    // The new list replaces the previous one entirely; it is not merged into it.
    list.told = std::move(list.pending);
    list.pending.clear();
    // Each listed contact gets a record, including those who are not connected, in the order of
    // the list.
    QByteArray statuses;
    for (const auto& [number, type] : list.told)
        statuses += statusRecord(number, presenceOf(static_cast<std::int32_t>(number)));
    session.send(55, statuses);
}

void MessagesRelay::onContactChange(IMSession& session, const IMFrame& frame)
{
    if (!numberOf(session) || frame.body.size() != 5)
        return;
    const auto number = qFromLittleEndian<std::uint32_t>(frame.body.constData());
    // The old entry is removed for both types, so adding a number already listed changes its type
    // and does not duplicate it. Type 14 stops after the removal.
    auto& told = lists_[&session].told;
    told.erase(std::remove_if(told.begin(), told.end(), [number](const auto& e) { return e.first == number; }),
               told.end());
    if (frame.type == 13)
        told.emplace_back(number, static_cast<std::uint8_t>(frame.body[4]));
}

void MessagesRelay::onStatus(IMSession& session, const IMFrame& frame)
{
    const auto number = numberOf(session);
    if (!number || frame.body.size() < 12)
        return;
    Presence presence;
    presence.status = qFromLittleEndian<std::uint32_t>(frame.body.constData());
    presence.capabilities = qFromLittleEndian<std::uint32_t>(frame.body.constData() + 4);
    // Twelve bytes of status, capabilities and length come before the description, so a 17-byte
    // body must state a length of 5. The size check above keeps the subtraction from going
    // negative, and a mismatch leaves the stored presence unchanged.
    const auto length = qFromLittleEndian<std::uint32_t>(frame.body.constData() + 8);
    if (length != static_cast<std::uint64_t>(frame.body.size() - 12))
        return;
    presence.description = frame.body.mid(12);
    presence_[*number] = presence;
    const QByteArray record = statusRecord(static_cast<std::uint32_t>(*number), presence);
    // Told are the account's own other sessions and those whose contact list names the number; the
    // session that sent the change is left out.
    for (IMSession* to : server_.sessions()) {
        if (to == &session || !to->isOpen() || !numberOf(*to))
            continue;
        if (numberOf(*to) == number || lists(*to, static_cast<std::uint32_t>(*number)))
            to->send(54, record);
    }
}

void MessagesRelay::setStandInPresence(std::int32_t number, Presence presence)
{
    // Stored before it is announced, so that contact lists completed later find it through
    // presenceOf.
    standIns_[number] = presence;
    const QByteArray record = statusRecord(static_cast<std::uint32_t>(number), presence);
    for (IMSession* to : server_.sessions())
        if (to->isOpen() && numberOf(*to) && lists(*to, static_cast<std::uint32_t>(number)))
            to->send(54, record);
}

bool MessagesRelay::sendTextFromTo(std::int32_t sender, std::int32_t receiver, const std::string& text)
{
    // True once the text has an id and is kept, whether or not the receiver is connected.
    return deliverTextFromTo(sender, receiver, 0, text, std::nullopt);
}

void MessagesRelay::sendTextWithLinkFromTo(std::int32_t sender, std::int32_t receiver, const std::string& text,
                                           const std::string& link)
{
    deliverTextFromTo(sender, receiver, 0, text, std::nullopt, {link});
}

// ---- Embedded images of simulated people ----

std::uint32_t MessagesRelay::imageCrc32(const QByteArray& bytes)
{
    // The inner call with a null buffer returns zlib's starting value for the checksum.
    return std::uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

void MessagesRelay::holdImage(std::int32_t number, const QString& fileName, const QByteArray& bytes)
{
    heldImages_[number].push_back({fileName, bytes});
}

void MessagesRelay::sendEmbeddedImageFromTo(std::int32_t sender, std::int32_t receiver, const QByteArray& bytes)
{
    // A formatting block of one entry: the entry's marker byte says it describes an image.
    QByteArray block(16, '\0');
    // The 16-bit length 13 counts the bytes after it, 3 to 15. The marker sits at 5, the image
    // size at 8 and its CRC at 12. The image itself is not included: the receiver asks for it by
    // size and CRC, and gets it only if holdImage was given the same bytes for the sender.
    block[0] = char(0x02);
    qToLittleEndian(std::uint16_t(13), block.data() + 1);
    block[5] = char(0x80);
    qToLittleEndian(std::uint32_t(bytes.size()), block.data() + 8);
    qToLittleEndian(imageCrc32(bytes), block.data() + 12);
    sendRichTextFromTo(sender, receiver, 8, block);
}

bool MessagesRelay::answerImageRequest(std::int32_t asker, std::int32_t holder, std::uint32_t classFlags,
                                       const std::string& richText)
{
    // A request has flag 4 set and starts with 0x04, the size and the CRC, nine bytes together.
    // Anything else is an ordinary rich text.
    if (!(classFlags & 4) || richText.size() < 9 || std::uint8_t(richText[0]) != 0x04)
        return false;
    const auto size = qFromLittleEndian<std::uint32_t>(richText.data() + 1);
    const auto crc = qFromLittleEndian<std::uint32_t>(richText.data() + 5);
    const auto held = heldImages_.find(holder);
    if (held == heldImages_.end())
        return false;
    for (const HeldImage& image : held->second) {
        if (std::uint32_t(image.bytes.size()) != size || imageCrc32(image.bytes) != crc)
            continue;
        // Each piece repeats the kind, the full image size and the CRC, so it can be matched to
        // its image. The first has kind 0x05 and also the file name with a closing zero byte;
        // later ones have 0x06.
        const auto header = [&](char kind) {
            QByteArray option(9, '\0');
            option[0] = kind;
            qToLittleEndian(size, option.data() + 1);
            qToLittleEndian(crc, option.data() + 5);
            return option;
        };
        // At least one byte, or the loop would not advance. With pieces of 1000, an image of 2500
        // bytes goes out as 1000, 1000 and 500.
        const qsizetype piece = std::max<qsizetype>(1, imagePieceSize_);
        for (qsizetype from = 0; from < image.bytes.size(); from += piece) {
            QByteArray option = header(from == 0 ? char(0x05) : char(0x06));
            if (from == 0)
                option += image.fileName.toUtf8() + QByteArray(1, '\0');
            sendRichTextFromTo(holder, asker, 8, option + image.bytes.mid(from, piece));
        }
        ++imageRequestsAnswered_;
        return true;
    }
    return false;
}

void MessagesRelay::sendRichTextFromTo(std::int32_t sender, std::int32_t receiver, std::uint32_t classFlags,
                                       const QByteArray& richText)
{
    // The plain text is empty but present, so the packet still has its text field.
    deliverTextFromTo(sender, receiver, classFlags, std::string(), richText.toStdString());
}

bool MessagesRelay::deliverTextFromTo(std::int32_t sender, std::int32_t receiver, std::uint32_t classFlags,
                                      const std::string& text, const std::optional<std::string>& richText,
                                      const std::vector<std::string>& links)
{
    const std::optional<std::uint64_t> mid = takeMessageId();
    // False when no id could be taken or the text was not kept; in both cases nothing has been
    // sent.
    return mid && handOn({sender, receiver, classFlags, text, richText, links, *mid, relayNow(), {}});
}

std::optional<std::uint64_t> MessagesRelay::takeMessageId()
{
    // A refused reservation leaves the counter alone, so the same id is offered next time.
    if (reserveMessageId && !reserveMessageId(nextMessageId_))
        return std::nullopt;
    const std::uint64_t mid = nextMessageId_++;
    // Called after the increment, so a listener that saves the state sees the next unused id.
    if (onChange)
        onChange();
    return mid;
}

bool MessagesRelay::handOn(RelayedText text)
{
    // Must come before any sending: once a session has the text, a refusal could not take it back.
    if (keepText && !keepText(text))
        return false;
    // Each session gets its own sequence number and all of them are noted, so an acknowledgement
    // from any one of them is recognised.
    for (IMSession* to : sessionsOf(text.receiver))
        text.seqs.push_back(sendTo(*to, text));
    if (!keepsTexts_)
        return true;
    const auto& accounts = server_.accounts();
    // A number without an account cannot log in to acknowledge, so its text would wait forever.
    if (std::none_of(accounts.cbegin(), accounts.cend(), [&](const IMAccount& a) { return a.number == text.receiver; }))
        return true;
    // Handed to a session or not, it waits for an acknowledgement: the session may be gone
    // before it reads the text.
    waiting_.push_back(std::move(text));
    if (onChange)
        onChange();
    return true;
}

std::uint32_t MessagesRelay::sendTo(IMSession& session, const RelayedText& text)
{
    SrvText delivered;
    delivered.set_sender(unifiedId(text.sender));
    delivered.set_classflags(text.classFlags);
    // Each sending takes a new sequence number, while the message id and time stay those of the
    // text, so one sent again at a later login is still the same message.
    delivered.set_seq(nextServerSeq_++);
    delivered.set_time(text.time);
    // A field is set only when the text has it; an empty string is still set.
    if (text.text)
        delivered.set_text(*text.text);
    if (text.richText)
        delivered.set_richtext(*text.richText);
    delivered.set_mid(text.mid);
    delivered.set_cid(conversationIdOf(text.sender, text.receiver));
    for (const std::string& link : text.links) {
        Attachment* attachment = delivered.add_attachments();
        attachment->set_attachmentid(0);
        attachment->set_content(link);
    }
    deliveries_.push_back({&session, 126, delivered.seq()});
    session.sendMessage(126, delivered);
    return delivered.seq();
}

void MessagesRelay::deliverWaitingTexts(IMSession& session)
{
    // The new number is added to those of earlier sendings, so an acknowledgement of any of them
    // still counts.
    const auto number = numberOf(session);
    if (!number)
        return;
    // They stay on the list until acknowledged: a session that ends first leaves them for the
    // next.
    for (RelayedText& text : waiting_)
        if (text.receiver == *number)
            text.seqs.push_back(sendTo(session, text));
}

bool MessagesRelay::onAck(IMSession& session, const IMFrame& frame)
{
    const auto number = numberOf(session);
    CliAck ack;
    // False hands the packet to the earlier handler. From here on the result is true even when
    // nothing matches, such as for a repeated acknowledgement.
    if (!relayParse(frame, ack) || ack.acktype() != kTextAckType)
        return false;
    if (!number)
        return true;
    // Sequence numbers are the relay's own, one per text sent: the one acknowledged names it.
    const auto acknowledged = std::find_if(waiting_.begin(), waiting_.end(), [&](const RelayedText& text) {
        // The receiver is compared too, so one account cannot acknowledge a text meant for
        // another.
        return text.receiver == *number && std::find(text.seqs.cbegin(), text.seqs.cend(), ack.seq()) != text.seqs.cend();
    });
    if (acknowledged == waiting_.end())
        return true;
    // One acknowledgement is enough: if the text went to two sessions as 5 and 6, either number
    // removes it for both.
    waiting_.erase(acknowledged);
    if (onChange)
        onChange();
    return true;
}

} // namespace peer
