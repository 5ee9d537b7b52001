#pragma once

#include "tests/peer/IMFrame.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace peer {

// What the loopback IM server does between the clients logged in to it (several instances of
// one account among them), written from the protocol's description apart from the client:
// - a text (125) reaches every instance of its receiver as SrvText (126), the sender gets
//   SrvAck (135) and the sender's other instances get SrvForwardedText (130);
// - a read receipt (153) goes to the reader's other instances as SrvForwardedMessageRead (154);
// - a typing record (89) goes to every instance of the contact it names, naming the typist;
// - the contact list (15 ..., 16, or 18) is answered with the listed contacts' statuses (55);
//   13 and 14 add to and remove from the list;
// - an own status (56) goes out as a status record (54) to the account's other instances and
//   to every session that lists the account.
// With setKeepsTextsUntilAcknowledged, a text to an account of the server waits until a session of
// the account acknowledges it (134, ack type 1, with the sequence number it came under): one
// none of whose sessions is open gets it at its next login, in order, and a session that ends
// before acknowledging leaves it waiting for the next (the client drops a repeat by its id).
// Installed on the server on construction; it must not outlive the server.
class MessagesRelay {
public:
    // An account's status as the others see it: its login's, then its last packet 56.
    struct Presence {
        std::uint32_t status = 1; // not available
        std::uint32_t capabilities = 0;
        QByteArray description;
    };
    // A packet the relay delivered that the client must acknowledge.
    struct Delivery {
        IMSession* session = nullptr;
        std::uint32_t type = 0; // 126 or 130
        std::uint32_t seq = 0;
    };

    // A text as the relay hands it on: to every session of its receiver, or, kept for an absent
    // account, at its next login.
    struct RelayedText {
        std::int32_t sender = 0;
        std::int32_t receiver = 0;
        std::uint32_t classFlags = 0;
        std::optional<std::string> text;
        std::optional<std::string> richText;
        std::vector<std::string> links;
        std::uint64_t mid = 0;
        std::uint32_t time = 0;
        // The sequence numbers it went to the receiver's sessions under, in this run.
        std::vector<std::uint32_t> seqs;
    };

    // The acknowledgement type of a text (126) the client read.
    static constexpr std::uint32_t kTextAckType = 1;

    explicit MessagesRelay(IMServer& server);
    MessagesRelay(const MessagesRelay&) = delete;
    MessagesRelay& operator=(const MessagesRelay&) = delete;

    // Online: the account's status; offline: not available.
    Presence presenceOf(std::int32_t number) const;
    // The contact list the session last told, number -> type byte, in wire order.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> contactListOf(const IMSession& session) const;
    const std::vector<Delivery>& deliveries() const { return deliveries_; }
    // The message id given to the last text relayed (0 before the first).
    std::uint64_t lastMessageId() const { return nextMessageId_ - 1; }
    // The conversation id that texts between two accounts carry.
    static std::uint64_t conversationIdOf(std::int32_t a, std::int32_t b)
    {
        return (std::uint64_t(std::uint32_t(std::min(a, b))) << 32) | std::uint32_t(std::max(a, b));
    }
    // The open sessions logged in as `number`, in order of connection.
    std::vector<IMSession*> sessionsOf(std::int32_t number) const;

    // An account with no session that shows a presence all the same (a simulated person):
    // its status goes at once, as a status record, to every session that lists it.
    void setStandInPresence(std::int32_t number, Presence presence);
    // Told of every text relayed: the sender, the receiver and the text.
    void setTextObserver(std::function<void(std::int32_t, std::int32_t, const std::string&)> observer)
    {
        textObserver_ = std::move(observer);
    }
    // A text from an account with no session, delivered to every session of the receiver;
    // whether it went out (false: it could not be numbered or kept).
    bool sendTextFromTo(std::int32_t sender, std::int32_t receiver, const std::string& text);
    // The same with a web address in it, carried as the server carries addresses: the text
    // holds it and an attachment (id 0) has it as its content, so that it shows as a link.
    void sendTextWithLinkFromTo(std::int32_t sender, std::int32_t receiver, const std::string& text,
                                const std::string& link);

    // Texts to an account of the server wait for its acknowledgement (see above); off, a text
    // to an account away is dropped.
    void setKeepsTextsUntilAcknowledged(bool keeps) { keepsTexts_ = keeps; }
    // The texts not yet acknowledged, oldest first; set again when the relay starts on a kept
    // record.
    const std::vector<RelayedText>& waitingTexts() const { return waiting_; }
    void setWaitingTexts(std::vector<RelayedText> texts) { waiting_ = std::move(texts); }
    // Told after a message id was given and after texts began or stopped waiting.
    std::function<void()> onChange;
    // Asked before the id goes out (the record keeps it reserved first); false keeps it back and
    // the text is refused: not handed on, and a session's text not acknowledged.
    std::function<bool(std::uint64_t id)> reserveMessageId;
    // Asked before every text is handed on, a session's or a stand-in's, with its id and time
    // (the archive keeps it first): false refuses it, as an id that cannot be reserved does.
    std::function<bool(const RelayedText&)> keepText;

    // Message ids of the texts relayed from now on start here (ids above 2^63 test that they
    // are kept as unsigned numbers).
    void setNextMessageId(std::uint64_t id) { nextMessageId_ = id; }
    // The attachments every acknowledgement carries from now on: id and content, in order.
    void setAckAttachments(std::vector<std::pair<std::uint64_t, std::string>> attachments)
    {
        ackAttachments_ = std::move(attachments);
    }
    // While holding, acknowledgements wait until released, then go in order to the sender's
    // session open at that time.
    void setHoldsAcks(bool holds) { holdsAcks_ = holds; }
    std::size_t heldAcks() const { return heldAcks_.size(); }
    void releaseHeldAcks();

    // An extended status of `number` ("bot", "botCaps", …; packet 68, one entry) sent at once to
    // every session of `to`.
    void sendExtendedStatus(std::int32_t to, std::uint32_t number, const QByteArray& name, const QByteArray& data,
                            std::uint32_t version = 1);

    // Embedded images, as a simulated person's client keeps and sends them. `holdImage` gives
    // `number` (an account with no session) an image; a text from that person can then carry its
    // descriptor (a formatting block: size and CRC-32), and an image request sent to the person
    // (class flags 4, option 0x04 with the size and CRC-32 of a held image) is answered to every
    // session of the asker with the image in pieces of at most `imagePieceSize` bytes: the first
    // (0x05) with the file name, then continuations (0x06). A request for an image the person
    // does not hold gets no answer.
    void holdImage(std::int32_t number, const QString& fileName, const QByteArray& bytes);
    void setImagePieceSize(qsizetype size) { imagePieceSize_ = size; }
    void sendEmbeddedImageFromTo(std::int32_t sender, std::int32_t receiver, const QByteArray& bytes);
    int imageRequestsAnswered() const { return imageRequestsAnswered_; }
    static std::uint32_t imageCrc32(const QByteArray& bytes);

    // Bodies as the server writes them.
    static std::string unifiedId(std::int32_t number);
    static QByteArray statusRecord(std::uint32_t number, const Presence& presence);
    // A status record carries its description for these status words.
    static bool statusCarriesDescription(std::uint32_t status);

private:
    struct ContactList {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> told;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> pending; // parts of a notification under way
    };

    void onText(IMSession& session, const IMFrame& frame);
    void onMessageRead(IMSession& session, const IMFrame& frame);
    void onTyping(IMSession& session, const IMFrame& frame);
    void onContactListPart(IMSession& session, const IMFrame& frame);
    void onContactChange(IMSession& session, const IMFrame& frame);
    void onStatus(IMSession& session, const IMFrame& frame);
    // Whether the acknowledgement was of a text (126): one of another type is not the relay's.
    bool onAck(IMSession& session, const IMFrame& frame);
    std::optional<std::int32_t> numberOf(const IMSession& session) const;
    // Whether the text was an image request that a held image answered.
    bool answerImageRequest(std::int32_t asker, std::int32_t holder, std::uint32_t classFlags, const std::string& richText);
    void sendRichTextFromTo(std::int32_t sender, std::int32_t receiver, std::uint32_t classFlags, const QByteArray& richText);
    // A text from an account with no session to every session of the receiver (or waiting);
    // whether it went out.
    bool deliverTextFromTo(std::int32_t sender, std::int32_t receiver, std::uint32_t classFlags, const std::string& text,
                           const std::optional<std::string>& richText, const std::vector<std::string>& links = {});
    bool lists(const IMSession& session, std::uint32_t number) const;
    // None when the id cannot be reserved.
    std::optional<std::uint64_t> takeMessageId();
    // The text to every session of its receiver; with none open, kept for it when the receiver
    // is an account of the server and texts wait. False when it is refused (keepText).
    bool handOn(RelayedText text);
    // Gives the sequence number the text went under.
    std::uint32_t sendTo(IMSession& session, const RelayedText& text);
    void deliverWaitingTexts(IMSession& session);

    IMServer& server_;
    std::map<const IMSession*, ContactList> lists_;
    std::map<std::int32_t, Presence> presence_;
    std::map<std::int32_t, Presence> standIns_;
    std::function<void(std::int32_t, std::int32_t, const std::string&)> textObserver_;
    std::vector<Delivery> deliveries_;
    std::uint64_t nextMessageId_ = 1;
    bool keepsTexts_ = false;
    std::vector<RelayedText> waiting_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    std::vector<std::pair<std::uint64_t, std::string>> ackAttachments_;
    bool holdsAcks_ = false;
    std::vector<std::pair<std::int32_t, QByteArray>> heldAcks_; // sender, body
    std::uint32_t nextServerSeq_ = 1000;
    struct HeldImage {
        QString fileName;
        QByteArray bytes;
    };
    std::map<std::int32_t, std::vector<HeldImage>> heldImages_;
    qsizetype imagePieceSize_ = 4000;
    int imageRequestsAnswered_ = 0;
};

} // namespace peer
