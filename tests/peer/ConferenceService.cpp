/*
 * Runs group conferences for the test IM server: it answers client requests, changes the
 * conferences held in memory and tells the sessions concerned. The constructor registers one
 * handler per request type, and each handler parses its frame, finds the conference and checks the
 * sender's right to act. Changes follow one pattern: copy the conference, alter it, ask kept()
 * whether the change stands, and send notices only then, so a refused change is undone unheard.
 * Texts run through deliver(), which numbers them, offers them to the archive, sends them and may
 * leave them in the waiting list until acknowledged. Server sequence numbers and message ids come
 * from counters shared by texts and notices.
 */
#include "tests/peer/ConferenceService.h"

#include "platform/foundation/Clock.h"
#include "protocol/qxprotocol.pb.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace peer {

namespace {

// Seconds since the epoch, narrowed to the 32 bits that the time fields of the messages use.
std::uint32_t conferenceServiceNow()
{
    return static_cast<std::uint32_t>(fnd::Clock::shared()->now().toSecsSinceEpoch());
}

} // namespace

// The handlers and the login observer capture this, so the service has to stay at its address and
// outlive their use by the server.
ConferenceService::ConferenceService(IMServer& server) : server_(server)
{
    // Turns a member function into a handler the server can call; both the object and the function
    // pointer are captured by value.
    const auto bind = [this](void (ConferenceService::*handler)(IMSession&, const IMFrame&)) {
        return [this, handler](IMSession& session, const IMFrame& frame) { (this->*handler)(session, frame); };
    };
    server_.setHandler(kCreate, bind(&ConferenceService::create));
    server_.setHandler(kFullState, bind(&ConferenceService::fullState));
    server_.setHandler(kInvite, bind(&ConferenceService::invite));
    server_.setHandler(kAccept, bind(&ConferenceService::accept));
    server_.setHandler(kReject, bind(&ConferenceService::reject));
    server_.setHandler(kLeave, bind(&ConferenceService::leave));
    server_.setHandler(kKick, bind(&ConferenceService::kick));
    server_.setHandler(kChangePrivileges, bind(&ConferenceService::changePrivileges));
    server_.setHandler(kClose, bind(&ConferenceService::close));
    server_.setHandler(kClientText, bind(&ConferenceService::text));
    // The relay of one-to-one texts, set up later, passes on the acknowledgements of other types.
    server_.setHandler(kClientAck, bind(&ConferenceService::acknowledge));
    // The order matters: the conferences go first, so that a waiting text reaches a client that
    // has already been told of the conference it belongs to.
    server_.addLoginObserver([this](IMSession& session) {
        sendFullInfoDump(session);
        deliverWaitingTexts(session);
    });
}

// Whether the server has an account with this number. Only texts to accounts are put on the
// waiting list, since a simulated person without one would never log in to acknowledge them.
bool ConferenceService::isAccount(std::uint32_t user) const
{
    const auto& accounts = server_.accounts();
    return std::any_of(accounts.cbegin(), accounts.cend(), [&](const IMAccount& a) { return a.number == std::int32_t(user); });
}

void ConferenceService::tellWaitingChanged()
{
    if (onWaitingChanged)
        onWaitingChanged();
}

// Each call takes a fresh sequence number but repeats the text's message id and original time.
// That lets a client recognise a repeat by its id, while the acknowledgement still points to this
// particular sending. The conversation id is passed in because a waiting text does not store it.
std::uint32_t ConferenceService::sendText(IMSession& session, const WaitingText& text, std::uint64_t conversationId)
{
    SrvConferenceText delivered;
    delivered.set_sender(records::unifiedIdOfNumber(static_cast<std::int32_t>(text.sender)));
    delivered.set_classflags(text.classFlags);
    delivered.set_seq(nextServerSeq_++);
    delivered.set_time(text.time);
    delivered.set_text(text.text);
    delivered.set_mid(text.mid);
    delivered.set_confid(text.conference);
    delivered.set_cid(conversationId);
    session.sendMessage(kText, delivered);
    return delivered.seq();
}

void ConferenceService::deliverWaitingTexts(IMSession& session)
{
    // A session without an account has no receiver to match, so nothing is dropped or sent.
    const auto user = userOf(session);
    if (!user)
        return;
    // A text of a conference gone, or one the receiver left, no longer waits.
    const auto gone = std::erase_if(waiting_, [&](const WaitingText& text) {
        // Only this user's texts are dropped here. The sending loop below relies on it: it
        // dereferences the conference of each remaining text of the user without a null check.
        const Conference* in = conference(text.conference);
        return text.receiver == *user && (!in || !in->members.count(*user));
    });
    // They stay on the list until acknowledged: a session that ends first leaves them for the
    // next.
    for (WaitingText& text : waiting_)
        if (text.receiver == *user)
            text.seqs.push_back(sendText(session, text, conference(text.conference)->conversationId));
    // Sending again is not reported, because only the sequence numbers changed; the listener hears
    // only when texts left the list.
    if (gone > 0)
        tellWaitingChanged();
}

// Takes a text off the waiting list once a session of its receiver confirms it. Acknowledgements
// of other types, and those that cannot be parsed, are ignored here.
void ConferenceService::acknowledge(IMSession& session, const IMFrame& frame)
{
    CliAck ack;
    const auto user = userOf(session);
    if (!user || !ack.ParseFromArray(frame.body.constData(), static_cast<int>(frame.body.size()))
        || ack.acktype() != kTextAckType)
        return;
    // Sequence numbers are the service's own, one per text sent: the one acknowledged names it.
    const auto acknowledged = std::find_if(waiting_.begin(), waiting_.end(), [&](const WaitingText& text) {
        // A text has one sequence number per session it was sent to and gains more at later
        // logins; any one of them settles it. If it went to two sessions as 70000 and 70001,
        // acknowledging 70001 removes the entry, and a later 70000 finds nothing. Checking the
        // receiver keeps one user from settling another's text.
        return text.receiver == *user && std::find(text.seqs.cbegin(), text.seqs.cend(), ack.seq()) != text.seqs.cend();
    });
    if (acknowledged == waiting_.end())
        return;
    waiting_.erase(acknowledged);
    tellWaitingChanged();
}

// Sends the login dump when a test has turned it on. Sequence number 0 marks states that answer no
// request.
void ConferenceService::sendFullInfoDump(IMSession& session)
{
    const auto user = userOf(session);
    if (!user || !sendsFullInfoDump_)
        return;
    for (const auto& [id, conference] : conferences_)
        if (conference.members.count(*user))
            sendFullState(session, conference, 0);
    // The end marker is a default conference, whose id is already 0; the version has to be cleared
    // by hand because it starts at 1. It is sent even when the user is in no conference.
    Conference end;
    end.version = 0;
    sendFullState(session, end, 0);
}

// The pointer leads into the map: it survives changes to other conferences, but not the removal of
// this one.
const ConferenceService::Conference* ConferenceService::conference(std::uint64_t id) const
{
    const auto it = conferences_.find(id);
    return it == conferences_.end() ? nullptr : &it->second;
}

std::vector<std::uint64_t> ConferenceService::conferenceIds() const
{
    std::vector<std::uint64_t> ids;
    for (const auto& [id, conference] : conferences_)
        ids.push_back(id);
    return ids;
}

// None until the session has logged in to an account; the callers use this as their login check.
std::optional<std::uint32_t> ConferenceService::userOf(const IMSession& session)
{
    if (!session.account())
        return std::nullopt;
    return static_cast<std::uint32_t>(session.account()->number);
}

std::vector<IMSession*> ConferenceService::sessionsOf(std::uint32_t user) const
{
    return server_.openSessionsOf(std::int32_t(user));
}

// Reads the member list as it stands at the call. Handlers that remove members therefore call it
// before the removal if the removed ones are to be told.
std::vector<IMSession*> ConferenceService::sessionsOfMembers(const Conference& conference) const
{
    std::vector<IMSession*> out;
    for (const auto& [user, privileges] : conference.members)
        for (IMSession* session : sessionsOf(user))
            out.push_back(session);
    return out;
}

void ConferenceService::sendError(IMSession& session, std::uint64_t id, std::uint32_t seq, ErrorCode code)
{
    session.send(kError, records::Writer().u64(id).u32(seq).u32(code).bytes());
}

// The checks run in a fixed order: the conference exists, the sender is a member, and then, if
// asked, is its owner. On null the error has already gone out, so callers simply return. On
// success the session surely has a user, which is why callers dereference userOf() without testing
// it.
ConferenceService::Conference* ConferenceService::memberConference(IMSession& session, std::uint64_t id,
                                                                   std::uint32_t seq, bool ownerOnly)
{
    const auto it = conferences_.find(id);
    if (it == conferences_.end()) {
        sendError(session, id, seq, kErrorNoSuchConference);
        return nullptr;
    }
    const auto user = userOf(session);
    if (!user || !it->second.members.count(*user)) {
        sendError(session, id, seq, kErrorNotAMember);
        return nullptr;
    }
    if (ownerOnly && it->second.owner != *user) {
        sendError(session, id, seq, kErrorNotAllowed);
        return nullptr;
    }
    return &it->second;
}

// The sequence number echoes the request being answered, or is 0 in the login dump.
void ConferenceService::sendFullState(IMSession& session, const Conference& conference, std::uint32_t seq)
{
    session.send(kFullInfo, records::Writer()
                                .u64(conference.id)
                                .u32(seq)
                                .u32(conference.version)
                                .properties(conference.properties)
                                .members(conference.members)
                                .bytes());
}

// Tells the members' sessions, except one, that a user joined or left. The conference passed in
// decides who hears it, so a joiner must already be in it and a leaver already out.
void ConferenceService::sendMembership(const Conference& conference, std::uint32_t user, std::uint32_t initiator,
                                       std::uint32_t changeType, std::uint32_t privileges, const IMSession* except)
{
    std::vector<IMSession*> sessions = sessionsOfMembers(conference);
    // A null exception matches no session, so then nobody is left out.
    std::erase(sessions, except);
    // The ids for the whole batch are reserved up front, so the notices go out to all these
    // sessions or to none. With no sessions left nothing is asked.
    if (!reserveMessageIdsFor(sessions.size()))
        return;
    for (IMSession* session : sessions) {
        SrvConferenceMembership notice;
        notice.set_userid(records::unifiedIdOfNumber(static_cast<std::int32_t>(user)));
        notice.set_initiatorid(records::unifiedIdOfNumber(static_cast<std::int32_t>(initiator)));
        notice.set_changetype(changeType);
        notice.set_time(conferenceServiceNow());
        notice.set_privilege(privileges);
        notice.set_version(conference.version);
        notice.set_seq(nextServerSeq_++);
        // Each session's notice has a message id of its own. Dereferencing without a check relies
        // on the batch reservation above: takeMessageId() asks again for an id within it, and
        // reserveMessageIds must grant that again.
        const std::uint64_t mid = *takeMessageId();
        notice.set_mid(mid);
        if (onNoticeIdGiven)
            onNoticeIdGiven(mid);
        notice.set_confid(conference.id);
        notice.set_cid(conference.conversationId);
        session->sendMessage(kMembership, notice);
    }
}

void ConferenceService::create(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    // Read first because the failure replies below carry it too.
    const std::uint32_t seq = request.u32();
    std::vector<records::Property> properties = request.properties();
    const auto user = userOf(session);
    if (!request.ok() || !user) {
        session.send(kCreationFailed, records::Writer().u32(seq).bytes());
        return;
    }
    // Both ids are offered for reservation before the counters move, so a refusal uses up neither.
    if (reserveConferenceIds && !reserveConferenceIds(nextConferenceId_, nextConversationId_)) {
        session.send(kCreationFailed, records::Writer().u32(seq).bytes());
        return;
    }
    Conference conference;
    conference.id = nextConferenceId_++;
    conference.owner = *user;
    conference.conversationId = nextConversationId_++;
    conference.properties = std::move(properties);
    conference.members[*user] = kOwnerPrivileges;
    // Copied out because the conference is moved into the map on the next line, and the id is
    // still needed for keeping it and for the reply.
    const std::uint64_t id = conference.id;
    conferences_[id] = std::move(conference);
    // The conference is kept before it is said made: a client that was told of it sends to it
    // from then on, and a restart must still have it. Its ids stay reserved all the same.
    if (!kept(id, std::nullopt)) {
        session.send(kCreationFailed, records::Writer().u32(seq).bytes());
        return;
    }
    session.send(kCreated, records::Writer().u64(id).u32(seq).bytes());
}

// A request that cannot be parsed is dropped without an answer; one from a non-member gets the
// error from memberConference().
void ConferenceService::fullState(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    if (!request.ok())
        return;
    if (const Conference* conference = memberConference(session, id, seq))
        sendFullState(session, *conference, seq);
}

// Open to each member, not just the owner. Invitations are stored first, kept as one change, and
// only then announced.
void ConferenceService::invite(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    const records::Members invited = request.members();
    if (!request.ok())
        return;
    Conference* conference = memberConference(session, id, seq);
    if (!conference)
        return;
    const std::uint32_t inviter = *userOf(session);
    // Nobody hears of an invitation that a restart would not have: the invitee's device would show
    // a conference the server has forgotten, the inviter a member who never comes.
    const Conference before = *conference;
    std::vector<std::uint32_t> added;
    for (const auto& [user, privileges] : invited) {
        // Current members are passed over. Someone already invited is not: the new privileges and
        // inviter replace the old ones, and the invitation is sent again.
        if (conference->members.count(user))
            continue;
        conference->invitations[user] = {privileges, inviter};
        added.push_back(user);
    }
    // If everyone named was a member already, nothing changed and there is nothing to keep or
    // undo.
    if (!added.empty() && !kept(id, before)) {
        sendError(session, id, seq, kErrorNotKept);
        return;
    }
    // Walks a separate list because onInvited may call acceptFor(), which takes the invitation out
    // of the conference during the loop. The callback must not remove the conference itself, as
    // the pointer to it is used right afterwards.
    for (const std::uint32_t user : added) {
        if (onInvited)
            onInvited(id, user);
        for (IMSession* invitee : sessionsOf(user))
            invitee->send(kInvited, records::Writer()
                                        .u64(id)
                                        .u32(inviter)
                                        .u32(conference->version)
                                        .properties(conference->properties)
                                        .members(conference->members)
                                        .bytes());
    }
    // The inviter's other sessions get the list as it was requested, including users who were
    // members already.
    for (IMSession* other : sessionsOf(inviter))
        if (other != &session)
            other->send(kForwardedInvite, records::Writer().u64(id).u32(seq).members(invited).bytes());
    // The invitations are the conference's until they are taken.
    tellChanged();
}

void ConferenceService::accept(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    request.u32(); // the version of the invitation; the current state is sent whatever it was
    const auto user = userOf(session);
    if (!request.ok() || !user)
        return;
    const auto it = conferences_.find(id);
    if (it == conferences_.end()) {
        sendError(session, id, seq, kErrorNoSuchConference);
        return;
    }
    Conference& conference = it->second;
    // Checked before ids are reserved, and it is also what makes the later dereference of the
    // accepted invitation valid.
    if (!conference.invitations.count(*user)) {
        sendError(session, id, seq, kErrorNotInvited);
        return;
    }
    // The joining's notices go to every member's sessions but this one, the joiner's others too.
    if (!reserveMessageIdsFor(sessionsOfMembers(conference).size() + sessionsOf(*user).size())) {
        // Refused before anything changes. The count also covers the accepting session, which gets
        // the full state instead of a notice, so it is one too high: with three member sessions
        // and two of the joiner's, five ids are reserved and four used.
        sendError(session, id, seq, kErrorNotAllowed);
        return;
    }
    const Conference before = conference;
    const std::optional<Invitation> accepted = admit(conference, *user);
    if (!kept(id, before)) {
        sendError(session, id, seq, kErrorNotKept);
        return;
    }
    // The accepting session gets the state with the new member already in it, and the others get a
    // notice carrying the same new version.
    sendFullState(session, conference, seq);
    sendMembership(conference, *user, accepted->inviter, kChangeJoined, accepted->privileges, &session);
}

// Only moves the user from the invitations to the members and raises the version. The callers copy
// the conference beforehand and do the keeping and the telling.
std::optional<ConferenceService::Invitation> ConferenceService::admit(Conference& conference, std::uint32_t user)
{
    const auto invitation = conference.invitations.find(user);
    if (invitation == conference.invitations.end())
        return std::nullopt;
    // Copied before the erase, which would leave the iterator pointing at nothing; callers need
    // the inviter for the notice.
    const Invitation accepted = invitation->second;
    conference.invitations.erase(invitation);
    conference.members[user] = accepted.privileges;
    ++conference.version;
    return accepted;
}

// Unlike accept(), this sends no error: a malformed refusal, an unknown conference or a missing
// invitation is passed over silently. The version stays as it is, since the member list does not
// change.
void ConferenceService::reject(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    request.u32(); // sequence number
    request.u32(); // rejection type
    const auto user = userOf(session);
    const auto it = conferences_.find(id);
    if (!request.ok() || !user || it == conferences_.end())
        return;
    const auto invitation = it->second.invitations.find(*user);
    if (invitation == it->second.invitations.end())
        return;
    // Taken out before the invitation is erased, because the inviter's sessions are told
    // afterwards.
    const std::uint32_t inviter = invitation->second.inviter;
    const Conference before = it->second;
    it->second.invitations.erase(invitation);
    // A refusal a restart would not have leaves the invitation standing, to be answered again.
    if (!kept(id, before))
        return;
    for (IMSession* inviterSession : sessionsOf(inviter))
        inviterSession->send(kRejected, records::Writer().u64(id).u32(*user).bytes());
}

void ConferenceService::leave(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    if (!request.ok())
        return;
    Conference* conference = memberConference(session, id, seq);
    if (!conference)
        return;
    // The conference may be gone from the map when this returns, so the pointer must not be used
    // again; the error uses the id from the request.
    if (!removeLeaver(*conference, *userOf(session), &session, seq))
        sendError(session, id, seq, kErrorNotKept);
}

// With no session to leave out and no request to answer, it passes null and 0, so each of the
// user's sessions here is told.
bool ConferenceService::leaveFromAnotherDevice(std::uint64_t id, std::uint32_t user)
{
    const auto found = conferences_.find(id);
    if (found == conferences_.end() || !found->second.members.count(user))
        return false;
    return removeLeaver(found->second, user, nullptr, 0);
}

bool ConferenceService::removeLeaver(Conference& conference, std::uint32_t user, const IMSession* from, std::uint32_t seq)
{
    // The reference leads into the map and dangles once an empty conference is erased below, so
    // the id and both copies are taken while it is still valid.
    const std::uint64_t id = conference.id;
    const Conference before = conference;
    conference.members.erase(user);
    ++conference.version;
    // The notices go to those left in it, gone or not.
    const Conference left = conference;
    // When the last member leaves, the whole entry goes. If that cannot be kept, kept() puts it
    // back from the earlier copy.
    if (left.members.empty())
        conferences_.erase(id);
    if (!kept(id, before))
        return false;
    for (IMSession* other : sessionsOf(user))
        if (other != from)
            other->send(kForwardedLeft, records::Writer().u64(id).u32(seq).bytes());
    // Sent from the copy without the leaver; when nobody is left it reaches no session and takes
    // no ids.
    sendMembership(left, user, user, kChangeLeft, 0, nullptr);
    return true;
}

void ConferenceService::kick(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    const std::uint32_t kicked = request.u32();
    const QString reason = request.text();
    if (!request.ok())
        return;
    Conference* conference = memberConference(session, id, seq, true);
    if (!conference)
        return;
    // Here the error speaks of the user to be removed, not of the sender, whose membership has
    // been checked already.
    if (!conference->members.count(kicked)) {
        sendError(session, id, seq, kErrorNotAMember);
        return;
    }
    const Conference before = *conference;
    // Gathered before the removal; afterwards the kicked user's sessions would no longer be found.
    const std::vector<IMSession*> told = sessionsOfMembers(*conference); // the kicked one's too
    ++conference->version;
    conference->members.erase(kicked);
    if (!kept(id, before)) {
        sendError(session, id, seq, kErrorNotKept);
        return;
    }
    // Gives the version before and after the change, for example 4 and 5, then who kicked, who was
    // kicked and the reason.
    const QByteArray notice =
        records::Writer().u64(id).u32(before.version).u32(conference->version).u32(*userOf(session)).u32(kicked).text(reason).bytes();
    for (IMSession* member : told)
        member->send(kKicked, notice);
}

void ConferenceService::changePrivileges(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    const records::Members changes = request.members();
    if (!request.ok())
        return;
    Conference* conference = memberConference(session, id, seq, true);
    if (!conference)
        return;
    // Entries for users who are not members are left out, both from the change and from the
    // notice. With members 1, 2 and 3, a request of 2 to 0, 3 to 7 and 9 to 1 removes 2, gives 3
    // the privileges 7 and ignores 9.
    records::Members changed;
    for (const auto& [user, privileges] : changes)
        if (conference->members.count(user))
            changed[user] = privileges;
    const std::vector<IMSession*> told = sessionsOfMembers(*conference); // the removed ones too
    const Conference before = *conference;
    // Raised once per request, however many members it touches.
    ++conference->version;
    for (const auto& [user, privileges] : changed) {
        if (privileges == 0)
            conference->members.erase(user);
        else
            conference->members[user] = privileges;
    }
    if (!kept(id, before)) {
        sendError(session, id, seq, kErrorNotKept);
        return;
    }
    const QByteArray notice = records::Writer().u64(id).u32(before.version).u32(conference->version).members(changed).bytes();
    for (IMSession* member : told)
        member->send(kMembershipChanged, notice);
}

void ConferenceService::close(IMSession& session, const IMFrame& frame)
{
    records::Reader request(frame.body);
    const std::uint64_t id = request.u64();
    const std::uint32_t seq = request.u32();
    if (!request.ok())
        return;
    Conference* conference = memberConference(session, id, seq, true);
    if (!conference)
        return;
    // Needed for more than undoing: after the erase the pointer is dead, and this copy supplies
    // the members and invited users to be told. kept() receives its own copy, so this one stays
    // whole.
    const Conference before = *conference;
    conferences_.erase(id);
    if (!kept(id, before)) {
        sendError(session, id, seq, kErrorNotKept);
        return;
    }
    for (IMSession* member : sessionsOfMembers(before))
        member->send(kClosed, records::Writer().u64(id).bytes());
    // Invited users are not among the members, so they hear of the closing by a separate packet.
    for (const auto& [user, invitation] : before.invitations)
        for (IMSession* invitee : sessionsOf(user))
            invitee->send(kInviteCancelled, records::Writer().u64(id).bytes());
}

void ConferenceService::text(IMSession& session, const IMFrame& frame)
{
    CliConferenceText request;
    if (!request.ParseFromArray(frame.body.constData(), static_cast<int>(frame.body.size())))
        return;
    const auto user = userOf(session);
    const auto it = conferences_.find(request.confid());
    if (!user || it == conferences_.end() || !it->second.members.count(*user)) {
        // An unknown conference and one the sender does not belong to get the same answer, which
        // names the client's own sequence number.
        session.sendError(kNonMemberTextError, nextServerSeq_++, kClientText, request.seq());
        return;
    }
    const Conference& conference = it->second;
    const std::uint32_t now = conferenceServiceNow();
    // One that cannot be numbered or kept for good is refused at once: the client marks it not
    // delivered rather than waiting for an acknowledgement that never comes.
    const std::optional<std::uint64_t> messageId = deliver(conference, *user, request.text(), request.classflags(), now, &session);
    if (!messageId) {
        session.sendError(IMSession::kTextNotKeptError, nextServerSeq_++, kClientText, request.seq());
        return;
    }
    // Sent after the text has gone out, with the client's sequence number so it can match its
    // text, and with the same id and time the receivers got.
    SrvAck ack;
    ack.set_acktype(kTextAckType);
    ack.set_seq(request.seq());
    ack.set_time(now);
    ack.set_mid(*messageId);
    ack.set_cid(conference.conversationId);
    session.sendMessage(kServerAck, ack);
    if (onText)
        onText(conference.id, *user, QString::fromStdString(request.text()));
}

void ConferenceService::tellChanged()
{
    if (onConferencesChanged)
        onConferencesChanged();
}

// Called after the change is already in the map. The listener is told first, so it knows of the
// new state when keepNow is asked; without a keepNow every change counts as kept.
bool ConferenceService::kept(std::uint64_t id, std::optional<Conference> before)
{
    tellChanged();
    if (!keepNow || keepNow())
        return true;
    // An existing entry is overwritten in place, so callers' references to it stay valid. Without
    // an earlier state the conference was newly made and is removed.
    if (before)
        conferences_[id] = std::move(*before);
    else
        conferences_.erase(id);
    // The record has it as it was again, at the next write: nothing refused waits to be kept.
    tellChanged();
    return false;
}

// Passes on the last id of the range: with 100 next and a count of 3 it asks for 102. A count of 0
// must not reach the subtraction, which would name an id already behind the counter. Nothing is
// used up here.
bool ConferenceService::reserveMessageIdsFor(std::size_t count)
{
    return count == 0 || !reserveMessageIds || reserveMessageIds(nextMessageId_ + count - 1);
}

std::optional<std::uint64_t> ConferenceService::takeMessageId()
{
    if (!reserveMessageIdsFor(1))
        return std::nullopt;
    // Moved on before the callback runs, so a listener reading nextMessageId() sees the next
    // unused id.
    const std::uint64_t id = nextMessageId_++;
    if (onMessageIdGiven)
        onMessageIdGiven();
    return id;
}

// Shared by texts from sessions and from simulated people. The caller has already checked that the
// user is a member.
std::optional<std::uint64_t> ConferenceService::deliver(const Conference& conference, std::uint32_t user,
                                                        const std::string& text, std::uint32_t classFlags, std::uint32_t now,
                                                        const IMSession* from)
{
    const std::optional<std::uint64_t> taken = takeMessageId();
    if (!taken)
        return std::nullopt;
    const std::uint64_t messageId = *taken;
    const QString said = QString::fromStdString(text);
    // Asked before the text is recorded or sent. On refusal the id taken above stays used, leaving
    // a gap rather than a repeat.
    if (keepText && !keepText(conference, user, said, messageId, now))
        return std::nullopt;
    texts_.push_back({conference.id, user, said});
    bool waits = false;
    for (const auto& [member, privileges] : conference.members) {
        if (member == user) {
            for (IMSession* target : sessionsOf(member)) {
                // The sending session gets an acknowledgement from text() instead of a copy.
                if (target == from)
                    continue;
                SrvConferenceForwardedText copy;
                copy.set_classflags(classFlags);
                copy.set_seq(nextServerSeq_++);
                copy.set_time(now);
                copy.set_text(text);
                copy.set_mid(messageId);
                copy.set_confid(conference.id);
                copy.set_cid(conference.conversationId);
                target->sendMessage(kForwardedText, copy);
            }
            continue;
        }
        // Built even when texts are not kept, because sendText() takes its content from it. Its
        // sequence numbers are gathered as it goes to each session.
        WaitingText delivered{.conference = conference.id, .receiver = member, .sender = user, .classFlags = classFlags,
                              .text = text, .mid = messageId, .time = now, .seqs = {}};
        for (IMSession* target : sessionsOf(member))
            delivered.seqs.push_back(sendText(*target, delivered, conference.conversationId));
        // Handed to a session or not, it waits for an acknowledgement: the session may be gone
        // before it reads the text.
        if (keepsTexts_ && isAccount(member)) {
            // A member with no open session is added with no sequence numbers and gets its first
            // one at the next login. Adding at the end keeps the list oldest first.
            waiting_.push_back(std::move(delivered));
            waits = true;
        }
    }
    // Told once per text, not once per member it waits for.
    if (waits)
        tellWaitingChanged();
    return messageId;
}

// Joins a simulated person, who has no session to answer; false covers an unknown conference, no
// invitation and a change that was not kept.
bool ConferenceService::acceptFor(std::uint64_t id, std::uint32_t user)
{
    const auto it = conferences_.find(id);
    if (it == conferences_.end())
        return false;
    Conference& conference = it->second;
    const Conference before = conference;
    const std::optional<Invitation> accepted = admit(conference, user);
    // Without an invitation admit() changed nothing, so there is nothing to undo and kept() is not
    // called.
    if (!accepted || !kept(id, before))
        return false;
    // Message ids were not reserved beforehand as in accept(): if they are refused here, the user
    // has joined and the notices are simply not sent.
    sendMembership(conference, user, accepted->inviter, kChangeJoined, accepted->privileges, nullptr);
    return true;
}

void ConferenceService::open(Conference conference)
{
    // A conversation id of 0 means none was given. The counters should be set from the kept record
    // before this, or the id drawn here could repeat an earlier one.
    if (!conference.conversationId)
        conference.conversationId = nextConversationId_++;
    const std::uint64_t id = conference.id;
    conferences_[id] = std::move(conference);
}

// Has the text sent as if the user had written it, with no class flags and no session left out.
// onText is not called, so a callback that answers a text with say() does not trigger itself.
bool ConferenceService::say(std::uint64_t id, std::uint32_t user, const QString& text)
{
    const auto it = conferences_.find(id);
    if (it == conferences_.end() || !it->second.members.count(user))
        return false;
    return deliver(it->second, user, text.toStdString(), 0, conferenceServiceNow(), nullptr).has_value();
}

} // namespace peer
