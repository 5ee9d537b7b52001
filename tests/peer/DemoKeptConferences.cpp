/*
 * Carries the account's conferences from one run to the next through one section of the demo's
 * state. At the start the section is read back into the service, conference by conference, and the
 * id counters are moved past everything read. After that the service's callbacks lead to keep(),
 * which builds the whole section anew from what the service holds at that moment. conferenceRecord
 * and conferenceOf are the two directions of the same format and have to change together.
 */
#include "tests/peer/DemoKeptConferences.h"

#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace peer {

namespace {

// These names are part of the kept format: with the section's name changed, an existing record
// would be taken for a first run, and with the list's name changed, for an unreadable one.
const QString kConferences = QStringLiteral("conferences");
const QString kList = QStringLiteral("list");
const QString kNextConferenceId = QStringLiteral("nextConferenceId");
const QString kNextConversationId = QStringLiteral("nextConversationId");

// The conference and conversation ids go out as text because they are 64-bit and a JSON number
// read as a double is exact only up to 2^53; the other numbers are read back as 32-bit ones and
// fit.
QJsonObject conferenceRecord(const ConferenceService::Conference& conference)
{
    QJsonArray members;
    for (const auto& [user, privileges] : conference.members)
        members.append(QJsonObject{{QStringLiteral("user"), qint64(user)}, {QStringLiteral("privileges"), qint64(privileges)}});
    QJsonArray properties;
    for (const records::Property& property : conference.properties)
        properties.append(QJsonObject{{QStringLiteral("key"), property.key},
                                      {QStringLiteral("value"), property.value},
                                      {QStringLiteral("privileges"), qint64(property.privileges)}});
    QJsonArray invitations;
    for (const auto& [user, invitation] : conference.invitations)
        invitations.append(QJsonObject{{QStringLiteral("user"), qint64(user)},
                                       {QStringLiteral("privileges"), qint64(invitation.privileges)},
                                       {QStringLiteral("inviter"), qint64(invitation.inviter)}});
    return {{QStringLiteral("id"), keptIdText(conference.id)},
            {QStringLiteral("owner"), qint64(conference.owner)},
            {QStringLiteral("version"), qint64(conference.version)},
            {QStringLiteral("conversation"), keptIdText(conference.conversationId)},
            {QStringLiteral("members"), members},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("invitations"), invitations}};
}

// All or nothing: one bad member, property or invitation gives nullopt for the whole conference,
// so none is opened with part of its members. A conversation id of 0 is refused too. When a user
// is listed twice, the later entry counts.
std::optional<ConferenceService::Conference> conferenceOf(const QJsonObject& record)
{
    const auto id = keptId(record.value(QStringLiteral("id")));
    const auto owner = keptNumber<std::uint32_t>(record.value(QStringLiteral("owner")));
    const auto version = keptNumber<std::uint32_t>(record.value(QStringLiteral("version")));
    const auto conversation = keptId(record.value(QStringLiteral("conversation")));
    const QJsonValue members = record.value(QStringLiteral("members"));
    const QJsonValue properties = record.value(QStringLiteral("properties"));
    if (!id || !owner || !version || !conversation || *conversation == 0 || !members.isArray() || !properties.isArray())
        return std::nullopt;
    ConferenceService::Conference conference;
    conference.id = *id;
    conference.owner = *owner;
    conference.version = *version;
    conference.conversationId = *conversation;
    for (const QJsonValue& value : members.toArray()) {
        const auto user = keptNumber<std::uint32_t>(value.toObject().value(QStringLiteral("user")));
        const auto privileges = keptNumber<std::uint32_t>(value.toObject().value(QStringLiteral("privileges")));
        if (!user || !privileges)
            return std::nullopt;
        conference.members[*user] = *privileges;
    }
    for (const QJsonValue& value : properties.toArray()) {
        const QJsonObject property = value.toObject();
        const auto privileges = keptNumber<std::uint32_t>(property.value(QStringLiteral("privileges")));
        if (!property.value(QStringLiteral("key")).isString() || !property.value(QStringLiteral("value")).isString() || !privileges)
            return std::nullopt;
        conference.properties.push_back(
            {property.value(QStringLiteral("key")).toString(), property.value(QStringLiteral("value")).toString(), *privileges});
    }
    // A record of a run that kept no invitations has none.
    const QJsonValue invitations = record.value(QStringLiteral("invitations"));
    // Absent is accepted and gives an empty array below; present but of another type makes the
    // record unreadable.
    if (!invitations.isUndefined() && !invitations.isArray())
        return std::nullopt;
    for (const QJsonValue& value : invitations.toArray()) {
        const QJsonObject invitation = value.toObject();
        const auto user = keptNumber<std::uint32_t>(invitation.value(QStringLiteral("user")));
        const auto privileges = keptNumber<std::uint32_t>(invitation.value(QStringLiteral("privileges")));
        const auto inviter = keptNumber<std::uint32_t>(invitation.value(QStringLiteral("inviter")));
        if (!user || !privileges || !inviter)
            return std::nullopt;
        conference.invitations[*user] = {*privileges, *inviter};
    }
    return conference;
}

} // namespace

DemoKeptConferences::DemoKeptConferences(DemoState& state, ConferenceService& conferences, std::uint32_t own)
    : state_(state), conferences_(conferences), own_(own)
{
}

// The order matters: the conferences are opened, then the counters set, then those left are
// removed, and only then are the callbacks installed, so that no change reported halfway can write
// a partial list over the record being read.
void DemoKeptConferences::takeKeptConferences()
{
    const QJsonValue kept = state_.section(kConferences);
    if (!kept.isUndefined()) {
        const QJsonObject record = kept.toObject();
        std::uint64_t nextConference = conferences_.nextConferenceId();
        std::uint64_t nextConversation = conferences_.nextConversationId();
        // The ids the last run would have given next, and past every kept one: none is given
        // twice, whatever else of the record cannot be read.
        if (const auto next = keptId(record.value(kNextConferenceId)))
            nextConference = std::max(nextConference, *next);
        if (const auto next = keptId(record.value(kNextConversationId)))
            nextConversation = std::max(nextConversation, *next);
        // A section that is no object, or has no list, opens nothing and counts as unreadable,
        // which also holds back the removal below.
        bool readable = kept.isObject() && record.value(kList).isArray();
        std::set<std::uint64_t> keptIds;
        for (const QJsonValue& value : record.value(kList).toArray()) {
            const auto conference = conferenceOf(value.toObject());
            if (!conference) {
                readable = false;
                continue;
            }
            // Covers a record whose counter lags behind its own list: with a kept next id of 5 and
            // a conference 7 in the list, the next one is 8.
            nextConference = std::max(nextConference, conference->id + 1);
            nextConversation = std::max(nextConversation, conference->conversationId + 1);
            keptIds.insert(conference->id);
            conferences_.open(*conference);
        }
        conferences_.setNextConferenceIds(nextConference, nextConversation);
        // Only a fully read list proves that a missing conference was left; after a failed entry,
        // the missing id might be the one that could not be read.
        if (readable) {
            // The demo's own conference, once the account left it, stays left.
            for (const std::uint64_t id : conferences_.conferenceIds())
                if (!keptIds.count(id) && conferences_.conference(id)->members.count(own_))
                    conferences_.remove(id);
        } else {
            std::fprintf(stderr, "qx-demo-server: some kept conferences cannot be read and are left out\n");
        }
    }
    // This one only sets the section, while the two below also have it written at once and return
    // whether that worked. All three capture this object, so it has to outlive the service's calls
    // to them.
    conferences_.onConferencesChanged = [this] { keep(); };
    conferences_.reserveConferenceIds = [this](std::uint64_t conference, std::uint64_t conversation) {
        // The ids being reserved are passed on instead of the service's counters: reserving
        // conference 12 and conversation 40 records 13 and 41 as the next ones.
        keep(conference + 1, conversation + 1);
        // The record says on the standard error when it starts failing.
        return state_.keepNow(kConferences);
    };
    conferences_.keepNow = [this] {
        keep();
        return state_.keepNow(kConferences);
    };
    keep();
}

// Each counter is raised on its own and never lowered: at 5 and 9, a call with 8 and 3 gives 8 and
// 9. Call it after takeKeptConferences, since keep() replaces the section and would otherwise
// overwrite the kept list before it is read.
void DemoKeptConferences::raiseNextIds(std::uint64_t conference, std::uint64_t conversation)
{
    const std::uint64_t nextConference = std::max(conferences_.nextConferenceId(), conference);
    const std::uint64_t nextConversation = std::max(conferences_.nextConversationId(), conversation);
    if (nextConference == conferences_.nextConferenceId() && nextConversation == conferences_.nextConversationId())
        return;
    conferences_.setNextConferenceIds(nextConference, nextConversation);
    keep();
}

void DemoKeptConferences::keep()
{
    keep(conferences_.nextConferenceId(), conferences_.nextConversationId());
}

// A conference without the account among its members is skipped, even one it is merely invited to.
// This is how leaving is recorded: the id is missing from the list, and the next start removes the
// demo's own conference for it.
void DemoKeptConferences::keep(std::uint64_t nextConference, std::uint64_t nextConversation)
{
    QJsonArray list;
    for (const std::uint64_t id : conferences_.conferenceIds())
        if (const ConferenceService::Conference* conference = conferences_.conference(id); conference->members.count(own_))
            list.append(conferenceRecord(*conference));
    state_.setSection(kConferences, QJsonObject{{kNextConferenceId, keptIdText(nextConference)},
                                                {kNextConversationId, keptIdText(nextConversation)},
                                                {kList, list}});
}

} // namespace peer
