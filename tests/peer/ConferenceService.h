#pragma once

#include "tests/peer/ConferenceRecords.h"
#include "tests/peer/IMFrame.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace peer {

class IMServer;
class IMSession;

// Conferences as the loopback IM server keeps them. Every logged-in session of a member hears
// what happens in the conference:
// - create (71): the creator becomes the owner and only member; 69 answers with the new id.
// - full state (72): 147 with the properties and members, to a member.
// - invite (144): each invited user's sessions get 146; the inviter's other sessions get 149.
// - accept (81): the accepting session gets 147 (the full state, with the accept's sequence
//   number); every other session of the members gets 158 naming the new member.
// - reject (80): the inviter's sessions get 87.
// - leave (82): the leaver's other sessions get 102; the remaining members' sessions get 158
//   with privileges 0. A conference nobody is left in is gone.
// - kick (83), owner only: every member's sessions (the removed one's too) get 82.
// - change privileges (145), owner only: privileges 0 removes a member; every member's
//   sessions (the removed ones' too) get 148.
// - close (88), owner only: every member's sessions get 83, every invited user's 80.
// - conference text (141): every other member's sessions get 136, the sender's other
//   sessions 142, and the sending session an acknowledgement (135, ack type 2) with the
//   message's id. A text from a non-member is answered with 159 (error type 1).
// - after each accepted login, once a test turns it on: 147 for every conference the user is a
//   member of, then 147 for conference 0, which ends the dump.
// With setKeepsTextsUntilAcknowledged, a conference text to a member that is an account of the
// server waits until a session of the member acknowledges it (134, ack type 2, with the sequence
// number it came under): a member none of whose sessions is open gets it at its next login, after
// the conferences (above), and a session that ends before acknowledging leaves it waiting for the
// next (the client drops a repeat by its id).
// A request the server cannot carry out is answered with 71 and one of the ErrorCode values.
class ConferenceService {
public:
    enum ErrorCode : std::uint32_t {
        kErrorNoSuchConference = 1,
        kErrorNotAMember = 2,
        kErrorNotAllowed = 3,
        kErrorNotInvited = 4,
        kErrorNotKept = 5,
    };
    static constexpr std::uint32_t kOwnerPrivileges = 31;
    static constexpr std::uint64_t kFirstConferenceId = 0x100000001ull; // above 2^32 on purpose
    static constexpr std::uint32_t kTextAckType = 2;

    // A conference text to one member as it waits for that member's acknowledgement.
    struct WaitingText {
        std::uint64_t conference = 0;
        std::uint32_t receiver = 0;
        std::uint32_t sender = 0;
        std::uint32_t classFlags = 0;
        std::string text;
        std::uint64_t mid = 0;
        std::uint32_t time = 0;
        // The sequence numbers it went to the receiver's sessions under, in this run.
        std::vector<std::uint32_t> seqs;
    };

    struct Invitation {
        std::uint32_t privileges = 0;
        std::uint32_t inviter = 0;
    };
    struct Conference {
        std::uint64_t id = 0;
        std::uint32_t owner = 0;
        std::uint32_t version = 1;
        std::uint64_t conversationId = 0;
        std::vector<records::Property> properties;
        records::Members members;
        std::map<std::uint32_t, Invitation> invitations;
    };

    explicit ConferenceService(IMServer& server);
    ConferenceService(const ConferenceService&) = delete;
    ConferenceService& operator=(const ConferenceService&) = delete;

    void setSendsFullInfoDumpAfterLogin(bool sends) { sendsFullInfoDump_ = sends; }
    // Conference texts to the server's accounts wait for their acknowledgement (see above).
    void setKeepsTextsUntilAcknowledged(bool keeps) { keepsTexts_ = keeps; }
    // The conference texts not yet acknowledged, oldest first; set again when the server starts
    // on a kept record.
    const std::vector<WaitingText>& waitingTexts() const { return waiting_; }
    void setWaitingTexts(std::vector<WaitingText> texts) { waiting_ = std::move(texts); }
    // Told after texts began or stopped waiting.
    std::function<void()> onWaitingChanged;

    const Conference* conference(std::uint64_t id) const;
    std::vector<std::uint64_t> conferenceIds() const;
    // Texts delivered so far, in order, as (conference, sender, text).
    struct DeliveredText {
        std::uint64_t conference = 0;
        std::uint32_t sender = 0;
        QString text;
    };
    const std::vector<DeliveredText>& texts() const { return texts_; }

    // Simulated people (users with no session): told of each user invited (conference, user)
    // and of each text a session sent (conference, sender, text), a user invited may join as
    // accept does, and a member may say a text, which every member's sessions get as 136.
    std::function<void(std::uint64_t, std::uint32_t)> onInvited;
    std::function<void(std::uint64_t, std::uint32_t, const QString&)> onText;
    // The id the next text or membership notice takes (set when the server starts on a kept
    // record, so that ids never repeat); told after each id given.
    std::uint64_t nextMessageId() const { return nextMessageId_; }
    void setNextMessageId(std::uint64_t id) { nextMessageId_ = id; }
    std::function<void()> onMessageIdGiven;
    // Asked before message ids up to `last` go out (the record keeps them reserved first); false
    // keeps them back: a session's text is refused (not delivered, not acknowledged), a joining
    // refused with an error, and the notices of a change the service cannot refuse are not sent.
    std::function<bool(std::uint64_t last)> reserveMessageIds;
    // Told of the id of each membership notice as it goes out: it names no text, and is no less
    // a message id given.
    std::function<void(std::uint64_t)> onNoticeIdGiven;
    // Asked before each conference text goes out (the archive keeps it first): the conference,
    // the sender, the text, its message id and time. False refuses it, as ids that cannot be
    // reserved do.
    std::function<bool(const Conference&, std::uint32_t, const QString&, std::uint64_t, std::uint32_t)> keepText;
    bool acceptFor(std::uint64_t id, std::uint32_t user);
    // A conference that exists from the start, as the server kept it (its conversation id given
    // here when it has none); one of the same id is replaced.
    void open(Conference conference);
    // A conference gone from the server, without a word to anyone (one an earlier run had closed).
    void remove(std::uint64_t id) { conferences_.erase(id); }
    // The conference and conversation ids the next conference takes (set when the server starts
    // on a kept record, so that no id is given twice).
    std::uint64_t nextConferenceId() const { return nextConferenceId_; }
    std::uint64_t nextConversationId() const { return nextConversationId_; }
    void setNextConferenceIds(std::uint64_t conference, std::uint64_t conversation)
    {
        nextConferenceId_ = conference;
        nextConversationId_ = conversation;
    }
    // Told after a session's request made, changed or ended a conference (invitations too), or a
    // member joined (a conference made: before its ids go to the session).
    std::function<void()> onConferencesChanged;
    // Asked before a new conference's ids (conference and conversation) go out; false: the
    // creation fails (70).
    std::function<bool(std::uint64_t conference, std::uint64_t conversation)> reserveConferenceIds;
    // Asked once a conference is made or changed (an invitation added, taken or turned down, a
    // member joining, leaving or kicked, privileges changed, the conference closed), before
    // anyone hears of it: whether what changed is kept now; false: the change is undone and
    // refused (70 for a creation, else 71 with kErrorNotKept).
    std::function<bool()> keepNow;
    bool say(std::uint64_t id, std::uint32_t user, const QString& text);
    // The user leaves the conference from another device of its own (one with no session here),
    // as leave (82) from that device does: every session of the user gets 102, the remaining
    // members' sessions 158. Whether the user was a member.
    bool leaveFromAnotherDevice(std::uint64_t id, std::uint32_t user);

private:
    // Packet types the service reads (requests) and writes (notices).
    enum Packet : std::uint32_t {
        kCreate = 71, kFullState = 72, kReject = 80, kAccept = 81, kLeave = 82, kKick = 83, kClose = 88,
        kClientAck = 134, kClientText = 141, kInvite = 144, kChangePrivileges = 145,
        kCreated = 69, kCreationFailed = 70, kError = 71, kInviteCancelled = 80, kKicked = 82, kClosed = 83,
        kRejected = 87, kForwardedLeft = 102, kServerAck = 135, kText = 136, kForwardedText = 142, kInvited = 146,
        kFullInfo = 147, kMembershipChanged = 148, kForwardedInvite = 149, kMembership = 158,
    };
    static constexpr std::uint32_t kChangeJoined = 1;
    static constexpr std::uint32_t kChangeLeft = 2;
    static constexpr std::uint32_t kNonMemberTextError = 1;

    void create(IMSession& session, const IMFrame& frame);
    void fullState(IMSession& session, const IMFrame& frame);
    void invite(IMSession& session, const IMFrame& frame);
    void accept(IMSession& session, const IMFrame& frame);
    void reject(IMSession& session, const IMFrame& frame);
    void leave(IMSession& session, const IMFrame& frame);
    // The member leaves; its sessions but `from` (the one that asked, if any) hear it. Whether
    // it left (false: it could not be kept, and nobody heard of it).
    bool removeLeaver(Conference& conference, std::uint32_t user, const IMSession* from, std::uint32_t seq);
    void kick(IMSession& session, const IMFrame& frame);
    void changePrivileges(IMSession& session, const IMFrame& frame);
    void close(IMSession& session, const IMFrame& frame);
    void text(IMSession& session, const IMFrame& frame);
    void sendFullInfoDump(IMSession& session);
    void acknowledge(IMSession& session, const IMFrame& frame);
    void deliverWaitingTexts(IMSession& session);
    // A conference text to one session of its receiver (a member other than its sender), when it
    // is said or again while it waits: gives the sequence number it went under.
    std::uint32_t sendText(IMSession& session, const WaitingText& text, std::uint64_t conversationId);
    bool isAccount(std::uint32_t user) const;
    void tellWaitingChanged();
    // Whether the next `count` message ids may go out.
    bool reserveMessageIdsFor(std::size_t count);
    // None when the id cannot be reserved.
    std::optional<std::uint64_t> takeMessageId();
    void tellChanged();
    // Whether the change just made to the conference `id` is kept (see keepNow); when it is not,
    // the conference is as `before` again (none: it was not there) and nobody hears of it.
    bool kept(std::uint64_t id, std::optional<Conference> before);
    // A text of `user` to every member's sessions but `from`: the others' as 136, the sender's
    // own other sessions as 142, stamped `now`. Gives the message's id; none when no id can be
    // given or the text cannot be kept (nothing goes out).
    std::optional<std::uint64_t> deliver(const Conference& conference, std::uint32_t user, const std::string& text, std::uint32_t classFlags,
                          std::uint32_t now, const IMSession* from);
    // The invitation of `user` taken: a member now, with the privileges it offered; none when
    // `user` was not invited.
    std::optional<Invitation> admit(Conference& conference, std::uint32_t user);

    // The conference a request names, when its sender may act in it; otherwise 71 has answered.
    Conference* memberConference(IMSession& session, std::uint64_t id, std::uint32_t seq, bool ownerOnly = false);
    void sendError(IMSession& session, std::uint64_t id, std::uint32_t seq, ErrorCode code);
    void sendFullState(IMSession& session, const Conference& conference, std::uint32_t seq);
    void sendMembership(const Conference& conference, std::uint32_t user, std::uint32_t initiator,
                        std::uint32_t changeType, std::uint32_t privileges, const IMSession* except);
    // Logged-in sessions of a user, or of every member.
    std::vector<IMSession*> sessionsOf(std::uint32_t user) const;
    std::vector<IMSession*> sessionsOfMembers(const Conference& conference) const;
    static std::optional<std::uint32_t> userOf(const IMSession& session);

    IMServer& server_;
    std::map<std::uint64_t, Conference> conferences_;
    std::uint64_t nextConferenceId_ = kFirstConferenceId;
    std::uint64_t nextConversationId_ = 0x7000000000000001ull;
    std::uint64_t nextMessageId_ = 0x5000000000000001ull;
    std::uint32_t nextServerSeq_ = 70000;
    std::vector<DeliveredText> texts_;
    bool sendsFullInfoDump_ = false;
    bool keepsTexts_ = false;
    std::vector<WaitingText> waiting_;
};

} // namespace peer
